#!/usr/bin/python3
"""Scenes of bitmap fills for the picture tests.

`bitmap_scenes.py OUT` writes, per scene, OUT/<Scene>.hx (a haxe program that
makes a BitmapData of known pixels and draws with it) and OUT/<Scene>.png
(cairo's picture of the same calls: the bitmap as a surface pattern under the
inverse of the fill matrix, repeating or held at its edge pixels, sampled
nearest or bilinear), and lists the scenes in OUT/bitmap_scenes.txt. Run with
the system python (python3-cairo).
"""
import math
import os
import sys

import cairo

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import data_scenes  # noqa: E402
import scenes  # noqa: E402
from scenes import M  # noqa: E402

BW, BH = 8, 6


def opaque_pixel(x, y):
    """Neighbours differ by 30 or more in some channel, so every cell edge shows."""
    return 0xFF000000 | (30 + 30 * x) << 16 | (20 + 40 * y) << 8 | (220 - 12 * (x + y))


def clear_pixel(x, y):
    """A transparent bitmap: a see-through column and a half-transparent row."""
    if x == 5:
        return 0x00000000
    alpha = 0x80 if y == 2 else 0xFF
    return alpha << 24 | (200 - 20 * x) << 16 | (40 * y) << 8 | (60 + 20 * x)


def pixels(kind):
    f = opaque_pixel if kind == "opaque" else clear_pixel
    return [f(x, y) for y in range(BH) for x in range(BW)]


def rotation(angle, scale, tx, ty):
    cs, sn = math.cos(angle) * scale, math.sin(angle) * scale
    return M(cs, sn, -sn, cs, tx, ty)


SCENES = {
    "BitmapFills": [
        # No matrix: one bitmap pixel on one stage pixel, tiled.
        ("beginBitmapFill", "opaque", None, True, False),
        ("drawRect", 10, 10, 60, 50),
        # Scaled up, repeating, unsmoothed: blocks of 10, the 8th column followed by the first.
        ("beginBitmapFill", "opaque", M(10, 0, 0, 10, 80, 10), True, False),
        ("drawRect", 80, 10, 130, 80),
        # Not repeating: past the bitmap its edge pixels go on.
        ("beginBitmapFill", "opaque", M(6, 0, 0, 6, 240, 20), False, False),
        ("drawRect", 220, 10, 170, 80),
        # Rotated and smoothed.
        ("beginBitmapFill", "opaque", rotation(0.5, 12, 60, 100), True, True),
        ("drawRect", 10, 100, 180, 90),
        # Rotated, not smoothed.
        ("beginBitmapFill", "opaque", rotation(-0.4, 9, 210, 120), True, False),
        ("drawCircle", 290, 150, 50),
        ("endFill",),
        # A transparent bitmap over a stripe: its alpha shows what lies below.
        ("beginFill", 0x101010),
        ("drawRect", 10, 220, 380, 12),
        ("beginBitmapFill", "clear", M(7, 0, 0, 7, 10, 200), True, False),
        ("drawRect", 10, 200, 180, 50),
        ("endFill",),
        # A bitmap stroke; the line given a bitmap before any lineStyle keeps none.
        ("lineBitmapStyle", "opaque", M(4, 0, 0, 4, 0, 0), True, False),
        ("lineStyle", 14, 0x000000, 1, False, "normal", "none"),
        ("lineBitmapStyle", "opaque", M(4, 0, 0, 4, 200, 260), True, False),
        ("moveTo", 210, 280),
        ("lineTo", 380, 280),
        ("lineStyle",),
        ("beginBitmapFill", "opaque", M(5, 0, 0, 5, 210, 200), False, True),
        ("drawRect", 210, 200, 80, 50),
        ("endFill",),
    ],
    "BitmapGraphicsData": [
        ("drawGraphicsData", [
            ("BitmapFill", "opaque", M(10, 0, 0, 10, 20, 20), True, False),
            ("Path", [1, 2, 2, 2], [20, 20, 190, 20, 190, 130, 20, 130], "evenOdd"),
            ("EndFill",),
            ("Stroke", 16, False, "normal", "none", "round", 3.0, ("BitmapFill", "opaque", M(6, 0, 0, 6, 0, 0),
                                                                   False, False)),
            ("Path", [1, 2], [220, 40, 380, 40], "evenOdd"),
            ("Stroke", float("nan"), False, "normal", "none", "round", 3.0, None),
            ("BitmapFill", "clear", rotation(0.3, 8, 230, 70), True, True),
            ("Path", [1, 2, 2, 2], [220, 70, 390, 70, 390, 140, 220, 140], "evenOdd"),
            ("EndFill",),
        ]),
        # Triangles take the current bitmap fill (uvt data maps nothing).
        ("beginBitmapFill", "opaque", M(8, 0, 0, 8, 20, 160), True, False),
        ("drawTriangles", [20, 160, 180, 160, 20, 280, 180, 160, 180, 280, 100, 280], None, None, "none"),
        ("beginBitmapFill", "opaque", M(5, 0, 0, 5, 200, 160), False, False),
        ("drawTriangles", [200, 160, 380, 160, 290, 290], None, [0, 0, 1, 0, 0.5, 1], "none"),
        ("endFill",),
    ],
}


def surface(kind):
    s = cairo.ImageSurface(cairo.FORMAT_ARGB32, BW, BH)
    stride = s.get_stride()
    data = s.get_data()
    for i, argb in enumerate(pixels(kind)):
        x, y = i % BW, i // BW
        a = argb >> 24
        # cairo keeps premultiplied pixels, as the player does.
        r, g, b = [((argb >> shift) & 255) * a // 255 for shift in (16, 8, 0)]
        at = y * stride + x * 4
        data[at:at + 4] = bytes((b, g, r, a))
    s.mark_dirty()
    return s


def twips_matrix(m):
    """A fill matrix as the player keeps it: tx and ty cut toward zero to twips."""
    a, b, c, d, tx, ty = m.v if m else (1, 0, 0, 1, 0, 0)
    return cairo.Matrix(a, b, c, d, math.trunc(tx * 20) / 20, math.trunc(ty * 20) / 20)


def bitmap_pattern(kind, matrix, repeat, smooth):
    p = cairo.SurfacePattern(surface(kind))
    p.set_extend(cairo.EXTEND_REPEAT if repeat else cairo.EXTEND_PAD)
    p.set_filter(cairo.FILTER_BILINEAR if smooth else cairo.FILTER_NEAREST)
    m = twips_matrix(matrix)
    m.invert()
    p.set_matrix(m)
    return p


class BitmapReference(data_scenes.DataReference):
    """The data reference with the bitmap members."""

    def beginBitmapFill(self, kind, matrix=None, repeat=True, smooth=False):
        self.new_fill(bitmap_pattern(kind, matrix, repeat, smooth))

    def lineBitmapStyle(self, kind, matrix=None, repeat=True, smooth=False):
        if self.line:
            self.set_line(dict(self.line[0], paint=bitmap_pattern(kind, matrix, repeat, smooth)))

    def paint_of(self, element):
        if element and element[0] == "BitmapFill":
            return bitmap_pattern(*element[1:])
        return super().paint_of(element)

    def drawGraphicsData(self, elements):
        for e in elements:
            if e and e[0] == "BitmapFill":
                self.new_fill(self.paint_of(e))
            else:
                super().drawGraphicsData([e])


# The haxe side.


def hx_bitmap(kind):
    return "%s()" % kind


def hx_matrix(m):
    return data_scenes.hx_matrix(m) if m else "null"


def hx_bool(v):
    return "true" if v else "false"


def hx_element(e):
    if e and e[0] == "BitmapFill":
        kind, m, repeat, smooth = e[1:]
        return "new flash.display.GraphicsBitmapFill(%s, %s, %s, %s)" % (hx_bitmap(kind), hx_matrix(m),
                                                                        hx_bool(repeat), hx_bool(smooth))
    if e and e[0] == "Stroke" and e[7] and e[7][0] == "BitmapFill":
        thickness, hinting, scale, caps, joints, miter, fill = e[1:]
        return ("new flash.display.GraphicsStroke(%s, %s, cast \"%s\", cast \"%s\", cast \"%s\", %s, %s)"
                % (data_scenes.hx_number(thickness), hx_bool(hinting), scale, caps, joints,
                   data_scenes.hx_number(miter), "cast " + hx_element(fill)))
    return data_scenes.hx_element(e)


def hx_call(method, args):
    if method in ("beginBitmapFill", "lineBitmapStyle"):
        kind, m, repeat, smooth = args
        return "g.%s(%s, %s, %s, %s);" % (method, hx_bitmap(kind), hx_matrix(m), hx_bool(repeat), hx_bool(smooth))
    if method == "drawGraphicsData":
        return "g.drawGraphicsData(gv([%s]));" % ", ".join("cast " + hx_element(e) if e else "null" for e in args[0])
    if method == "drawTriangles" and len(args) > 2 and args[2]:
        vertices, indices, uvt, culling = args
        return "g.drawTriangles(%s, %s, %s, cast \"%s\");" % (
            data_scenes.hx_floats(vertices), data_scenes.hx_ints(indices) if indices else "null",
            data_scenes.hx_floats(uvt), culling)
    return data_scenes.hx_call(method, args)


def hx_pixels(kind):
    return "[%s]" % ", ".join("0x%08X" % p for p in pixels(kind))


def write_haxe(name, calls, path):
    lines = [
        "// Made by bitmap_scenes.py from its scene list; the reference picture is drawn from the same list.",
        "class %s extends flash.display.Sprite {" % name,
        "    public function new() {",
        "        super();",
        "        draw(graphics);",
        "    }",
        "",
        "    static function bitmap(transparent:Bool, argb:Array<UInt>):flash.display.BitmapData {",
        "        var b = new flash.display.BitmapData(%d, %d, transparent, 0);" % (BW, BH),
        "        for (i in 0...argb.length) b.setPixel32(i %% %d, Std.int(i / %d), argb[i]);" % (BW, BW),
        "        return b;",
        "    }",
        "",
        "    static function opaque():flash.display.BitmapData {",
        "        return bitmap(false, %s);" % hx_pixels("opaque"),
        "    }",
        "",
        "    static function clear():flash.display.BitmapData {",
        "        return bitmap(true, %s);" % hx_pixels("clear"),
        "    }",
        "",
        "    static function iv(a:Array<Int>):flash.Vector<Int> {",
        "        var v = new flash.Vector<Int>();",
        "        for (x in a) v.push(x);",
        "        return v;",
        "    }",
        "",
        "    static function fv(a:Array<Float>):flash.Vector<Float> {",
        "        var v = new flash.Vector<Float>();",
        "        for (x in a) v.push(x);",
        "        return v;",
        "    }",
        "",
        "    static function gv(a:Array<flash.display.IGraphicsData>):flash.Vector<flash.display.IGraphicsData> {",
        "        var v = new flash.Vector<flash.display.IGraphicsData>();",
        "        for (x in a) v.push(x);",
        "        return v;",
        "    }",
        "",
        "    static function draw(g:flash.display.Graphics) {",
    ]
    lines += ["        " + hx_call(c[0], c[1:]) for c in calls]
    lines += [
        "    }",
        "",
        "    static function main() {",
        "        flash.Lib.current.addChild(new %s());" % name,
        "    }",
        "}",
        "",
    ]
    with open(path, "w") as f:
        f.write("\n".join(lines))


def write_reference(calls, path):
    deep = cairo.ImageSurface(cairo.FORMAT_RGB30, scenes.WIDTH, scenes.HEIGHT)
    cr = cairo.Context(deep)
    cr.set_source(scenes.solid(scenes.BACKGROUND))
    cr.paint()
    ref = BitmapReference(cr)
    for call in calls:
        getattr(ref, call[0])(*call[1:])
    ref.finish()
    scenes.write_rgb24(deep, path)


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    for name, calls in SCENES.items():
        write_haxe(name, calls, os.path.join(out, name + ".hx"))
        write_reference(calls, os.path.join(out, name + ".png"))
    with open(os.path.join(out, "bitmap_scenes.txt"), "w") as f:
        f.write("\n".join(SCENES) + "\n")


if __name__ == "__main__":
    main()
