#!/usr/bin/python3
"""Drawing scenes for the AVM1 drawing-method picture tests.

Each scene is a list of MovieClip drawing calls with AVM1's arguments
(alphas in percent, gradient matrices in the "box" form). `drawing_scenes.py
OUT` writes, per scene, OUT/<Scene>.js, a program for tests/twin.js that
makes the calls on the root clip, and OUT/<Scene>.png, the same calls drawn
by cairo through the reference drawer of the Graphics picture tests (the
same drawing rules); OUT/scenes.txt lists the scenes. Coordinates are whole
twips, so rounding and truncation agree. Run with the system python
(python3-cairo).
"""
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "avm2", "flash", "tests", "drawing"))
import bitmap_scenes  # noqa: E402  (the bitmaps and their cairo patterns)
import scenes as ref  # noqa: E402  (the cairo reference drawer)

import cairo  # noqa: E402


def rect(x, y, w, h):
    return [("moveTo", x, y), ("lineTo", x + w, y), ("lineTo", x + w, y + h), ("lineTo", x, y + h), ("lineTo", x, y)]


def box(x, y, w, h, r=0.0):
    return {"matrixType": "box", "x": x, "y": y, "w": w, "h": h, "r": r}


RAINBOW = [0xFF0000, 0xFFFF00, 0x00FF00, 0x0000FF]

SCENES = {
    "Avm1Solid": [
        # Drawn, then cleared: nothing of it stays.
        ("lineStyle", 30, 0x000000),
        ("beginFill", 0x000000),
        *rect(0, 0, 400, 300),
        ("clear",),
        ("beginFill", 0xD02020),
        *rect(10, 10, 110, 70),
        ("endFill",),
        ("beginFill", 0x2080D0, 50),
        *rect(60, 40, 110, 70),
        ("endFill",),
        # Alpha past 100 is opaque; below 0 transparent.
        ("beginFill", 0x20A040, 150),
        *rect(200, 10, 80, 60),
        ("beginFill", 0xFF00FF, -5),
        *rect(290, 10, 80, 60),
        ("endFill",),
        # A triangle left open: the fill closes it.
        ("beginFill", 0x404040),
        ("moveTo", 20, 280),
        ("lineTo", 80, 200),
        ("lineTo", 140, 280),
        ("endFill",),
        # A curve, and two sub-paths in one fill: the hole stays empty.
        ("beginFill", 0xC03070),
        ("moveTo", 160, 280),
        ("curveTo", 200, 180, 240, 280),
        ("endFill",),
        ("beginFill", 0x3050A0),
        *rect(270, 200, 110, 90),
        *rect(300, 220, 50, 50),
        ("endFill",),
    ],
    "Avm1Gradients": [
        ("beginGradientFill", "linear", RAINBOW, [100, 100, 100, 100], [0, 85, 170, 255], box(10, 10, 120, 60)),
        *rect(10, 10, 120, 60),
        ("beginGradientFill", "linear", [0x000000, 0xFFFFFF], [100, 100], [0, 255], box(140, 10, 40, 20, math.pi / 2),
         "reflect"),
        *rect(140, 10, 120, 60),
        ("beginGradientFill", "linear", [0x2040C0, 0xF0F040], [100, 100], [64, 192], box(270, 10, 30, 60, math.pi / 4),
         "repeat"),
        *rect(270, 10, 120, 60),
        ("endFill",),
        ("beginGradientFill", "radial", [0xFFFFFF, 0x3060C0, 0x001040], [100, 100, 100], [0, 128, 255],
         box(10, 90, 100, 100)),
        *rect(10, 90, 100, 100),
        ("beginGradientFill", "radial", [0xFFFFC0, 0xC04000], [100, 100], [0, 255], box(130, 90, 100, 100), "pad",
         "RGB", 0.6),
        *rect(130, 90, 100, 100),
        ("beginGradientFill", "radial", [0xFF8080, 0x202080], [100, 100], [0, 255], box(275, 115, 50, 50), "reflect",
         "RGB", -0.5),
        *rect(250, 90, 100, 100),
        ("endFill",),
        # Alphas in the records, over a solid stripe.
        ("beginFill", 0x000000),
        *rect(10, 230, 380, 10),
        ("beginGradientFill", "linear", [0xC00000, 0xC00000], [100, 0], [0, 255], box(10, 205, 380, 60)),
        *rect(10, 205, 380, 60),
        ("endFill",),
        # A gradient stroke.
        ("lineStyle", 12, 0x000000, 100, False, "normal", "none"),
        ("lineGradientStyle", "linear", [0x00C000, 0x0000C0], [100, 100], [0, 255], box(10, 275, 380, 20)),
        ("moveTo", 16, 285),
        ("lineTo", 384, 285),
    ],
    "Avm1Lines": [
        # Caps on open strokes.
        ("lineStyle", 14, 0x202020, 100, False, "normal", "round"),
        ("moveTo", 30, 25),
        ("lineTo", 130, 25),
        ("lineStyle", 14, 0x202020, 100, False, "normal", "none"),
        ("moveTo", 30, 60),
        ("lineTo", 130, 60),
        ("lineStyle", 14, 0x202020, 100, False, "normal", "square"),
        ("moveTo", 30, 95),
        ("lineTo", 130, 95),
        # Joins on zigzags; the miter limits 4 and the default 3.
        ("lineStyle", 10, 0xA02020, 100, False, "normal", "none", "miter", 4),
        ("moveTo", 170, 40),
        ("lineTo", 210, 110),
        ("lineTo", 250, 40),
        ("lineTo", 290, 110),
        ("lineStyle", 10, 0x20A020, 100, False, "normal", "none", "bevel"),
        ("moveTo", 170, 150),
        ("lineTo", 210, 220),
        ("lineTo", 250, 150),
        ("lineTo", 290, 220),
        ("lineStyle", 10, 0x2020A0, 100, False, "normal", "none", "round"),
        ("moveTo", 170, 260),
        ("lineTo", 210, 200),
        ("lineTo", 250, 260),
        ("lineStyle", 8, 0x806000, 100, False, "normal", "none", "miter"),
        ("moveTo", 310, 150),
        ("lineTo", 340, 200),
        ("lineTo", 370, 150),
        # A curved stroke; a thickness of 6.9 draws 6 pixels wide.
        ("lineStyle", 6.9, 0x806000),
        ("moveTo", 310, 30),
        ("curveTo", 400, 80, 310, 130),
        # A stroked, half-transparent fill: the fill first, the line on top.
        ("lineStyle", 8, 0x000080, 50, False, "normal", "round", "miter", 3),
        ("beginFill", 0x40C0C0, 50),
        *rect(30, 140, 100, 60),
        ("endFill",),
        # A thickness of 2.7 draws 2 pixels; a miter limit of 200 is clamped
        # to just under 128, so the sharp corner keeps its spike.
        ("lineStyle", 2.7, 0x000000),
        ("moveTo", 30, 225),
        ("lineTo", 130, 225),
        ("lineStyle", 6, 0x600060, 100, False, "normal", "none", "miter", 200),
        ("moveTo", 50, 290),
        ("lineTo", 60, 245),
        ("lineTo", 70, 290),
        # No line again.
        ("lineStyle",),
        ("beginFill", 0x00A0A0),
        *rect(300, 250, 80, 40),
        ("endFill",),
    ],
}


# Bitmap fills, drawn with the bitmaps of the Graphics bitmap scenes: by name,
# "opaque" or "clear"; the matrices are flash.geom.Matrix objects.
BM = ref.M
BITMAP_SCENES = {
    "Avm1Bitmaps": [
        # No matrix: one bitmap pixel on one stage pixel, tiled.
        ("beginBitmapFill", "opaque"),
        *rect(10, 10, 60, 50),
        ("beginBitmapFill", "opaque", BM(10, 0, 0, 10, 80, 10), True, False),
        *rect(80, 10, 130, 80),
        # Not repeating: past the bitmap its edge pixels go on.
        ("beginBitmapFill", "opaque", BM(6, 0, 0, 6, 240, 20), False),
        *rect(220, 10, 170, 80),
        ("beginBitmapFill", "opaque", bitmap_scenes.rotation(0.5, 12, 60, 100), True, True),
        *rect(10, 100, 180, 90),
        ("beginBitmapFill", "opaque", bitmap_scenes.rotation(-0.4, 9, 210, 120), True, False),
        *rect(210, 100, 180, 90),
        ("endFill",),
        # A transparent bitmap over a stripe.
        ("beginFill", 0x101010),
        *rect(10, 220, 380, 12),
        ("beginBitmapFill", "clear", BM(7, 0, 0, 7, 10, 200), True, False),
        *rect(10, 200, 180, 50),
        ("beginBitmapFill", "opaque", BM(5, 0, 0, 5, 210, 200), False, True),
        *rect(210, 200, 80, 50),
        ("endFill",),
    ],
}


def js_value(v):
    if isinstance(v, ref.M):
        return "new flash.geom.Matrix(%s)" % ", ".join(repr(float(x)) for x in v.v)
    if isinstance(v, bool):
        return "true" if v else "false"
    if isinstance(v, str):
        return '"%s"' % v
    if isinstance(v, dict):
        return "{%s}" % ", ".join("%s: %s" % (k, js_value(x)) for k, x in v.items())
    if isinstance(v, list):
        return "[%s]" % ", ".join(js_value(x) for x in v)
    return repr(v)


def write_js(calls, path):
    lines = ["// Made by drawing_scenes.py; the reference picture is drawn from the same list.",
             "this.__proto__ = MovieClip.prototype;"]
    kinds = sorted({c[1] for c in calls if c[0] == "beginBitmapFill"})
    for kind in kinds:
        lines.append("var bitmap_%s = new flash.display.BitmapData(%d, %d, %s, 0);" % (
            kind, bitmap_scenes.BW, bitmap_scenes.BH, "false" if kind == "opaque" else "true"))
        for i, argb in enumerate(bitmap_scenes.pixels(kind)):
            lines.append("bitmap_%s.setPixel32(%d, %d, 0x%08X);" % (kind, i % bitmap_scenes.BW, i // bitmap_scenes.BW, argb))
    for call in calls:
        if call[0] == "beginBitmapFill":
            args = ["bitmap_" + call[1]] + [js_value(a) for a in call[2:]]
        else:
            args = [js_value(a) for a in call[1:]]
        lines.append("this.%s(%s);" % (call[0], ", ".join(args)))
    with open(path, "w") as f:
        f.write("\n".join(lines) + "\n")


def box_matrix(b):
    return ref.box(b["w"], b["h"], b["r"], b["x"], b["y"])


def gradient_args(args):
    kind, colors, alphas, ratios, matrix = args[:5]
    spread = args[5] if len(args) > 5 else "pad"
    interpolation = "linearRGB" if len(args) > 6 and args[6] == "linearRGB" else "rgb"
    focal = args[7] if len(args) > 7 else 0.0
    return (kind, colors, [a / 100 for a in alphas], ratios, box_matrix(matrix), spread, interpolation, focal)


def draw(r, call):
    name, args = call[0], call[1:]
    if name == "beginFill":
        r.beginFill(args[0], (args[1] if len(args) > 1 else 100) / 100)
    elif name == "lineStyle":
        if not args:
            r.lineStyle()
            return
        width = math.trunc(max(0.0, min(255.0, args[0])))
        miter = 3.0
        if len(args) > 7:
            miter = min(32767, int(max(0.0, min(255.0, args[7])) * 256)) / 256
        r.lineStyle(width, args[1] if len(args) > 1 else 0, (args[2] if len(args) > 2 else 100) / 100,
                    args[3] if len(args) > 3 else False, args[4] if len(args) > 4 else "normal",
                    args[5] if len(args) > 5 else None, args[6] if len(args) > 6 else None, miter)
    elif name == "beginBitmapFill":
        kind = args[0]
        matrix = args[1] if len(args) > 1 else None
        r.new_fill(bitmap_scenes.bitmap_pattern(kind, matrix, args[2] if len(args) > 2 else True,
                                                args[3] if len(args) > 3 else False))
    elif name in ("beginGradientFill", "lineGradientStyle"):
        getattr(r, name)(*gradient_args(args))
    else:
        getattr(r, name)(*args)


def write_reference(calls, path):
    deep = cairo.ImageSurface(cairo.FORMAT_RGB30, ref.WIDTH, ref.HEIGHT)
    cr = cairo.Context(deep)
    cr.set_source(ref.solid(ref.BACKGROUND))
    cr.paint()
    r = ref.Reference(cr)
    for call in calls:
        draw(r, call)
    r.finish()
    ref.write_rgb24(deep, path)


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    for name, calls in SCENES.items():
        write_js(calls, os.path.join(out, name + ".js"))
        write_reference(calls, os.path.join(out, name + ".png"))
    with open(os.path.join(out, "scenes.txt"), "w") as f:
        f.write("\n".join(SCENES) + "\n")
    for name, calls in BITMAP_SCENES.items():
        write_js(calls, os.path.join(out, name + ".js"))
        write_reference(calls, os.path.join(out, name + ".png"))
    with open(os.path.join(out, "bitmap_scenes.txt"), "w") as f:
        f.write("\n".join(BITMAP_SCENES) + "\n")


if __name__ == "__main__":
    main()
