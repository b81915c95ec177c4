#!/usr/bin/python3
# A model of the Stage3DCube movie's traced picture: the same cube (from the
# traced matrices and light) rasterised at pixel centres with a depth test,
# the mip level each sample point reads (nearest, from the texture
# coordinates' screen derivatives), lit as the fragment program lights it.
# Sample points near a triangle's edge or where the level of detail is near
# a level boundary are left out. Prints "compared N points, L levels,
# M differ" and each differing point; exits 1 when any differs or too few
# points or levels were compared.
import sys

import numpy as np

SIDE = 128
LEVELS = [0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF, 0xFF8000, 0x8000FF, 0xFFFFFF]
FACES = [
    [0, 0, 1, 1, 0, 0, 0, 1, 0], [0, 0, -1, -1, 0, 0, 0, 1, 0], [1, 0, 0, 0, 0, -1, 0, 1, 0],
    [-1, 0, 0, 0, 0, 1, 0, 1, 0], [0, 1, 0, 1, 0, 0, 0, 0, -1], [0, -1, 0, 1, 0, 0, 0, 0, 1],
]
BACKGROUND = np.array([0.1, 0.1, 0.15]) * 255


def read_trace(path):
    lines = {}
    for line in open(path):
        key, _, rest = line.strip().partition(" ")
        lines[key] = rest
    light = np.array([float(x) for x in lines["light"].split()])
    # rawData is column-major: a point is transformed as M @ [x, y, z, 1].
    model = np.array([float(x) for x in lines["model"].split()]).reshape(4, 4).T
    mvp = np.array([float(x) for x in lines["mvp"].split()]).reshape(4, 4).T
    hexes = lines["pixels"]
    pixels = np.array([int(hexes[i:i + 6], 16) for i in range(0, len(hexes), 6)]).reshape(SIDE, SIDE)
    return light, model, mvp, pixels


def triangles(model, mvp):
    out = []
    for f, n in enumerate(FACES):
        span = 1 + f % 3
        corners = []
        for k in range(4):
            su = 1.0 if k in (1, 2) else -1.0
            sv = 1.0 if k >= 2 else -1.0
            p = np.array([n[a] + su * n[3 + a] + sv * n[6 + a] for a in range(3)] + [1.0])
            clip = mvp @ p
            screen = np.array([(clip[0] / clip[3] + 1) / 2 * SIDE, (1 - clip[1] / clip[3]) / 2 * SIDE])
            uv = np.array([(su + 1) / 2 * span, (sv + 1) / 2 * span])
            corners.append((screen, clip[2] / clip[3], 1 / clip[3], uv))
        normal = model[:3, :3] @ np.array(n[:3], dtype=float)
        for tri in ([0, 1, 2], [0, 2, 3]):
            out.append(([corners[i] for i in tri], normal))
    return out


def barycentric(tri, point):
    (a, _, _, _), (b, _, _, _), (c, _, _, _) = tri
    m = np.array([[b[0] - a[0], c[0] - a[0]], [b[1] - a[1], c[1] - a[1]]])
    l1, l2 = np.linalg.solve(m, point - a)
    return np.array([1 - l1 - l2, l1, l2])


def uv_at(tri, point):
    w = barycentric(tri, point) * np.array([v[2] for v in tri])
    return sum(w[i] * tri[i][3] for i in range(3)) / w.sum()


def edge_distance(tri, point):
    dists = []
    for i in range(3):
        a, b = tri[i][0], tri[(i + 1) % 3][0]
        e = b - a
        dists.append(abs(e[0] * (point[1] - a[1]) - e[1] * (point[0] - a[0])) / np.linalg.norm(e))
    return min(dists)


def expected(tris, light, x, y):
    point = np.array([x + 0.5, y + 0.5])
    best = None
    for tri, normal in tris:
        b = barycentric(tri, point)
        if (b < 0).any():
            continue
        depth = sum(b[i] * tri[i][1] for i in range(3))
        if not 0 <= depth <= 1:
            continue
        if best is None or depth < best[0]:
            best = (depth, tri, normal)
    if best is None:
        # Ambiguous only near a triangle's edge.
        for tri, _ in tris:
            if edge_distance(tri, point) < 1.5:
                return None
        return BACKGROUND, None
    _, tri, normal = best
    for t, _ in tris:
        if edge_distance(t, point) < 1.5:
            return None
    uv = uv_at(tri, point) * 256
    dx = uv_at(tri, point + [1, 0]) * 256 - uv
    dy = uv_at(tri, point + [0, 1]) * 256 - uv
    lod = np.log2(max(np.linalg.norm(dx), np.linalg.norm(dy)))
    if abs(lod - np.floor(lod) - 0.5) < 0.2:
        return None
    level = int(min(max(np.floor(lod + 0.5), 0), 8))
    colour = LEVELS[level]
    texel = np.array([colour >> 16 & 255, colour >> 8 & 255, colour & 255], dtype=float)
    lit = 0.3 + 0.7 * min(max(float(normal @ light), 0.0), 1.0)
    return np.clip(texel * lit, 0, 255), level


def main():
    light, model, mvp, pixels = read_trace(sys.argv[1])
    tris = triangles(model, mvp)
    compared, levels, wrong = 0, set(), []
    for y in range(1, SIDE, 3):
        for x in range(1, SIDE, 3):
            e = expected(tris, light, x, y)
            if e is None:
                continue
            want, level = e
            p = pixels[y, x]
            got = np.array([p >> 16 & 255, p >> 8 & 255, p & 255], dtype=float)
            compared += 1
            if level is not None:
                levels.add(level)
            if np.abs(got - want).max() > 4:
                wrong.append(f"{x},{y}: got {p:06X}, want {''.join(f'{int(round(c)):02X}' for c in want)}"
                             f" (level {level})")
    print(f"compared {compared} points, {len(levels)} levels, {len(wrong)} differ")
    for w in wrong[:20]:
        print(w)
    sys.exit(1 if wrong or compared < 400 or len(levels) < 3 else 0)


main()
