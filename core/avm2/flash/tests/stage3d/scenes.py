#!/usr/bin/python3
# The Stage3DScenes movie's frames as cairo draws them (flat shapes) and as
# ImageMagick's affine distort maps the textures: 128 x 64 pictures, the
# 64 x 64 layer on the left over the white stage. Writes scene_N.png into
# the folder given.
import os
import subprocess
import sys

import cairo

out = sys.argv[1]
os.makedirs(out, exist_ok=True)
W, H = 128, 64


def px(x, y):
    # Clip space to layer pixels.
    return ((x + 1) * 32, (1 - y) * 32)


def surface(background):
    s = cairo.ImageSurface(cairo.FORMAT_RGB24, W, H)
    c = cairo.Context(s)
    c.set_source_rgb(1, 1, 1)
    c.paint()
    c.set_source_rgb(*background)
    c.rectangle(0, 0, 64, 64)
    c.fill()
    return s, c


def polygon(c, points, colour):
    c.set_source_rgb(*colour)
    first = True
    for x, y in points:
        (c.move_to if first else c.line_to)(*px(x, y))
        first = False
    c.close_path()
    c.fill()


TRI = [(0, 0.5), (0.5, -0.5), (-0.5, -0.5)]
QUAD = [(-0.5, 0.5), (0.5, 0.5), (0.5, -0.5), (-0.5, -0.5)]
RED, GREEN, BLUE, YELLOW = (1, 0, 0), (0, 1, 0), (0, 0, 1), (1, 1, 0)


def save(s, n):
    s.write_to_png(f"{out}/scene_{n}.png")


# 0: the triangle; its copy by drawToBitmapData is checked against the frame itself.
s, c = surface(BLUE)
polygon(c, TRI, RED)
save(s, 0)

# 1: the 4 x 4 texture over the square, nearest: ImageMagick maps it.
tex = f"{out}/checker.ppm"
colours = [(255, 0, 0), (0, 255, 0), (0, 0, 255), (255, 255, 0)]
with open(tex, "wb") as f:
    f.write(b"P6 4 4 255\n")
    for y in range(4):
        for x in range(4):
            f.write(bytes(colours[(x + 2 * y) % 4]))
subprocess.run(["convert", "-size", "128x64", "xc:white", "(", "-size", "64x64", "xc:blue", ")",
                "-geometry", "+0+0", "-composite",
                "(", tex, "-interpolate", "Nearest", "-filter", "point", "-virtual-pixel", "transparent", "-define",
                "distort:viewport=64x64+0+0", "-distort", "AffineProjection", "8,0,0,8,16,16", ")",
                "-geometry", "+0+0", "-composite", f"PNG24:{out}/scene_1.png"], check=True)

# 2: the triangle drawn into a texture over green, shown over the whole layer.
s, c = surface(GREEN)
polygon(c, TRI, RED)
save(s, 2)

# 3: a red layer cut to the scissor (8, 8, 24, 16).
s, c = surface(BLUE)
c.set_source_rgb(*RED)
c.rectangle(8, 8, 24, 16)
c.fill()
save(s, 3)

# 4: of two triangles the one wound the other way is culled.
s, c = surface(BLUE)
polygon(c, [(-0.6, 0.5), (-0.1, -0.5), (-1.0, -0.5)], RED)
save(s, 4)

# 5: the near triangle in front of the square drawn after it.
s, c = surface(BLUE)
polygon(c, QUAD, GREEN)
polygon(c, TRI, RED)
save(s, 5)

# 6: the square drawn only where the triangle set the stencil.
s, c = surface(BLUE)
polygon(c, TRI, YELLOW)
save(s, 6)

# 7: premultiplied half red over white: one, oneMinusSourceAlpha.
s, c = surface((1, 1, 1))
polygon(c, QUAD, (1, 0.5, 0.5))
save(s, 7)

# 8: the cube's side 0 (red) on the left half, side 5 (cyan) on the right.
s, c = surface(BLUE)
c.set_source_rgb(*RED)
c.rectangle(0, 0, 32, 64)
c.fill()
c.set_source_rgb(0, 1, 1)
c.rectangle(32, 0, 32, 64)
c.fill()
save(s, 8)
