#!/usr/bin/python3
"""The game scenes of Bitmaps.hx, Shapes.hx and Texts.hx drawn by cairo into a
1280 x 720 picture cleared to white, with the same motion a frame. Prints the
median and the best milliseconds a frame of the drawing alone.
    scenes.py bitmaps|shapes|texts [FRAMES] [COUNT]"""
import math
import statistics
import sys
import time

import cairo

scene = sys.argv[1]
frames = int(sys.argv[2]) if len(sys.argv) > 2 else 120
count = int(sys.argv[3]) if len(sys.argv) > 3 else {"bitmaps": 2000, "shapes": 500, "texts": 300}[scene]
surface = cairo.ImageSurface(cairo.FORMAT_ARGB32, 1280, 720)
ctx = cairo.Context(surface)


def bitmaps_scene():
    art = cairo.ImageSurface(cairo.FORMAT_ARGB32, 32, 32)
    stride = art.get_stride()
    data = art.get_data()
    for y in range(32):
        for x in range(32):
            d = math.hypot(x - 15.5, y - 15.5)
            a = 255 if d < 15 else 0
            r, g, b = x * 8, y * 8, 160
            # Premultiplied, as cairo keeps pixels.
            px = (a << 24) | ((r * a // 255) << 16) | ((g * a // 255) << 8) | (b * a // 255)
            data[y * stride + x * 4:y * stride + x * 4 + 4] = px.to_bytes(4, "little")
    art.mark_dirty()
    items = [[(i * 37) % 1280, (i * 53) % 720, 0.0, 1 + i % 5] for i in range(count)]

    def draw():
        for it in items:
            it[0] = (it[0] + it[3]) % 1280
            it[1] = (it[1] + it[3] * 0.5) % 720
            it[2] = (it[2] + it[3]) % 360
        t0 = time.perf_counter()
        ctx.set_source_rgb(1, 1, 1)
        ctx.paint()
        for x, y, rot, _ in items:
            ctx.save()
            ctx.translate(x, y)
            ctx.rotate(math.radians(rot))
            ctx.set_source_surface(art, 0, 0)
            ctx.get_source().set_filter(cairo.FILTER_BILINEAR)
            ctx.paint()
            ctx.restore()
        surface.flush()
        return time.perf_counter() - t0
    return draw


def shapes_scene():
    def linear():
        g = cairo.LinearGradient(-24, 0, 24, 0)
        g.add_color_stop_rgb(0, 1, 0x80 / 255, 0x40 / 255)
        g.add_color_stop_rgb(1, 0x40 / 255, 0x80 / 255, 1)
        return g

    def radial():
        g = cairo.RadialGradient(0, 0, 0, 0, 0, 24)
        g.add_color_stop_rgb(0, 1, 1, 1)
        g.add_color_stop_rgb(1, 0x40 / 255, 0xc0 / 255, 0x40 / 255)
        return g

    paints = [linear(), radial()]
    items = [[(i * 37) % 1280, (i * 53) % 720, 1 + i % 5] for i in range(count)]

    def round_rect(x, y, w, h, r):
        ctx.new_sub_path()
        ctx.arc(x + w - r, y + r, r, -math.pi / 2, 0)
        ctx.arc(x + w - r, y + h - r, r, 0, math.pi / 2)
        ctx.arc(x + r, y + h - r, r, math.pi / 2, math.pi)
        ctx.arc(x + r, y + r, r, math.pi, 3 * math.pi / 2)
        ctx.close_path()

    def draw():
        for it in items:
            it[0] = (it[0] + it[2]) % 1280
            it[1] = (it[1] + it[2] * 0.5) % 720
        t0 = time.perf_counter()
        ctx.set_source_rgb(1, 1, 1)
        ctx.paint()
        ctx.set_line_width(2)
        for i, (x, y, _) in enumerate(items):
            ctx.save()
            ctx.translate(x, y)
            if i % 2 == 0:
                round_rect(-24, -24, 48, 48, 6)
            else:
                ctx.arc(0, 0, 24, 0, 2 * math.pi)
            ctx.set_source(paints[i % 2])
            ctx.fill_preserve()
            ctx.set_source_rgb(0x20 / 255, 0x20 / 255, 0x20 / 255)
            ctx.stroke()
            ctx.restore()
        surface.flush()
        return time.perf_counter() - t0
    return draw


def texts_scene():
    state = {"frame": 0}
    ctx.select_font_face("Sans")
    ctx.set_font_size(14)

    def draw():
        f = state["frame"]
        state["frame"] += 1
        t0 = time.perf_counter()
        ctx.set_source_rgb(1, 1, 1)
        ctx.paint()
        ctx.set_source_rgb(0x10 / 255, 0x20 / 255, 0x40 / 255)
        for i in range(count):
            ctx.move_to((i % 15) * 85 + 2, (i // 15) * 34 + 16)
            ctx.show_text(f"n {f * 7 + i}")
        surface.flush()
        return time.perf_counter() - t0
    return draw


draw = {"bitmaps": bitmaps_scene, "shapes": shapes_scene, "texts": texts_scene}[scene]()
first = draw()
times = [draw() * 1000 for _ in range(max(frames - 1, 1))]
print(f"cairo: {statistics.median(times):.2f} ms a frame (median of {len(times)}), best {min(times):.2f}, "
      f"first {first * 1000:.2f}")
