#!/usr/bin/python3
"""A motion scene for the Graphics picture tests: nested Sprites moved,
rotated, scaled, faded and re-parented on every enterFrame.

`motion.py OUT FRAMES` writes OUT/Motion.hx and, for frames 1..FRAMES, the
picture cairo draws of the same tree (OUT/Motion_NNNN.png): each Sprite's
matrix is scale, then rotation, then its position, under its parent's; an
alpha is a multiplier in steps of 1/256, as display objects keep it, which
multiplies down the tree and then the fill's alpha byte; the Sprites never
overlap. In frame k the handler has run k - 1 times (the first enterFrame comes
in the frame after the document's construction).
"""
import math
import os
import sys

import cairo

import scenes

# name: (parent, fill colour, shape, size)
SPRITES = [
    ("outer", None, 0x3060C0, "rect", (-40, -30, 80, 60)),
    ("inner", "outer", 0xD04020, "rect", (-15, -15, 30, 30)),
    ("wanderer", None, 0x20A040, "circle", (0, 0, 20)),
]


def state(n):
    """Each Sprite's parent, x, y, rotation, scaleX, scaleY and alpha after n steps."""
    s = {
        "outer": [None, 200.0, 150.0, 3.0 * n, 1 + n / 100, 1.0, 1.0],
        "inner": ["outer", 70.0, 0.0, -6.0 * n, 1.0, 1.0, 1 - n / 80],
        "wanderer": [None, 60.0 + 3 * n, 250.0, 0.0, 1.0, 1.0, 1.0],
    }
    if n >= 30:
        # Re-parented into the rotating Sprite: its own position is kept.
        s["wanderer"][0] = "outer"
        s["wanderer"][1], s["wanderer"][2] = 40.0, 60.0 + n - 30
    return s


HAXE = """// Made by motion.py; the reference pictures are drawn from the same rules.
import flash.display.Sprite;
import flash.events.Event;

class Motion extends Sprite {
    var outer:Sprite;
    var inner:Sprite;
    var wanderer:Sprite;
    var n = 0;

    static function shape(color:Int, circle:Bool, a:Float, b:Float, c:Float, d:Float):Sprite {
        var s = new Sprite();
        s.graphics.beginFill(color);
        if (circle) s.graphics.drawCircle(a, b, c) else s.graphics.drawRect(a, b, c, d);
        s.graphics.endFill();
        return s;
    }

    public function new() {
        super();
        outer = shape(0x3060C0, false, -40, -30, 80, 60);
        inner = shape(0xD04020, false, -15, -15, 30, 30);
        wanderer = shape(0x20A040, true, 0, 0, 20, 0);
        addChild(outer);
        outer.addChild(inner);
        addChild(wanderer);
        place();
        addEventListener(Event.ENTER_FRAME, step);
    }

    function place() {
        outer.x = 200; outer.y = 150; outer.rotation = 3 * n; outer.scaleX = 1 + n / 100;
        inner.x = 70; inner.rotation = -6 * n; inner.alpha = 1 - n / 80;
        if (n < 30) {
            wanderer.x = 60 + 3 * n; wanderer.y = 250;
        } else {
            if (n == 30) outer.addChild(wanderer);
            wanderer.x = 40; wanderer.y = 60 + n - 30;
        }
    }

    function step(_:Event) {
        n++;
        place();
    }

    static function main() {
        flash.Lib.current.addChild(new Motion());
    }
}
"""


def rotation_of(degrees):
    """Rotation as display objects keep it: within -180..180."""
    r = math.fmod(degrees, 360.0)
    if r > 180:
        r -= 360
    elif r < -180:
        r += 360
    return r


def draw_frame(n, path):
    s = state(n)
    deep = cairo.ImageSurface(cairo.FORMAT_RGB30, scenes.WIDTH, scenes.HEIGHT)
    cr = cairo.Context(deep)
    cr.set_source(scenes.solid(scenes.BACKGROUND))
    cr.paint()

    def matrix(name):
        parent, x, y, rot, sx, sy, _ = s[name]
        r = math.radians(rotation_of(rot))
        m = cairo.Matrix(sx * math.cos(r), sx * math.sin(r), -sy * math.sin(r), sy * math.cos(r),
                         scenes.twips(x), scenes.twips(y))
        return m.multiply(matrix(parent)) if parent else m

    def multiplier(name):
        # Alpha multipliers in 8.8, concatenated down the tree.
        parent, *_, a = s[name]
        m = math.floor(max(0.0, min(1.0, a)) * 256)
        return m * multiplier(parent) // 256 if parent else m

    def alpha(name):
        # The fill's alpha byte under the multiplier, as a fraction.
        return 255 * multiplier(name) // 256 / 255

    # Drawing order: the document's children, each before its own children.
    order = []

    def visit(parent):
        for name, *_ in SPRITES:
            if s[name][0] == parent and name not in order:
                order.append(name)
                visit(name)

    visit(None)
    for name in order:
        _, _, color, kind, geom = next(p for p in SPRITES if p[0] == name)
        cr.save()
        cr.set_matrix(matrix(name))
        if kind == "rect":
            cr.rectangle(*geom)
        else:
            cr.arc(geom[0], geom[1], geom[2], 0, 2 * math.pi)
        cr.restore()
        # The Sprites never overlap, so each is mixed with the white ground
        # here, exactly, and painted opaque: only its edges are left to cairo.
        a = alpha(name)
        mixed = [round(255 + (((color >> shift) & 255) - 255) * a) for shift in (16, 8, 0)]
        cr.set_source_rgb(*(c / 255 for c in mixed))
        cr.fill()
    scenes.write_rgb24(deep, path)


def main():
    out, frames = sys.argv[1], int(sys.argv[2])
    os.makedirs(out, exist_ok=True)
    with open(os.path.join(out, "Motion.hx"), "w") as f:
        f.write(HAXE)
    for k in range(1, frames + 1):
        draw_frame(k - 1, os.path.join(out, "Motion_%04d.png" % k))


if __name__ == "__main__":
    main()
