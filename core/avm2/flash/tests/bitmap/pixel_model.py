#!/usr/bin/env python3
"""An independent model of the BitmapData pixel rules: stores of premultiplied
R, G, B, A, the reciprocal table that reads colours back, the region rules
and the operations the BitmapPixels haxe program runs. Prints the lines that
program traces."""
import zlib

# 16.16 reciprocals of alpha, tuned value by value.
T = [int(v, 16) for v in (
    "0 FE8000 7F4000 54D556 3FA000 32E667 2A6AAB 246AAB 1FD556 1C5000 197334 172AAB 153A2F 139C72 123556 10F778 "
    "FEDB7 EF879 E2800 D6AAB CBC3D C238F B9556 B1556 A9E1F A3217 9CDEA 970F1 91AAB 8CAAB 87BBC 83852 "
    "7F778 7B9CF 77C3D 74889 714A6 6E319 6B4F8 688D4 65F2E 637CC 611C8 5EDB7 5CAEE 5A9AD 58AAB 56BA3 "
    "54F92 533E5 518E4 4FD7E 4E6F5 4CEC5 4B7A7 4A1E2 48CCD 478E4 464ED 451C8 43EEB 42DE4 41BD4 40BDB "
    "3FBDF 3EBCB 3DCE8 3CDEA 3BF04 3B1F4 3A3EF 396ED 389B3 37DF0 371F9 365F8 359E0 34EFB 343E1 339E8 "
    "32FC3 324FB 31BE6 311EC 308EF 2FE7F 2F6FD 2EDF3 2E4F6 2DCF4 2D4D7 2CC82 2C4CD 2BCF4 2B5E6 2AEEF "
    "2A7E6 29FAC 299F9 292F7 28BE9 285F5 27EBF 278FD 272FC 26CFA 266F5 261F6 25BF2 255F9 250FB 24BEF "
    "245FA 240FD 23BF4 236DC 231FC 22CFA 228E9 223F5 21FBA 21AE5 216FA 211FC 20DFC 209F5 205FC 201F9 "
    "1FDF8 1F9F7 1F5FC 1F1F4 1EDF3 1E9F8 1E6FE 1E2FD 1DFC2 1DBF7 1D8FA 1D4FC 1D1F8 1CDF7 1CAFE 1C7F0 "
    "1C4FF 1C1FB 1BEF8 1BBF7 1B8FD 1B5FD 1B2FC 1AFE3 1ACF3 1A9F8 1A6FF 1A4F6 1A1FC 19EFC 19CFC 199F9 "
    "197F2 194FC 191F8 18FE7 18DF7 18AFF 188FC 185FA 183F9 181FD 17F40 17CFD 17AFB 178FD 176FA 174FE "
    "171F9 16FE9 16DF9 16BFB 169FB 167F5 165FB 163F9 161FD 15FD4 15DFD 15CFE 15AFD 158FE 156FC 154FE "
    "153FA 151FB 14FEA 14DFB 14CFD 14AFC 148FE 147F4 145FA 143F9 142FD 140FD 13FB0 13DFD 13BF9 13AFE "
    "138FF 137F6 135FA 134FF 132FE 131FC 130FD 12EFD 12DFC 12BFB 12AFD 129FC 127F6 126FE 125FE 123FC "
    "122FD 121FE 11FDB 11EFE 11DFE 11CFF 11AFF 119FD 118FF 117F7 115FE 114FF 113FB 112FF 111FC 110FE "
    "10FEF 10DFC 10CFD 10BFB 10AFE 109FD 108FF 107F8 106FE 105FE 104FD 103FC 102FE 101FE 100FF FF80 "
).split()]
assert len(T) == 256


def u32(v):
    return v & 0xFFFFFFFF


def i32(v):
    v &= 0xFFFFFFFF
    return v - (1 << 32) if v & 0x80000000 else v


def premul_channel(c, a):
    return (c * a + 127) // 255


def unpremul(p):
    r, g, b, a = p
    f = lambda c: ((T[a] * c + 32768) >> 16) & 255
    return (f(r), f(g), f(b), a)


def argb(p):
    r, g, b, a = p
    return a << 24 | r << 16 | g << 8 | b


def split(c):
    return (c >> 16 & 255, c >> 8 & 255, c & 255, c >> 24 & 255)


class Bitmap:
    def __init__(self, w, h, transparent=True, fill=0xFFFFFFFF):
        self.w, self.h, self.transparent = w, h, transparent
        self.px = [self.premultiply(fill)] * (w * h)

    def premultiply(self, c):
        r, g, b, a = split(c)
        if not self.transparent:
            a = 255
        return (premul_channel(r, a), premul_channel(g, a), premul_channel(b, a), a)

    def store_straight(self, r, g, b, a):
        if not self.transparent:
            a = 255
        return (premul_channel(r, a), premul_channel(g, a), premul_channel(b, a), a)

    def get(self, x, y):
        return self.px[y * self.w + x]

    def put(self, x, y, p):
        self.px[y * self.w + x] = p

    def inside(self, x, y):
        return 0 <= x < self.w and 0 <= y < self.h

    def get_pixel32(self, x, y):
        if not self.inside(x, y):
            return 0
        p = self.get(x, y)
        if not self.transparent:
            return argb((p[0], p[1], p[2], 255))
        return argb(unpremul(p))

    def get_pixel(self, x, y):
        return self.get_pixel32(x, y) & 0xFFFFFF if self.inside(x, y) else 0

    def set_pixel32(self, x, y, c):
        if self.inside(x, y):
            self.put(x, y, self.premultiply(c))

    def set_pixel(self, x, y, c):
        if not self.inside(x, y):
            return
        r, g, b = c >> 16 & 255, c >> 8 & 255, c & 255
        a = self.get(x, y)[3] if self.transparent else 255
        self.put(x, y, (premul_channel(r, a), premul_channel(g, a), premul_channel(b, a), a))

    def region(self, rect):
        x, y, w, h = rect

        def axis(p, n, size):
            e = max(-2**31, min(2**31 - 1, p + n))
            return max(0, min(min(p, e), size)), max(0, min(max(p, e), size))
        x0, x1 = axis(x, w, self.w)
        y0, y1 = axis(y, h, self.h)
        return x0, y0, x1, y1

    def get_pixels(self, rect):
        x0, y0, x1, y1 = self.region(rect)
        out = bytearray()
        for y in range(y0, y1):
            for x in range(x0, x1):
                out += argb(unpremul(self.get(x, y))).to_bytes(4, 'big')
        return bytes(out)

    def rect(self):
        return (0, 0, self.w, self.h)


def rounded(v):
    """ties to even, then int32 with the minimum for anything outside"""
    if v != v or v in (float('inf'), float('-inf')):
        return -2**31
    r = round(v)
    return r if -2**31 <= r <= 2**31 - 1 else -2**31


def script_rect(x, y, w, h):
    rx, ry = rounded(x), rounded(y)
    return (rx, ry, i32(rounded(x + w) - rx), i32(rounded(y + h) - ry))


def adler(b):
    return '%08X' % zlib.adler32(b)


def total(bd):
    return adler(bd.get_pixels(bd.rect()))


def colour(x, y):
    a = (x * 37 + y * 11 + 3) & 255
    r = (x * 13 + 7) & 255
    g = (y * 29 + 1) & 255
    b = (x * y * 7 + 5) & 255
    return a << 24 | r << 16 | g << 8 | b


def pattern(w, h, transparent):
    bd = Bitmap(w, h, transparent, 0)
    for y in range(h):
        for x in range(w):
            bd.set_pixel32(x, y, colour(x, y))
    return bd


def clip_copy(src, dst, rect, dx, dy):
    """offsets of the source rectangle copied to (dx, dy), clipped to both"""
    sx, sy, w, h = rect

    def axis(s, d, n, ss, ds):
        lo = max(0, -s, -d)
        hi = min(n, ss - s, ds - d)
        return lo, hi
    xl, xh = axis(sx, dx, w, src.w, dst.w)
    yl, yh = axis(sy, dy, h, src.h, dst.h)
    if xh <= xl or yh <= yl:
        return []
    return [(sx + u, sy + v, dx + u, dy + v) for v in range(yl, yh) for u in range(xl, xh)]


def blend_over(s, d, dst_transparent):
    a = s[3]
    rgb = tuple(s[i] + ((d[i] * (256 - a)) >> 8) for i in range(3))
    alpha = a + ((d[3] * (256 - a)) >> 8) if dst_transparent else 255
    return rgb + (alpha,)


def copy_pixels(dst, src, rect, dx, dy, merge_alpha=False):
    blend = (merge_alpha or (src.transparent and not dst.transparent)) and src.transparent
    for sx, sy, tx, ty in clip_copy(src, dst, rect, dx, dy):
        s = src.get(sx, sy)
        if blend:
            dst.put(tx, ty, blend_over(s, dst.get(tx, ty), dst.transparent))
        elif dst.transparent or not src.transparent:
            dst.put(tx, ty, s)
        else:
            u = unpremul(s)
            dst.put(tx, ty, (u[0], u[1], u[2], 255))


def copy_pixels_alpha(dst, src, rect, dx, dy, alpha_bd, ax, ay, merge_alpha):
    sx, sy, w, h = rect
    merge = merge_alpha or not dst.transparent
    for r in range(max(h, 0)):
        for c in range(max(w, 0)):
            if not dst.inside(dx + c, dy + r) or not src.inside(sx + c, sy + r):
                continue
            if alpha_bd.transparent and not alpha_bd.inside(ax + c, ay + r):
                continue
            s = src.get(sx + c, sy + r)
            F = s[3]
            if alpha_bd.transparent:
                am = alpha_bd.get(ax + c, ay + r)[3]
                I = am
                if src.transparent:
                    I = F if am == 255 else (am * F) >> 8
            else:
                I = F if src.transparent else 255

            def straight(v):
                if F == 0:
                    return 0
                return max(0, min(255, int(v / (F / 255) + 0.5)))
            ch = [premul_channel(straight(v), I) for v in s[:3]]
            if not merge:
                dst.put(dx + c, dy + r, (ch[0], ch[1], ch[2], I))
            else:
                old = dst.get(dx + c, dy + r)
                p = tuple((ch[i] + ((old[i] * (256 - I)) >> 8)) & 255 for i in range(3))
                dst.put(dx + c, dy + r, p + ((I + ((old[3] * (256 - I)) >> 8)) & 255,))


def fill_rect(bd, rect, c):
    x0, y0, x1, y1 = bd.region(rect)
    p = bd.premultiply(c)
    for y in range(y0, y1):
        for x in range(x0, x1):
            bd.put(x, y, p)


def script_ct(rm, gm, bm, am, ro, go, bo, ao):
    def cut(v, lo, hi):
        v = int(v)
        return max(lo, min(hi, v))
    return ([cut(v * 256, -32768, 32767) for v in (rm, gm, bm, am)],
            [cut(v, -32768, 32767) for v in (ro, go, bo, ao)])


def color_transform(bd, rect, ct):
    mult, add = ct
    x, y, w, h = rect
    x0, y0 = max(x, 0), max(y, 0)
    x1, y1 = i32(x + w), i32(y + h)
    if x1 <= x0 or y1 <= y0:
        return
    if mult[:3] == [256] * 3 and mult[3] >= 256 and add == [0] * 4:
        return
    x0, x1 = min(x0, bd.w), min(x1, bd.w)
    y0, y1 = min(y0, bd.h), min(y1, bd.h)
    for yy in range(y0, y1):
        for xx in range(x0, x1):
            p = bd.get(xx, yy)
            if p[3] == 0:
                continue
            u = unpremul(p)
            t = [max(0, min(255, ((u[i] * mult[i]) >> 8) + add[i])) for i in range(4)]
            m = t[3] if bd.transparent else 255
            bd.put(xx, yy, (premul_channel(t[0], m), premul_channel(t[1], m), premul_channel(t[2], m), m))


OPS = {'==': lambda a, b: a == b, '!=': lambda a, b: a != b, '<': lambda a, b: a < b,
       '<=': lambda a, b: a <= b, '>': lambda a, b: a > b, '>=': lambda a, b: a >= b}


def threshold(dst, src, rect, dx, dy, op, t, c, mask, copy_source):
    r, g, b, a = split(c)
    colour_p = (premul_channel(r, a), premul_channel(g, a), premul_channel(b, a), a)
    t &= mask
    n = 0
    for sx, sy, tx, ty in clip_copy(src, dst, rect, dx, dy):
        s = src.get(sx, sy)
        if OPS[op](argb(s) & mask, t):
            dst.put(tx, ty, colour_p)
            n += 1
        elif copy_source:
            dst.put(tx, ty, s)
    return n


def palette_map(dst, src, rect, dx, dy, tables):
    for sx, sy, tx, ty in clip_copy(src, dst, rect, dx, dy):
        u = unpremul(src.get(sx, sy))
        v = u32(tables[0][u[0]] + tables[1][u[1]] + tables[2][u[2]] + tables[3][u[3]])
        a = v >> 24 if dst.transparent else 255
        dst.put(tx, ty, (premul_channel(v >> 16 & 255, a), premul_channel(v >> 8 & 255, a),
                         premul_channel(v & 255, a), a))


def merge(dst, src, rect, dx, dy, mults):
    m = [max(0, min(256, v)) for v in mults]
    for sx, sy, tx, ty in clip_copy(src, dst, rect, dx, dy):
        s = unpremul(src.get(sx, sy))
        d = unpremul(dst.get(tx, ty))
        ch = [(m[i] * s[i] + (256 - m[i]) * d[i]) >> 8 for i in range(3)]
        a = (m[3] * s[3] + (256 - m[3]) * d[3]) >> 8 if dst.transparent else 255
        dst.put(tx, ty, tuple(premul_channel(c, a) for c in ch) + (a,))


CHANNEL = {1: 0, 2: 1, 4: 2, 8: 3}


def copy_channel(dst, src, rect, dx, dy, sc, dc):
    for sx, sy, tx, ty in clip_copy(src, dst, rect, dx, dy):
        value = unpremul(src.get(sx, sy))[CHANNEL[sc]] if sc in CHANNEL else 0
        d = list(unpremul(dst.get(tx, ty)))
        if dc in CHANNEL:
            d[CHANNEL[dc]] = value
        a = d[3] if dst.transparent else 255
        dst.put(tx, ty, tuple(premul_channel(c, a) for c in d[:3]) + (a,))


def noise(bd, seed, low=0, high=255, channels=7, gray=False):
    low, high = u32(low) & 255, u32(high) & 255
    high = max(high, low)
    channels = u32(channels) & 15
    state = [seed if seed > 0 else 1 - seed]
    m = ((high - low) % 256) + 1

    def draw():
        state[0] = state[0] * 16807 % 2147483647
        return (low + state[0] % m) % 256
    for y in range(bd.h):
        for x in range(bd.w):
            if gray:
                r = g = b = draw()
            else:
                r = draw() if channels & 1 else 0
                g = draw() if channels & 2 else 0
                b = draw() if channels & 4 else 0
            a = draw() if channels & 8 and bd.transparent else 255
            bd.put(x, y, (premul_channel(r, a), premul_channel(g, a), premul_channel(b, a), a))


def scroll(bd, dx, dy):
    if (dx == 0 and dy == 0) or abs(dx) >= bd.w or abs(dy) >= bd.h:
        return
    old = list(bd.px)
    for y in range(bd.h):
        for x in range(bd.w):
            if bd.inside(x + dx, y + dy):
                bd.put(x + dx, y + dy, old[y * bd.w + x])


def flood_fill(bd, x, y, c):
    if not bd.inside(x, y):
        return
    old, new = bd.get(x, y), bd.premultiply(c)
    if old == new:
        return
    stack = [(x, y)]
    while stack:
        px, py = stack.pop()
        if bd.get(px, py) != old:
            continue
        for nx, ny in ((px - 1, py), (px, py - 1), (px + 1, py), (px, py + 1)):
            if bd.inside(nx, ny):
                stack.append((nx, ny))
        bd.put(px, py, new)


def hit_point(bd, fp, t1, p):
    dx, dy = i32(p[0] - fp[0]), i32(p[1] - fp[1])
    return bd.inside(dx, dy) and bd.get(dx, dy)[3] >= max(t1, 1)


def hit_rect(bd, fp, t1, r):
    x0, y0, x1, y1 = bd.region((r[0] - fp[0], r[1] - fp[1], r[2], r[3]))
    return any(bd.get(x, y)[3] >= t1 for y in range(y0, y1) for x in range(x0, x1))


def hit_bitmap(bd, fp, t1, other, op, t2):
    def axis(d, size, osize):
        if d < 0:
            return 0, -d, min(d + osize, size)
        return d, 0, min(size - d, osize)
    sx, ox, nx = axis(op[0] - fp[0], bd.w, other.w)
    sy, oy, ny = axis(op[1] - fp[1], bd.h, other.h)
    return any(bd.get(sx + i, sy + j)[3] >= t1 and other.get(ox + i, oy + j)[3] >= t2
               for j in range(max(ny, 0)) for i in range(max(nx, 0)))


def color_bounds(bd, mask, c, find):
    cp = argb(bd.premultiply(c))
    m = mask if bd.transparent else mask | 0xFF000000
    min_x, min_y, max_x, max_y = bd.w, bd.h, 0, 0
    for y in range(bd.h):
        for x in range(bd.w):
            if ((argb(bd.get(x, y)) & m) == cp) == find:
                min_x, min_y = min(min_x, x), min(min_y, y)
                max_x, max_y = max(max_x, x), max(max_y, y)
    if max_x == 0 and max_y == 0:
        return (0, 0, 0, 0)
    return (min_x, min_y, max_x - min_x + 1, max_y - min_y + 1)


def pixel_dissolve(dst, src, rect, dx, dy, seed, n):
    if rect[2] < 1 or rect[3] < 1:
        return 0
    cells = clip_copy(src, dst, rect, dx, dy)
    if not cells:
        return 0
    xs = sorted({c[0] for c in cells})
    ys = sorted({c[1] for c in cells})
    W, H = len(xs), len(ys)
    C = W * H
    count = min(C, n)

    def write(i):
        sx, sy, tx, ty = cells[i]
        dst.put(tx, ty, src.get(sx, sy))
    write(0)
    D = (max(C, 2) - 1).bit_length() - 1
    E = D + 1
    E += E & 1
    full = (1 << E) - 1
    seed = seed % (1 << E) if seed >= 0 else -((-seed) % (1 << E))
    half = E // 2
    mask = (1 << half) - 1
    if count > 0:
        if C == 1:
            pass
        else:
            for _ in range(count):
                for _ in range((1 << E) + 2):
                    seed = (seed + 1) & full
                    lo, hi = seed & mask, seed >> half
                    index = ((((lo * lo + 1) & mask) ^ hi) << half) | lo
                    if index != 0 and index < C:
                        break
                write(index)
    return seed


def hex8(v):
    return '%X' % u32(v)


def main():
    lines = []
    out = lines.append
    for transparent in (True, False):
        grid = Bitmap(256, 256, transparent, 0)
        for a in range(256):
            for c in range(256):
                grid.set_pixel32(c, a, a << 24 | c << 16 | (255 - c) << 8 | (c ^ 0x5A))
        reads = b''.join(grid.get_pixel32(c, a).to_bytes(4, 'big') for a in range(256) for c in range(256))
        out('grid %s: %s %s' % ('true' if transparent else 'false', adler(reads), total(grid)))
    t = Bitmap(4, 1, True, 0)
    t.set_pixel32(0, 0, 0x80FF0000)
    t.set_pixel32(1, 0, 0x00FF0000)
    t.set_pixel32(2, 0, 0x01FFFFFF)
    t.set_pixel(3, 0, 0x123456)
    out('pixels: %08X %08X %08X %06X %08X %d' % (t.get_pixel32(0, 0), t.get_pixel32(1, 0), t.get_pixel32(2, 0),
                                               t.get_pixel(2, 0), t.get_pixel32(3, 0), t.get_pixel(-1, 0)))
    p = pattern(8, 4, True)
    out('regions: %s %s %d %s' % (adler(p.get_pixels(script_rect(2, 0, -2, 1))),
                                  adler(p.get_pixels(script_rect(0.5, 0, 1.5, 1))),
                                  len(p.get_pixels(script_rect(float('nan'), 0, 4, 1))),
                                  adler(p.get_pixels(script_rect(6, 2, 10, 10)))))
    f = Bitmap(16, 16, True, 0x80102030)
    fill_rect(f, script_rect(5, 5, -5, -5), 0xFFFF0000)
    fill_rect(f, script_rect(10.5, 2, 3.5, 4), 0x40FFFFFF)
    fill_rect(f, script_rect(20, 3, -10, 1), 0xC0336699)
    out('fillRect: ' + total(f))

    src = pattern(16, 16, True)
    on_opaque = Bitmap(16, 16, False, 0x204060)
    copy_pixels(on_opaque, src, script_rect(-5, 0, 10, 10), 0, 0)
    copied = Bitmap(16, 16, True, 0x80808080)
    copy_pixels(copied, src, script_rect(2, 3, 9, 7), 5, 6)
    merged = Bitmap(16, 16, True, 0x80808080)
    copy_pixels(merged, src, script_rect(0, 0, 16, 16), -3, 2, True)
    with_alpha = Bitmap(16, 16, True, 0x80808080)
    alphas = pattern(16, 16, True)
    scroll(alphas, 1, 1)
    copy_pixels_alpha(with_alpha, src, script_rect(1, 1, 12, 12), 2, 0, alphas, 3, 2, False)
    with_alpha_merged = Bitmap(16, 16, False, 0x808080)
    copy_pixels_alpha(with_alpha_merged, src, script_rect(0, 0, 12, 12), 2, 2, alphas, 0, 0, True)
    out('copyPixels: ' + ' '.join(total(b) for b in (on_opaque, copied, merged, with_alpha, with_alpha_merged)))

    ct = pattern(16, 16, True)
    color_transform(ct, script_rect(2, 2, 10, 10), script_ct(0.5, 1.2, 1, 0.8, 10, -20, 5, 0))
    ct_negative = pattern(16, 16, True)
    color_transform(ct_negative, script_rect(5, 5, -5, -5), script_ct(0, 0, 0, 1, 255, 0, 0, 0))
    ct_opaque = pattern(16, 16, False)
    color_transform(ct_opaque, ct_opaque.rect(), script_ct(1, 0.25, 2, 1, -30, 0, 0, 100))
    out('colorTransform: %s %s %s' % (total(ct), total(ct_negative), total(ct_opaque)))

    th = Bitmap(16, 16, True, 0)
    n1 = threshold(th, src, src.rect(), 0, 0, '<=', 0x80808080, 0xFF00FF00, 0xFFFFFFFF, True)
    th2 = Bitmap(16, 16, False, 0x112233)
    n2 = threshold(th2, src, script_rect(2, 2, 8, 8), 4, 4, '==', 0, 0x80FF0000, 0x0000FF00, False)
    n3 = threshold(th2, src, src.rect(), 0, 0, '!=', 0x40000000, 0xFF0000FF, 0xF0000000, False)
    out('threshold: %d %s %d %d %s' % (n1, total(th), n2, n3, total(th2)))

    pm = pattern(16, 16, True)
    reds = [(i * 20) << 16 if i < 10 else 0 for i in range(256)]
    greens = [((255 - i) << 8) | 0x01000000 for i in range(256)]
    blues = list(range(256))
    alphas_t = [i << 24 for i in range(256)]
    palette_map(pm, src, script_rect(0, 0, 12, 12), 2, 2, (reds, greens, blues, alphas_t))
    out('paletteMap: ' + total(pm))

    mg = pattern(16, 16, True)
    scroll(mg, 3, 5)
    merge(mg, src, script_rect(1, 1, 14, 14), 0, 1, (128, 64, 300, 32))
    mg_opaque = Bitmap(16, 16, False, 0x804020)
    merge(mg_opaque, src, src.rect(), 0, 0, (256, 0, 100, 200))
    out('merge: %s %s' % (total(mg), total(mg_opaque)))

    cc = pattern(16, 16, True)
    copy_channel(cc, src, script_rect(0, 0, 16, 16), 1, 0, 1, 8)
    copy_channel(cc, src, script_rect(3, 3, 8, 8), 0, 0, 4, 2)
    copy_channel(cc, src, script_rect(0, 0, 5, 5), 10, 10, 3, 1)
    cc_opaque = pattern(16, 16, False)
    copy_channel(cc_opaque, src, src.rect(), 0, 0, 8, 8)
    out('copyChannel: %s %s' % (total(cc), total(cc_opaque)))

    noises = []
    nz = Bitmap(8, 8, True, 0)
    noise(nz, 7)
    noises.append(total(nz))
    noise(nz, -3, 10, 200, 15, False)
    noises.append(total(nz))
    noise(nz, 5, 0, 255, 7, True)
    noises.append(total(nz))
    noise(nz, 1, 200, 100, 15)
    noises.append(total(nz))
    nz_opaque = Bitmap(8, 8, False, 0)
    noise(nz_opaque, 9, 0, 300, 8)
    noises.append(total(nz_opaque))
    noise(nz_opaque, 0x7FFFFFFF, 3, 250, 6)
    noises.append(total(nz_opaque))
    out('noise: ' + ' '.join(noises))

    sc = pattern(16, 16, True)
    scroll(sc, 3, -2)
    sc2 = pattern(16, 16, True)
    scroll(sc2, -5, 0)
    out('scroll: %s %s' % (total(sc), total(sc2)))

    ff = Bitmap(12, 12, True, 0xFF000000)
    fill_rect(ff, (4, 0, 1, 12), 0xFFFFFFFF)
    fill_rect(ff, (0, 6, 4, 1), 0xFFFFFFFF)
    flood_fill(ff, 1, 1, 0x8000FF00)
    flood_fill(ff, 10, 10, 0xFF0000FF)
    flood_fill(ff, 4, 4, 0xFFFFFFFF)
    out('floodFill: ' + total(ff))

    ht = Bitmap(8, 8, True, 0)
    ht.set_pixel32(0, 0, 0x01FFFFFF)
    ht.set_pixel32(5, 5, 0x80000000)
    other = Bitmap(4, 4, True, 0x90000000)
    flags = [hit_point(ht, (10, 10), 0, (10, 10)), hit_point(ht, (10, 10), 0, (11, 10)),
             hit_point(ht, (0, 0), 0x81, (5, 5)), hit_rect(ht, (0, 0), 0x80, (4, 4, 2, 2)),
             hit_rect(ht, (0, 0), 0x80, (6, 6, -2, -2)), hit_rect(ht, (0, 0), 0x81, (0, 0, 8, 8)),
             hit_bitmap(ht, (0, 0), 0x80, other, (4, 4), 1), hit_bitmap(ht, (0, 0), 0x80, other, (6, 6), 0x91),
             hit_bitmap(ht, (0, 0), 0x80, other, (6, 6), 1)]
    out('hitTest: ' + ' '.join('true' if v else 'false' for v in flags))

    bounds = pattern(16, 16, True)
    r = color_bounds(bounds, 0xFF000000, 0, False)
    out('colorBounds: %d %d %d %d' % r)

    pd = pattern(10, 10, True)
    seed = pixel_dissolve(pd, src, script_rect(0, 0, 10, 10), 0, 0, 3, 40)
    out('pixelDissolve: %d %s' % (seed, total(pd)))
    print('\n'.join(lines))


if __name__ == '__main__':
    main()
