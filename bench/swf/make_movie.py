#!/usr/bin/env python3
"""Writes a large zlib-compressed SWF movie for the container benchmark: many
shapes with gradients and curves, lossless bitmaps, JPEG bitmaps and sprites
placing them over many frames. Usage: make_movie.py OUT.swf [MEGABYTES]"""
import random
import struct
import sys
import zlib


class Bits:
    def __init__(self):
        self.out = bytearray()
        self.acc = 0
        self.n = 0

    def u(self, width, value):
        # The field at once, then its whole bytes (bit by bit took seconds).
        self.acc = (self.acc << width) | (value & ((1 << width) - 1))
        self.n += width
        while self.n >= 8:
            self.n -= 8
            self.out.append(self.acc >> self.n)
            self.acc &= (1 << self.n) - 1

    def s(self, width, value):
        self.u(width, value & ((1 << width) - 1))

    def flush(self):
        if self.n:
            self.out.append(self.acc << (8 - self.n))
            self.acc = 0
            self.n = 0
        return bytes(self.out)


def sbits(v):
    return 0 if v == 0 else (abs(v) if v > 0 else abs(v) - 1).bit_length() + 1


def rect(x0, x1, y0, y1):
    n = max(sbits(x0), sbits(x1), sbits(y0), sbits(y1))
    b = Bits()
    b.u(5, n)
    for v in (x0, x1, y0, y1):
        b.s(n, v)
    return b.flush()


def matrix(sx=1.0, sy=1.0, tx=0, ty=0):
    b = Bits()
    a, d = int(sx * 65536), int(sy * 65536)
    has_scale = a != 65536 or d != 65536
    b.u(1, has_scale)
    if has_scale:
        n = max(sbits(a), sbits(d))
        b.u(5, n)
        b.s(n, a)
        b.s(n, d)
    b.u(1, 0)
    n = max(sbits(tx), sbits(ty))
    b.u(5, n)
    b.s(n, tx)
    b.s(n, ty)
    return b.flush()


def tag(code, body):
    if len(body) < 63:
        return struct.pack('<H', (code << 6) | len(body)) + body
    return struct.pack('<HI', (code << 6) | 0x3F, len(body)) + body


def shape(rng, cid):
    fills = bytearray([3])
    fills += b'\x00' + bytes(rng.randrange(256) for _ in range(4))
    fills += b'\x10' + matrix(0.05, 0.05, 100, 100) + bytes([2])
    fills += bytes([0]) + bytes(rng.randrange(256) for _ in range(4))
    fills += bytes([255]) + bytes(rng.randrange(256) for _ in range(4))
    fills += b'\x41' + struct.pack('<H', 1) + matrix(20, 20)
    lines = bytes([1]) + struct.pack('<H', 40) + bytes(rng.randrange(256) for _ in range(4))
    b = Bits()
    b.out += struct.pack('<H', cid) + rect(-2000, 2000, -2000, 2000) + fills + lines + bytes([0x21])
    for _ in range(rng.randrange(20, 60)):
        b.u(1, 0)
        b.u(5, 0x0B)  # line style, fill0, move
        x, y = rng.randrange(-1500, 1500), rng.randrange(-1500, 1500)
        b.u(5, 13)
        b.s(13, x)
        b.s(13, y)
        b.u(2, rng.randrange(1, 4))
        b.u(1, 1)
        for _ in range(rng.randrange(4, 12)):
            if rng.random() < 0.5:
                b.u(2, 0b11)
                b.u(4, 10)
                b.u(1, 1)
                b.s(12, rng.randrange(-800, 800))
                b.s(12, rng.randrange(-800, 800))
            else:
                b.u(2, 0b10)
                b.u(4, 10)
                for _ in range(4):
                    b.s(12, rng.randrange(-800, 800))
    b.u(6, 0)
    return tag(32, b.flush())


def lossless(rng, cid, w, h):
    # Smooth pixels with some noise: compresses like a real picture.
    rows = bytearray()
    for y in range(h):
        for x in range(w):
            rows += bytes((255, (x * 3 + rng.randrange(8)) & 255, (y * 5) & 255, (x ^ y) & 255))
    return tag(36, struct.pack('<HBHH', cid, 5, w, h) + zlib.compress(bytes(rows), 6))


def jpeg_like(rng, cid, size):
    # A JPEG-shaped blob; the benchmark never decodes pixels.
    body = b'\xff\xd8\xff\xe0' + bytes(rng.randrange(256) for _ in range(size)) + b'\xff\xd9'
    return tag(21, struct.pack('<H', cid) + body)


def place2(depth, cid, tx, ty, move=False):
    flags = 0x04 | (0x02 if cid else 0) | (0x01 if move else 0)
    body = struct.pack('<BH', flags, depth)
    if cid:
        body += struct.pack('<H', cid)
    return tag(26, body + matrix(1.0, 1.0, tx, ty))


def sprite(rng, cid, children, first_frame=None):
    inner = bytearray()
    for frame in range(10):
        for depth, child in enumerate(children, 1):
            tx, ty = rng.randrange(-3000, 3000), rng.randrange(-3000, 3000)
            if frame == 0 and first_frame is not None:
                first_frame.append((tx, ty))
            inner += place2(depth, child if frame == 0 else 0, tx, ty, move=frame > 0)
        inner += tag(1, b'')
    inner += tag(0, b'')
    return tag(39, struct.pack('<HH', cid, 10) + inner)


def main():
    out = sys.argv[1]
    megabytes = float(sys.argv[2]) if len(sys.argv) > 2 else 50
    target = int(megabytes * 1024 * 1024)
    rng = random.Random(20261216)
    body = bytearray(rect(0, 800 * 20, 0, 600 * 20) + struct.pack('<HH', 30 << 8, 0))
    body += tag(69, struct.pack('<I', 0)) + tag(9, b'\x20\x40\x60')
    cid = 1
    frames = 0
    jpeg_blob = jpeg_like(rng, 0, 4096)[8:]  # reused noise keeps generation fast
    pixel_sets = [lossless(rng, 0, 64, 64)[8:] for _ in range(8)]
    while len(body) < target:
        ids = []
        for _ in range(20):
            cid += 1
            body += shape(rng, cid)
            ids.append(cid)
        cid += 1
        pixels = pixel_sets[cid % len(pixel_sets)]
        body += tag(36, struct.pack('<H', cid) + pixels)
        cid += 1
        body += tag(21, struct.pack('<H', cid) + jpeg_blob[:-2] + bytes([rng.randrange(256)]) + b'\xff\xd9')
        cid += 1
        children = [] if frames == 0 else None
        body += sprite(rng, cid, ids[:5], children)
        tx, ty = rng.randrange(0, 16000), rng.randrange(0, 12000)
        body += place2(1, cid, tx, ty, move=frames > 0)
        if frames == 0:
            first = (tx, ty, children)
        body += tag(1, b'')
        frames += 1
    body += tag(0, b'')
    struct.pack_into('<H', body, len(rect(0, 800 * 20, 0, 600 * 20)) + 2, min(frames, 65535))
    # Where the first frame put things, for the tests' exact bounds and picks:
    # the root's sprite position, then each child shape's position in it
    # (every shape's bounds are -2000..2000 around its origin).
    with open(out + '.layout', 'w') as f:
        f.write('sprite %d %d\n' % first[:2])
        for cx, cy in first[2]:
            f.write('shape %d %d\n' % (cx, cy))
    with open(out, 'wb') as f:
        f.write(b'CWS' + bytes([10]) + struct.pack('<I', len(body) + 8) + zlib.compress(bytes(body), 6))


if __name__ == '__main__':
    main()
