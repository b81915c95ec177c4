#!/usr/bin/python3
"""Scenes of drawPath, drawTriangles and drawGraphicsData for the picture tests.

`data_scenes.py OUT` writes, per scene, OUT/<Scene>.hx (a haxe program making
the calls on a Sprite of its own class) and OUT/<Scene>.png (cairo's picture of
the same calls, drawn with the reference of scenes.py extended by these
members), and lists the scenes in OUT/data_scenes.txt. The reference follows
the player's rules: a path runs in a fill segment of its own under its winding
rule, a triangle is a move and three lines back to its first point, culling
by the sign of the twips cross product. Run with the system python
(python3-cairo).
"""
import math
import os
import sys

import cairo

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import scenes  # noqa: E402
from scenes import M, box, gradient, solid, twips  # noqa: E402


def star(cx, cy, r):
    """A five-pointed star drawn in one stroke: its middle is a hole under even-odd."""
    pts = []
    for k in range(5):
        a = -math.pi / 2 + k * 4 * math.pi / 5
        pts += [cx + r * math.cos(a), cy + r * math.sin(a)]
    return [1, 2, 2, 2, 2, 2], pts + pts[:2]


STAR_COMMANDS, STAR_A = star(60, 60, 50)
_, STAR_B = star(180, 60, 50)

# Two triangles winding each way, plus a third like the first.
MIXED = [220, 130, 280, 130, 250, 180,   # clockwise on screen: cross > 0
         290, 130, 320, 180, 350, 130,   # counter-clockwise: cross < 0
         360, 130, 390, 130, 375, 160]

SCENES = {
    "Paths": [
        ("beginFill", 0xC03030),
        ("drawPath", STAR_COMMANDS, STAR_A, "evenOdd"),
        ("beginFill", 0x3040C0),
        ("drawPath", STAR_COMMANDS, STAR_B, "nonZero"),
        # Curves, cubic curves and the wide commands, whose first pair is skipped.
        ("beginFill", 0x20A060),
        ("drawPath", [1, 3, 6, 5], [250, 20, 390, 20, 390, 110, 330, 60, 300, 140, 250, 110, 7, 7, 250, 20]),
        # A command past 6 ends the path: only the first line is drawn.
        ("lineStyle", 4, 0x000000),
        ("drawPath", [1, 2, 9, 2], [20, 150, 120, 150, 120, 190]),
        # Data running out: the last line has no point.
        ("drawPath", [1, 2, 2, 2], [20, 200, 120, 200, 120, 240]),
        ("lineStyle",),
        # After a path the fill goes on under even-odd, in a segment of its own.
        ("beginFill", 0xE0A020),
        ("drawPath", [4, 5, 5, 5], [0, 0, 150, 150, 0, 0, 230, 150, 0, 0, 230, 280, 0, 0, 150, 280], "nonZero"),
        ("drawRect", 240, 160, 40, 60),
        ("drawRect", 260, 190, 40, 60),
        ("endFill",),
        ("lineStyle", 6, 0x602080, 1, False, "normal", "round", "round"),
        ("drawPath", [1, 2, 3], [310, 160, 390, 160, 390, 280, 310, 280]),
    ],
    "Triangles": [
        ("beginFill", 0x2080D0),
        ("drawTriangles", [20, 20, 120, 20, 20, 120]),
        # Indices: a quad of two triangles; the third triple names a missing point.
        ("beginFill", 0x20A040),
        ("drawTriangles", [140, 20, 240, 20, 240, 120, 140, 120], [0, 1, 2, 0, 2, 3, 0, 1, 7, 0, 1, 2]),
        # Overlapping triangles of one fill: even-odd leaves the overlap empty.
        ("beginFill", 0xC04040),
        ("drawTriangles", [260, 20, 390, 20, 325, 120, 260, 110, 390, 110, 325, 10]),
        ("beginFill", 0x404040),
        ("drawTriangles", MIXED[:6] + MIXED[6:12], None, None, "none"),
        ("beginFill", 0xD07000),
        ("drawTriangles", list(MIXED), None, None, "positive"),
        ("endFill",),
        # Negative culling keeps the other ones, moved down.
        ("beginFill", 0x7000D0),
        ("drawTriangles", [v + (60 if i % 2 else 0) for i, v in enumerate(MIXED)], None, None, "negative"),
        ("endFill",),
        # Lines follow the triangles too.
        ("lineStyle", 4, 0x000000, 1, False, "normal", "round", "round"),
        ("drawTriangles", [20, 160, 180, 160, 100, 280, 20, 280], [0, 1, 3, 1, 2, 3]),
    ],
    "GraphicsData": [
        ("drawGraphicsData", [
            ("SolidFill", 0x3060C0, 1.0),
            ("Path", [1, 2, 2, 2], [20, 20, 180, 20, 180, 120, 20, 120], "evenOdd"),
            None,
            ("EndFill",),
            # A half-transparent red line, then a path stroked with it.
            ("Stroke", 8, False, "normal", "round", "round", 3.0, ("SolidFill", 0xC02020, 0.5)),
            ("Path", [1, 2, 2], [200, 30, 380, 30, 380, 120], "evenOdd"),
            # No line again; a gradient fill with a triangle path.
            ("Stroke", float("nan"), False, "normal", "none", "round", 3.0, None),
            ("GradientFill", "linear", [0xFF0000, 0x0000FF], [1, 1], [0, 255], box(160, 120, 0, 20, 150), "pad",
             "rgb", 0.0),
            ("Triangles", [20, 150, 180, 150, 20, 270, 180, 150, 180, 270, 20, 270], None, None, "none"),
            ("EndFill",),
            # A stroke of its own gradient, without a fill: the square's outline.
            ("Stroke", 10, False, "normal", "square", "miter", 4.0,
             ("GradientFill", "linear", [0x00C000, 0xC0C000], [1, 1], [0, 255], box(140, 100, 0, 220, 160), "pad",
              "rgb", 0.0)),
            ("Path", [1, 2, 2, 2, 2], [220, 160, 360, 160, 360, 260, 220, 260, 220, 160], "nonZero"),
            # A stroke without fill is opaque black; the path with null data is skipped.
            ("Stroke", 2, False, "normal", "none", "bevel", 3.0, None),
            ("PathNullData",),
            ("Path", [1, 2], [200, 140, 390, 140], "evenOdd"),
        ]),
    ],
}


class DataReference(scenes.Reference):
    """The reference with fill rules and the data members."""

    def new_fill(self, pattern, rule=cairo.FILL_RULE_EVEN_ODD):
        super().new_fill(pattern)
        if self.fill:
            self.fill.append(rule)

    def paint_fill(self, fill):
        cr = self.cr
        cr.new_path()
        self.trace(fill[1])
        cr.set_fill_rule(fill[2] if len(fill) > 2 else cairo.FILL_RULE_EVEN_ODD)
        cr.set_source(fill[0])
        cr.fill()

    def run_path(self, commands, data, winding="evenOdd"):
        current = self.fill[0] if self.fill else None
        rule = cairo.FILL_RULE_WINDING if winding == "nonZero" else cairo.FILL_RULE_EVEN_ODD
        self.new_fill(current, rule)
        pos = 0

        def point():
            nonlocal pos
            if pos + 1 >= len(data):
                return None
            p = (twips(data[pos]), twips(data[pos + 1]))
            pos += 2
            return p

        for c in commands:
            if c < 0 or c > 6:
                break
            if c == 0:
                continue
            if c in (4, 5):
                pos += 2
            if c in (1, 2, 4, 5):
                p = point()
                if p is None:
                    break
                self.command(("move" if c in (1, 4) else "line", p))
            elif c == 3:
                a = point()
                b = point() if a else None
                if b is None:
                    break
                self.command(("quad", a, b))
            else:
                a = point()
                b = point() if a else None
                e = point() if b else None
                if e is None:
                    break
                self.command(("cubic", a, b, e))
        self.new_fill(current)

    def run_triangles(self, vertices, indices=None, culling="none"):
        pts = [(round(vertices[2 * k] * 20), round(vertices[2 * k + 1] * 20)) for k in range(len(vertices) // 2)]
        if indices is None:
            triples = [(k, k + 1, k + 2) for k in range(0, len(pts), 3)]
        else:
            triples = []
            for t in range(0, len(indices), 3):
                tri = indices[t:t + 3]
                if any(i < 0 or i >= len(pts) for i in tri):
                    break
                triples.append(tuple(tri))
        for i0, i1, i2 in triples:
            (x0, y0), (x1, y1), (x2, y2) = pts[i0], pts[i1], pts[i2]
            cross = (x1 - x0) * (y2 - y0) - (x2 - x0) * (y1 - y0)
            if culling == "positive" and not cross < 0:
                continue
            if culling == "negative" and not cross > 0:
                continue
            for kind, (x, y) in (("move", pts[i0]), ("line", pts[i1]), ("line", pts[i2]), ("line", pts[i0])):
                self.command((kind, (x / 20, y / 20)))

    def drawPath(self, commands, data, winding="evenOdd"):
        self.run_path(commands, data, winding)

    def drawTriangles(self, vertices, indices=None, uvt=None, culling="none"):
        self.run_triangles(vertices, indices, culling)

    def paint_of(self, element):
        if element is None or element[0] == "EndFill":
            return None
        if element[0] == "SolidFill":
            return solid(element[1], element[2])
        return gradient(*element[1:])

    def drawGraphicsData(self, elements):
        for e in elements:
            if e is None or e[0] == "PathNullData":
                continue
            kind = e[0]
            if kind in ("SolidFill", "GradientFill", "EndFill"):
                self.new_fill(self.paint_of(e))
            elif kind == "Stroke":
                thickness, _hinting, _scale, caps, joints, miter, fill = e[1:]
                if thickness != thickness:
                    self.set_line(None)
                    continue
                paint = self.paint_of(fill) if fill else solid(0x000000)
                if fill and fill[0] == "EndFill":
                    paint = solid(0x000000)
                self.set_line({
                    "width": round(max(0.0, min(255.0, thickness))),
                    "cap": {"none": cairo.LINE_CAP_BUTT, "square": cairo.LINE_CAP_SQUARE}.get(caps,
                                                                                           cairo.LINE_CAP_ROUND),
                    "join": {"miter": cairo.LINE_JOIN_MITER, "bevel": cairo.LINE_JOIN_BEVEL}.get(
                        joints, cairo.LINE_JOIN_ROUND),
                    "miter": miter,
                    "paint": paint,
                })
            elif kind == "Path":
                self.run_path(e[1], e[2], e[3])
            elif kind == "Triangles":
                self.run_triangles(e[1], e[2], e[4])


# The haxe side.


def hx_number(v):
    if isinstance(v, float) and v != v:
        return "Math.NaN"
    return repr(float(v))


def hx_ints(v):
    return "iv([%s])" % ", ".join(str(int(x)) for x in v)


def hx_floats(v):
    return "fv([%s])" % ", ".join(hx_number(x) for x in v)


def hx_matrix(m):
    return "new flash.geom.Matrix(%s)" % ", ".join(repr(float(x)) for x in m.v)


def hx_element(e):
    if e is None:
        return "null"
    kind = e[0]
    if kind == "SolidFill":
        return "new flash.display.GraphicsSolidFill(0x%06X, %s)" % (e[1], hx_number(e[2]))
    if kind == "EndFill":
        return "new flash.display.GraphicsEndFill()"
    if kind == "GradientFill":
        t, colors, alphas, ratios, m, spread, interp, focal = e[1:]
        return ("new flash.display.GraphicsGradientFill(cast \"%s\", [%s], [%s], [%s], %s, cast \"%s\", cast \"%s\", %s)"
                % (t, ", ".join("0x%06X" % c for c in colors), ", ".join(hx_number(a) for a in alphas),
                   ", ".join(hx_number(r) for r in ratios), hx_matrix(m), spread, interp, hx_number(focal)))
    if kind == "Stroke":
        thickness, hinting, scale, caps, joints, miter, fill = e[1:]
        return ("new flash.display.GraphicsStroke(%s, %s, cast \"%s\", cast \"%s\", cast \"%s\", %s, %s)"
                % (hx_number(thickness), "true" if hinting else "false", scale, caps, joints, hx_number(miter),
                   "cast " + hx_element(fill) if fill else "null"))
    if kind == "Path":
        return "new flash.display.GraphicsPath(%s, %s, cast \"%s\")" % (hx_ints(e[1]), hx_floats(e[2]), e[3])
    if kind == "PathNullData":
        return "new flash.display.GraphicsPath(iv([1, 2]), null)"
    if kind == "Triangles":
        vertices, indices, uvt, culling = e[1:]
        return "new flash.display.GraphicsTrianglePath(%s, %s, %s, cast \"%s\")" % (
            hx_floats(vertices), hx_ints(indices) if indices else "null", hx_floats(uvt) if uvt else "null", culling)
    raise ValueError(kind)


def hx_call(method, args):
    if method == "drawPath":
        return "g.drawPath(%s, %s, cast \"%s\");" % (hx_ints(args[0]), hx_floats(args[1]),
                                                    args[2] if len(args) > 2 else "evenOdd")
    if method == "drawTriangles":
        indices = hx_ints(args[1]) if len(args) > 1 and args[1] else "null"
        culling = args[3] if len(args) > 3 else "none"
        return "g.drawTriangles(%s, %s, null, cast \"%s\");" % (hx_floats(args[0]), indices, culling)
    if method == "drawGraphicsData":
        return "g.drawGraphicsData(gv([%s]));" % ", ".join("cast " + hx_element(e) if e else "null" for e in args[0])
    text = ", ".join(scenes.haxe_value(method, i, a) for i, a in enumerate(args))
    return "g.%s(%s);" % (method, text)


def write_haxe(name, calls, path):
    lines = [
        "// Made by data_scenes.py from its scene list; the reference picture is drawn from the same list.",
        "class %s extends flash.display.Sprite {" % name,
        "    public function new() {",
        "        super();",
        "        draw(graphics);",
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
    cr.set_source(solid(scenes.BACKGROUND))
    cr.paint()
    ref = DataReference(cr)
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
    with open(os.path.join(out, "data_scenes.txt"), "w") as f:
        f.write("\n".join(SCENES) + "\n")


if __name__ == "__main__":
    main()
