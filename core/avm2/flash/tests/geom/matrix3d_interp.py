#!/usr/bin/env python3
"""The lines of the Geom3DInterp haxe program, worked out in double precision
another way: matrices as 4x4 rows, quaternions from the rotation's axis and
angle, the slerp as a power of the relative rotation, and pointAt as the
shortest turn of the `at` axis followed by a twist about it."""
import math


def mul(a, b):
    return [[sum(a[i][k] * b[k][j] for k in range(4)) for j in range(4)] for i in range(4)]


def ident():
    return [[1.0 if i == j else 0.0 for j in range(4)] for i in range(4)]


def norm(v):
    return math.sqrt(sum(x * x for x in v))


def unit(v):
    n = norm(v)
    return [x / n for x in v]


def dot(a, b):
    return sum(x * y for x, y in zip(a, b))


def cross(a, b):
    return [a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]]


def rot3(axis, angle):
    """Rodrigues' rotation about a unit axis."""
    x, y, z = axis
    c, s, t = math.cos(angle), math.sin(angle), 1 - math.cos(angle)
    return [[t * x * x + c, t * x * y - s * z, t * x * z + s * y],
            [t * x * y + s * z, t * y * y + c, t * y * z - s * x],
            [t * x * z - s * y, t * y * z + s * x, t * z * z + c]]


def embed(r3, t=(0, 0, 0)):
    m = ident()
    for i in range(3):
        for j in range(3):
            m[i][j] = r3[i][j]
        m[i][3] = t[i]
    return m


def make(steps):
    m = ident()
    i = 0
    while i < len(steps):
        k = steps[i]
        if k == 0:
            s = ident()
            for j in range(3):
                s[j][j] = steps[i + 1 + j]
            m = mul(s, m)
            i += 4
        elif k == 1:
            m = mul(embed(rot3(unit(steps[i + 2:i + 5]), math.radians(steps[i + 1]))), m)
            i += 5
        else:
            m = mul(embed(rot3([1, 0, 0], 0), steps[i + 1:i + 4]), m)
            i += 4
    return m


def det3(r):
    return (r[0][0] * (r[1][1] * r[2][2] - r[1][2] * r[2][1]) - r[0][1] * (r[1][0] * r[2][2] - r[1][2] * r[2][0]) +
            r[0][2] * (r[1][0] * r[2][1] - r[1][1] * r[2][0]))


def parts(m):
    """Translation, rotation (3x3) and scale, the z scale carrying the sign."""
    t = [m[i][3] for i in range(3)]
    s = [norm([m[i][j] for i in range(3)]) for j in range(3)]
    if det3(m) < 0:
        s[2] = -s[2]
    r = [[m[i][j] / s[j] for j in range(3)] for i in range(3)]
    return t, r, s


def quat(r):
    """(axis * sin(a/2), cos(a/2)) from the angle and axis of the rotation."""
    c = max(-1.0, min(1.0, (r[0][0] + r[1][1] + r[2][2] - 1) / 2))
    a = math.acos(c)
    v = [r[2][1] - r[1][2], r[0][2] - r[2][0], r[1][0] - r[0][1]]
    if norm(v) < 1e-9:
        if a < 1e-6:
            return [0.0, 0.0, 0.0, 1.0]
        # A half turn: the axis from the diagonal of (R + I) / 2.
        k = max(range(3), key=lambda i: r[i][i])
        col = [(r[i][k] + (1 if i == k else 0)) / 2 for i in range(3)]
        return unit(col) + [0.0]
    return [x * math.sin(a / 2) for x in unit(v)] + [math.cos(a / 2)]


def qmul(p, q):
    (x1, y1, z1, w1), (x2, y2, z2, w2) = p, q
    return [w1 * x2 + x1 * w2 + y1 * z2 - z1 * y2, w1 * y2 - x1 * z2 + y1 * w2 + z1 * x2,
            w1 * z2 + x1 * y2 - y1 * x2 + z1 * w2, w1 * w2 - x1 * x2 - y1 * y2 - z1 * z2]


def qpow(q, t):
    h = norm(q[:3])
    if h < 1e-12:
        return [0.0, 0.0, 0.0, 1.0]
    a = math.atan2(h, q[3]) * t
    return [x / h * math.sin(a) for x in q[:3]] + [math.cos(a)]


def qmat(q):
    h = norm(q[:3])
    if h < 1e-12:
        return rot3([1, 0, 0], 0)
    return rot3([x / h for x in q[:3]], 2 * math.atan2(h, q[3]))


def compose(t, r, s):
    return embed([[r[i][j] * s[j] for j in range(3)] for i in range(3)], t)


def interpolate(a, b, p):
    ta, ra, sa = parts(a)
    tb, rb, sb = parts(b)
    qa, qb = quat(ra), quat(rb)
    if dot(qa, qb) < 0:
        qb = [-x for x in qb]
    rel = qmul([-qa[0], -qa[1], -qa[2], qa[3]], qb)
    q = qmul(qa, qpow(rel, p))
    lerp = lambda u, v: [x + (y - x) * p for x, y in zip(u, v)]
    return compose(lerp(ta, tb), qmat(q), lerp(sa, sb))


def perpendicular(v, d):
    k = dot(v, d)
    p = [x - k * y for x, y in zip(v, d)]
    if dot(p, p) > 1e-12:
        return unit(p)
    ax = [1, 0, 0] if abs(d[0]) < 0.9 else [0, 1, 0]
    return unit(cross(ax, d))


def apply3(r, v):
    return [dot(row, v) for row in r]


def turn(a, b):
    """The shortest rotation taking unit a onto unit b."""
    axis = cross(a, b)
    if norm(axis) < 1e-12:
        if dot(a, b) > 0:
            return rot3([1, 0, 0], 0)
        return rot3(perpendicular([1, 0, 0], a) if abs(a[0]) < 0.9 else perpendicular([0, 1, 0], a), math.pi)
    return rot3(unit(axis), math.atan2(norm(axis), dot(a, b)))


def mul3(a, b):
    return [[sum(a[i][k] * b[k][j] for k in range(3)) for j in range(3)] for i in range(3)]


def point_at(m, pos, at=(0, 0, -1), up=(0, -1, 0)):
    t, _, s = parts(m)
    la, wa = unit(at), unit([p - q for p, q in zip(pos, t)])
    r1 = turn(la, wa)
    u1 = apply3(r1, perpendicular(up, la))
    wu = perpendicular(up, wa)
    twist = rot3(wa, math.atan2(dot(cross(u1, wu), wa), dot(u1, wu)))
    return compose(t, mul3(twist, r1), s)


def text(x):
    return repr(0.0 if abs(x) < 5e-324 else x)


def line(name, m):
    print(name + "".join(" " + text(m[k % 4][k // 4]) for k in range(16)))


PAIRS = [
    [[], []],
    [[], [2, 10, -20, 30]],
    [[2, 1, 2, 3], [2, -5, 0, 8]],
    [[], [1, 90, 1, 0, 0]],
    [[], [1, 90, 0, 1, 0]],
    [[], [1, 90, 0, 0, 1]],
    [[1, 90, 1, 0, 0], [1, 90, 0, 1, 0]],
    [[0, 2, 2, 2, 1, 90, 0, 0, 1, 2, 5, 0, 0], [0, 1, 3, 1, 1, 90, 1, 0, 0, 2, 0, 4, -2]],
    [[1, 170, 0, 0, 1], [1, -170, 0, 0, 1]],
    [[1, 30, 1, 2, 3, 2, 1, 1, 1], [0, 0.5, 4, 2, 1, -120, -1, 0, 2]],
]
PERCENTS = ["0", "0.25", "0.5", "1"]
STARTS = [[], [2, 1, 2, 3], [0, 2, 3, 0.5, 1, 40, 0, 1, 0, 2, -1, 0, 4]]
TARGETS = [[10, 0, 0], [-10, 0, 0], [0, 0, 10], [0, 0, -10], [0, 10, 0], [5, 5, 5], [3, -4, 12], [-2, 7, -1]]

if __name__ == "__main__":
    for i, (a, b) in enumerate(PAIRS):
        for p in PERCENTS:
            m = interpolate(make(a), make(b), float(p))
            line(f"interpolate {i} {p}", m)
            line(f"interpolateTo {i} {p}", m)
    for i, start in enumerate(STARTS):
        for j, target in enumerate(TARGETS):
            line(f"pointAt {i} {j}", point_at(make(start), target))
            line(f"pointAtWith {i} {j}", point_at(make(start), target, (1, 0, 0), (0, 0, 1)))
    print("done")
