#!/usr/bin/python3
"""Drawing scenes for the Graphics picture tests, written once and used twice.

Each scene is a list of Graphics calls. `scenes.py OUT` writes, per scene, a
haxe program OUT/<Scene>.hx that makes those calls on a Sprite of its own
class added to the root, and OUT/<Scene>.png, the same calls drawn by cairo
with the player's rules: coordinates rounded to twips, fills closed back to
their start and filled even-odd, lines stroked after the fill they were
drawn in, gradients over the square of ±819.2 pixels mapped by their matrix.
OUT/<Scene>.calls holds the calls one a line and OUT/scenes.txt lists the
scenes. Run with the system python (python3-cairo).
"""
import math
import os
import struct
import sys

import cairo

WIDTH, HEIGHT = 400, 300
BACKGROUND = 0xFFFFFF


class M:
    """A flash.geom.Matrix."""

    def __init__(self, a, b, c, d, tx, ty):
        self.v = (a, b, c, d, tx, ty)


def box(width, height, rotation=0.0, tx=0.0, ty=0.0):
    """What Matrix.createGradientBox gives."""
    sx, sy = width / 1638.4, height / 1638.4
    cs, sn = math.cos(rotation), math.sin(rotation)
    return M(cs * sx, sn * sy, -sn * sx, cs * sy, tx + width / 2, ty + height / 2)


RAINBOW = [0xFF0000, 0xFFFF00, 0x00FF00, 0x0000FF]

SCENES = {
    "SolidShapes": [
        # Drawn, then cleared: nothing of it stays.
        ("lineStyle", 30, 0x000000),
        ("beginFill", 0x000000),
        ("drawRect", 0, 0, 400, 300),
        ("clear",),
        ("beginFill", 0xD02020, 1.0),
        ("drawRect", 10, 10, 110, 70),
        ("endFill",),
        ("beginFill", 0x2080D0),
        ("drawCircle", 200, 50, 40),
        ("endFill",),
        ("beginFill", 0x20A040, 1.0),
        ("drawEllipse", 260, 15, 120, 70),
        ("endFill",),
        ("beginFill", 0x8040C0),
        ("drawRoundRect", 10, 100, 120, 80, 40),
        ("beginFill", 0xE0A000),
        ("drawRoundRect", 150, 100, 100, 80, 60, 20),
        ("beginFill", 0x008080),
        ("drawRoundRectComplex", 270, 100, 110, 80, 0, 10, 25, 40),
        ("endFill",),
        # A triangle left open: the fill closes it.
        ("beginFill", 0x404040),
        ("moveTo", 20, 280),
        ("lineTo", 80, 200),
        ("lineTo", 140, 280),
        ("endFill",),
        # Curves, and two sub-paths in one fill: the hole stays empty.
        ("beginFill", 0xC03070),
        ("moveTo", 160, 280),
        ("curveTo", 200, 180, 240, 280),
        ("cubicCurveTo", 220, 240, 180, 300, 160, 280),
        ("endFill",),
        ("beginFill", 0x3050A0),
        ("drawRect", 270, 200, 110, 90),
        ("drawCircle", 325, 245, 30),
        ("endFill",),
    ],
    "Gradients": [
        ("beginGradientFill", "linear", RAINBOW, [1, 1, 1, 1], [0, 85, 170, 255], box(120, 60, 0, 10, 10)),
        ("drawRect", 10, 10, 120, 60),
        ("beginGradientFill", "linear", [0x000000, 0xFFFFFF], [1, 1], [0, 255], box(40, 20, math.pi / 2, 140, 10),
         "reflect"),
        ("drawRect", 140, 10, 120, 60),
        ("beginGradientFill", "linear", [0x2040C0, 0xF0F040], [1, 1], [64, 192], box(30, 60, math.pi / 4, 270, 10),
         "repeat"),
        ("drawRect", 270, 10, 120, 60),
        ("endFill",),
        ("beginGradientFill", "radial", [0xFFFFFF, 0x3060C0, 0x001040], [1, 1, 1], [0, 128, 255],
         box(100, 100, 0, 10, 90)),
        ("drawCircle", 60, 140, 50),
        ("beginGradientFill", "radial", [0xFFFFC0, 0xC04000], None, None, box(100, 100, 0, 130, 90), "pad", "rgb",
         0.6),
        ("drawCircle", 180, 140, 50),
        ("beginGradientFill", "radial", [0xFF8080, 0x202080], [1, 1], [0, 255], box(50, 50, 0, 275, 115), "reflect",
         "rgb", -0.5),
        ("drawRect", 250, 90, 100, 100),
        ("endFill",),
        # Alphas in the records, over a solid stripe.
        ("beginFill", 0x000000),
        ("drawRect", 10, 230, 380, 10),
        ("beginGradientFill", "linear", [0xC00000, 0xC00000], [1, 0], [0, 255], box(380, 60, 0, 10, 205)),
        ("drawRect", 10, 205, 380, 60),
        ("endFill",),
        # A gradient stroke.
        ("lineStyle", 12, 0x000000, 1, False, "normal", "none"),
        ("lineGradientStyle", "linear", [0x00C000, 0x0000C0], [1, 1], [0, 255], box(380, 20, 0, 10, 275)),
        ("moveTo", 16, 285),
        ("lineTo", 384, 285),
    ],
    "Interpolation": [
        # The same colours mixed as they are and in linear light.
        ("beginGradientFill", "linear", [0xFF0000, 0x0000FF], [1, 1], [0, 255], box(360, 100, 0, 20, 20), "pad",
         "rgb"),
        ("drawRect", 20, 20, 360, 100),
        ("beginGradientFill", "linear", [0xFF0000, 0x00FF00, 0x0000FF], None, None, box(360, 100, 0, 20, 160),
         "pad", "linearRGB"),
        ("drawRect", 20, 160, 360, 100),
        ("endFill",),
    ],
    "Lines": [
        # A gradient for a line before there is one is dropped.
        ("lineGradientStyle", "linear", [0xFF0000, 0x0000FF], [1, 1], [0, 255], box(100, 20, 0, 30, 20)),
        # Caps on open strokes.
        ("lineStyle", 14, 0x202020, 1, False, "normal", "round"),
        ("moveTo", 30, 25),
        ("lineTo", 130, 25),
        ("lineStyle", 14, 0x202020, 1, False, "normal", "none"),
        ("moveTo", 30, 60),
        ("lineTo", 130, 60),
        ("lineStyle", 14, 0x202020, 1, False, "normal", "square"),
        ("moveTo", 30, 95),
        ("lineTo", 130, 95),
        # Joints on a zigzag.
        ("lineStyle", 10, 0xA02020, 1, False, "normal", "none", "miter", 4),
        ("moveTo", 170, 40),
        ("lineTo", 210, 110),
        ("lineTo", 250, 40),
        ("lineTo", 290, 110),
        ("lineStyle", 10, 0x20A020, 1, False, "normal", "none", "bevel"),
        ("moveTo", 170, 150),
        ("lineTo", 210, 220),
        ("lineTo", 250, 150),
        ("lineTo", 290, 220),
        ("lineStyle", 10, 0x2020A0, 1, False, "normal", "none", "round"),
        ("moveTo", 170, 260),
        ("lineTo", 210, 200),
        ("lineTo", 250, 260),
        # Curved strokes.
        ("lineStyle", 6, 0x806000),
        ("moveTo", 310, 30),
        ("curveTo", 400, 80, 310, 130),
        ("cubicCurveTo", 340, 160, 380, 180, 330, 220),
        # A stroked, half-transparent fill: the fill is drawn first, the line on top.
        ("lineStyle", 8, 0x000080, 0.5, False, "normal", None, "miter", 3),
        ("beginFill", 0x40C0C0, 0.5),
        ("drawRect", 30, 140, 100, 60),
        ("endFill",),
        ("lineStyle", 4, 0x000000),
        ("beginFill", 0xF0D000),
        ("drawCircle", 80, 255, 30),
        ("endFill",),
        # No line again.
        ("lineStyle",),
        ("beginFill", 0x00A0A0),
        ("drawRect", 300, 250, 80, 40),
        ("endFill",),
    ],
}

ENUM_PARAMS = {"beginGradientFill": {0, 5, 6}, "lineGradientStyle": {0, 5, 6}, "lineStyle": {4, 5, 6}}


def haxe_value(method, index, v):
    if v is None:
        return "null"
    if isinstance(v, bool):
        return "true" if v else "false"
    if isinstance(v, str):
        s = '"%s"' % v
        return "cast " + s if index in ENUM_PARAMS.get(method, ()) else s
    if isinstance(v, M):
        return "new flash.geom.Matrix(%s)" % ", ".join(repr(float(x)) for x in v.v)
    if isinstance(v, list):
        if method.endswith("GradientFill") or method == "lineGradientStyle":
            if index == 1:
                return "[%s]" % ", ".join("0x%06X" % c for c in v)
        return "[%s]" % ", ".join(repr(float(x)) for x in v)
    if isinstance(v, int) and v > 0xFFFF:
        return "0x%06X" % v
    return repr(float(v)) if isinstance(v, float) else str(v)


def call_token(v):
    if v is None:
        return "null"
    if isinstance(v, bool):
        return "1" if v else "0"
    if isinstance(v, str):
        return "s:" + v
    if isinstance(v, M):
        return "m:" + ",".join(repr(float(x)) for x in v.v)
    if isinstance(v, list):
        return "[" + ",".join(repr(float(x)) for x in v) + "]"
    return repr(float(v))


def write_calls(calls, path):
    """The calls one a line, for the tests that apply them without a movie."""
    with open(path, "w") as f:
        for call in calls:
            f.write(" ".join([call[0]] + [call_token(a) for a in call[1:]]) + "\n")


def write_haxe(name, calls, path):
    lines = [
        "// Made by scenes.py from its scene list; the reference picture is drawn from the same list.",
        "class %s extends flash.display.Sprite {" % name,
        "    public function new() {",
        "        super();",
        "        draw(graphics);",
        "    }",
        "",
        "    static function draw(g:flash.display.Graphics) {",
    ]
    for call in calls:
        method, args = call[0], call[1:]
        text = ", ".join(haxe_value(method, i, a) for i, a in enumerate(args))
        if method == "cubicCurveTo":  # declared for version 11 and later in haxe's externs
            lines.append("        (untyped g).cubicCurveTo(%s);" % text)
        else:
            lines.append("        g.%s(%s);" % (method, text))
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


# The reference: the same calls with the player's drawing rules.


def twips(v):
    """Pixels rounded to twips, ties to even, back in pixels."""
    if v != v:
        return 0.0
    return round(v * 20) / 20


def rgba(color, alpha):
    a = 0 if alpha != alpha else int(max(0.0, min(255.0, alpha * 255)))
    return ((color >> 16) & 255) / 255, ((color >> 8) & 255) / 255, (color & 255) / 255, a / 255


def gradient(kind, colors, alphas, ratios, matrix=None, spread="pad", interpolation="rgb", focal=0.0):
    n = len(colors)
    if alphas is not None:
        n = min(n, len(alphas))
    if ratios is not None:
        n = min(n, len(ratios))
    if kind == "linear":
        p = cairo.LinearGradient(-819.2, 0, 819.2, 0)
    elif focal == 0:
        p = cairo.RadialGradient(0, 0, 0, 0, 0, 819.2)
    else:
        f = max(-32768, min(32767, int(focal * 256))) / 256
        p = cairo.RadialGradient(f * 819.2, 0, 0, 0, 0, 819.2)
    stops = []
    for i in range(n):
        ratio = min(int(ratios[i]), 255) if ratios is not None else (i * 255 // (n - 1) if n > 1 else 0)
        alpha = 1.0 if alphas is None else alphas[i]
        stops.append((ratio / 255, rgba(colors[i], alpha)))
    # The colours are padded within one period before it repeats or reflects
    # (cairo would blend across the seam instead).
    stops = [(0.0, stops[0][1])] + stops + [(1.0, stops[-1][1])]
    if interpolation == "linearRGB":
        stops = linear_light_stops(stops)
    for offset, colour in stops:
        p.add_color_stop_rgba(offset, *colour)
    p.set_extend({"reflect": cairo.EXTEND_REFLECT, "repeat": cairo.EXTEND_REPEAT}.get(spread, cairo.EXTEND_PAD))
    a, b, c, d, tx, ty = matrix.v if matrix else (1, 0, 0, 1, 0, 0)
    m = cairo.Matrix(a, b, c, d, twips(tx) if matrix else 0, twips(ty) if matrix else 0)
    m.invert()
    p.set_matrix(m)
    return p


def to_linear(c):
    return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4


def to_srgb(x):
    return 12.92 * x if x <= 0.0031308 else 1.055 * x ** (1 / 2.4) - 0.055


def linear_light_stops(stops):
    """Stops every 1/256 whose colours are mixed in linear light (the sRGB
    curve), so that cairo's own mixing between them adds little."""
    out = []
    for k in range(257):
        t = k / 256
        i = max(j for j in range(len(stops)) if stops[j][0] <= t or j == 0)
        j = min(i + 1, len(stops) - 1)
        (t0, a), (t1, b) = stops[i], stops[j]
        f = 0.0 if t1 == t0 else (t - t0) / (t1 - t0)
        rgb = [to_srgb(to_linear(a[c]) + (to_linear(b[c]) - to_linear(a[c])) * f) for c in range(3)]
        out.append((t, (*rgb, a[3] + (b[3] - a[3]) * f)))
    return out


def solid(color, alpha=1.0):
    return cairo.SolidPattern(*rgba(color, alpha))


class Reference:
    def __init__(self, cr):
        self.cr = cr
        self.pen = (0.0, 0.0)
        self.start = (0.0, 0.0)
        self.fill = None  # [pattern, commands]
        self.line = None  # [style, commands]
        self.pending = []

    # Drawing's own steps.
    def command(self, cmd):
        if cmd[0] == "move":
            self.close()
            self.start = cmd[1]
        if self.fill:
            self.fill[1].append(cmd)
        if self.line:
            self.line[1].append(cmd)
        self.pen = cmd[-1]

    def close(self):
        if self.fill and self.pen != self.start:
            back = ("line", self.start)
            self.fill[1].append(back)
            if self.line:
                self.line[1].append(back)

    def new_fill(self, pattern):
        self.close()
        if self.fill:
            self.paint_fill(self.fill)
        for line in self.pending:
            self.stroke(line)
        self.pending = []
        if self.line:
            self.stroke(self.line)
            self.line = [self.line[0], [("move", self.pen)]]
        self.fill = [pattern, [("move", self.pen)]] if pattern else None
        self.start = self.pen

    def set_line(self, style):
        if self.line:
            (self.pending.append if self.fill else self.stroke)(self.line)
        self.line = [style, [("move", self.pen)]] if style else None

    def finish(self):
        self.new_fill(None)
        self.set_line(None)

    def trace(self, commands):
        cr = self.cr
        pen = (0.0, 0.0)
        for cmd in commands:
            if cmd[0] == "move":
                cr.move_to(*cmd[1])
            elif cmd[0] == "line":
                cr.line_to(*cmd[1])
            elif cmd[0] == "quad":
                (cx, cy), (x, y) = cmd[1], cmd[2]
                x0, y0 = pen
                cr.curve_to(x0 + 2 / 3 * (cx - x0), y0 + 2 / 3 * (cy - y0), x + 2 / 3 * (cx - x), y + 2 / 3 * (cy - y),
                            x, y)
            else:
                cr.curve_to(*cmd[1], *cmd[2], *cmd[3])
            pen = cmd[-1]

    def paint_fill(self, fill):
        cr = self.cr
        cr.new_path()
        self.trace(fill[1])
        cr.set_fill_rule(cairo.FILL_RULE_EVEN_ODD)
        cr.set_source(fill[0])
        cr.fill()

    def stroke(self, line):
        style, commands = line
        if not any(c[0] != "move" for c in commands):
            return
        cr = self.cr
        cr.new_path()
        # Sub-paths that end where they began are joined, not capped.
        sub = []
        for cmd in commands + [("move", None)]:
            if cmd[0] == "move":
                if len(sub) > 1:
                    self.trace(sub)
                    if sub[-1][-1] == sub[0][-1]:
                        cr.close_path()
                sub = [cmd]
            else:
                sub.append(cmd)
        cr.set_line_width(style["width"])
        cr.set_line_cap(style["cap"])
        cr.set_line_join(style["join"])
        cr.set_miter_limit(style["miter"])
        cr.set_source(style["paint"])
        cr.stroke()

    # The Graphics members.
    def beginFill(self, color, alpha=1.0):
        self.new_fill(solid(color, alpha))

    def beginGradientFill(self, *args):
        self.new_fill(gradient(*args))

    def endFill(self):
        self.new_fill(None)

    def lineStyle(self, thickness=float("nan"), color=0, alpha=1.0, hinting=False, scale="normal", caps=None,
                  joints=None, miter=3.0):
        if thickness != thickness:
            self.set_line(None)
            return
        width = round(max(0.0, min(255.0, thickness)))
        cap = {"none": cairo.LINE_CAP_BUTT, "square": cairo.LINE_CAP_SQUARE}.get(caps, cairo.LINE_CAP_ROUND)
        join = {"miter": cairo.LINE_JOIN_MITER, "bevel": cairo.LINE_JOIN_BEVEL}.get(joints, cairo.LINE_JOIN_ROUND)
        self.set_line({"width": width, "cap": cap, "join": join, "miter": miter, "paint": solid(color, alpha)})

    def clear(self):
        self.fill, self.line, self.pending = None, None, []
        self.pen = self.start = (0.0, 0.0)

    def lineGradientStyle(self, *args):
        if self.line:
            style = dict(self.line[0], paint=gradient(*args))
            self.set_line(style)

    def moveTo(self, x, y):
        self.command(("move", (twips(x), twips(y))))

    def lineTo(self, x, y):
        self.command(("line", (twips(x), twips(y))))

    def curveTo(self, cx, cy, x, y):
        self.command(("quad", (twips(cx), twips(cy)), (twips(x), twips(y))))

    def cubicCurveTo(self, ax, ay, bx, by, x, y):
        self.command(("cubic", (twips(ax), twips(ay)), (twips(bx), twips(by)), (twips(x), twips(y))))

    def drawRect(self, x, y, w, h):
        self.moveTo(x, y)
        self.lineTo(x + w, y)
        self.lineTo(x + w, y + h)
        self.lineTo(x, y + h)
        self.lineTo(x, y)

    def rounded(self, x, y, w, h, radii):
        # radii: top-left, top-right, bottom-left, bottom-right; clockwise from the lower right.
        (tlx, tly), (trx, try_), (blx, bly), (brx, bry) = [(min(a, w / 2), min(b, h / 2)) for a, b in radii]
        r, bt = x + w, y + h
        k = 0.5522847498

        def arc(cx, cy, rx, ry, a0, a1):
            # A quarter ellipse as one cubic.
            p0 = (cx + rx * math.cos(a0), cy + ry * math.sin(a0))
            p1 = (cx + rx * math.cos(a1), cy + ry * math.sin(a1))
            d0 = (-math.sin(a0) * rx * k, math.cos(a0) * ry * k)
            d1 = (math.sin(a1) * rx * k, -math.cos(a1) * ry * k)
            self.command(("cubic", (p0[0] + d0[0], p0[1] + d0[1]), (p1[0] + d1[0], p1[1] + d1[1]), p1))

        self.moveTo(r, bt - bry)
        arc(r - brx, bt - bry, brx, bry, 0, math.pi / 2)
        self.command(("line", (x + blx, bt)))
        arc(x + blx, bt - bly, blx, bly, math.pi / 2, math.pi)
        self.command(("line", (x, y + tly)))
        arc(x + tlx, y + tly, tlx, tly, math.pi, 3 * math.pi / 2)
        self.command(("line", (r - trx, y)))
        arc(r - trx, y + try_, trx, try_, 3 * math.pi / 2, 2 * math.pi)
        self.command(("line", (r, bt - bry)))

    def drawRoundRect(self, x, y, w, h, ew, eh=None):
        eh = ew if eh is None else eh
        self.rounded(x, y, w, h, [(ew / 2, eh / 2)] * 4)

    def drawRoundRectComplex(self, x, y, w, h, tl, tr, bl, br):
        self.rounded(x, y, w, h, [(tl, tl), (tr, tr), (bl, bl), (br, br)])

    def drawCircle(self, x, y, r):
        self.rounded(x - r, y - r, 2 * r, 2 * r, [(r, r)] * 4)

    def drawEllipse(self, x, y, w, h):
        self.rounded(x, y, w, h, [(w / 2, h / 2)] * 4)


def write_reference(calls, path):
    # Drawn with 10 bits a channel and rounded to 8 at the end, so that
    # blending adds no error of its own.
    deep = cairo.ImageSurface(cairo.FORMAT_RGB30, WIDTH, HEIGHT)
    cr = cairo.Context(deep)
    cr.set_source(solid(BACKGROUND))
    cr.paint()
    ref = Reference(cr)
    for call in calls:
        getattr(ref, call[0])(*call[1:])
    ref.finish()
    write_rgb24(deep, path)


def write_rgb24(deep, path):
    """A 10-bit picture written as an 8-bit PNG, each channel rounded."""
    deep.flush()
    out = cairo.ImageSurface(cairo.FORMAT_RGB24, WIDTH, HEIGHT)
    src, dst = deep.get_data(), out.get_data()
    ss, ds = deep.get_stride(), out.get_stride()
    to8 = [(v * 255 + 511) // 1023 for v in range(1024)]
    for y in range(HEIGHT):
        row = struct.unpack_from("<%dI" % WIDTH, src, y * ss)
        struct.pack_into("<%dI" % WIDTH, dst, y * ds,
                         *((to8[(v >> 20) & 1023] << 16) | (to8[(v >> 10) & 1023] << 8) | to8[v & 1023] for v in row))
    out.mark_dirty()
    out.write_to_png(path)


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    for name, calls in SCENES.items():
        write_haxe(name, calls, os.path.join(out, name + ".hx"))
        write_reference(calls, os.path.join(out, name + ".png"))
        write_calls(calls, os.path.join(out, name + ".calls"))
    with open(os.path.join(out, "scenes.txt"), "w") as f:
        f.write("\n".join(SCENES) + "\n")


if __name__ == "__main__":
    main()
