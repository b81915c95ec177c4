#!/usr/bin/python3
"""The circles scene of Circles.hx drawn by cairo: the same 5,000 circles a
frame from the same generator, into a 1280 x 720 picture cleared to white.
Prints the median and the best milliseconds a frame of the drawing alone.
    circles.py [FRAMES] [PNG_OF_THE_LAST_FRAME]"""
import statistics
import sys
import time

import cairo

COUNT = 5000
frames = int(sys.argv[1]) if len(sys.argv) > 1 else 60
seed = 20240601


def next_value():
    global seed
    seed = (seed * 16807) % 2147483647
    return seed


def circles():
    out = []
    for _ in range(COUNT):
        x = next_value() % 1280
        y = next_value() % 720
        r = 3 + next_value() % 18
        c = next_value() % 16777216
        out.append((x, y, r, (c >> 16) / 255, (c >> 8 & 255) / 255, (c & 255) / 255))
    return out


def draw(ctx, scene):
    ctx.set_source_rgb(1, 1, 1)
    ctx.paint()
    for x, y, r, red, green, blue in scene:
        ctx.set_source_rgb(red, green, blue)
        ctx.arc(x, y, r, 0, 6.283185307179586)
        ctx.fill()


surface = cairo.ImageSurface(cairo.FORMAT_ARGB32, 1280, 720)
ctx = cairo.Context(surface)
# The movie's first frame draws in its constructor: untimed here, so that the
# last picture is that of the harness's frame FRAMES.
draw(ctx, circles())
times = []
for _ in range(max(frames - 1, 1)):
    # Only the drawing is timed: the generator is Python's, not cairo's.
    scene = circles()
    t0 = time.perf_counter()
    draw(ctx, scene)
    surface.flush()
    times.append((time.perf_counter() - t0) * 1000)
if len(sys.argv) > 2:
    surface.write_to_png(sys.argv[2])
print(f"cairo: {statistics.median(times):.2f} ms a frame (median of {len(times)}), best {min(times):.2f}")
