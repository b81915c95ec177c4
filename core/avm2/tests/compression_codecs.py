#!/usr/bin/env python3
"""Python's zlib and lzma as the oracle of ByteArray compression.

    compression_codecs.py make DIR    inputs and Python's streams of them
    compression_codecs.py check DIR   Python decodes the player's streams

make writes DIR/manifest (one line per buffer: index, kind, size) and per
buffer i: in_i (the bytes), pz_i (zlib, wbits 15, level i mod 10), pd_i (raw
deflate, wbits -15, level 7i mod 10) and, where the buffer takes LZMA, px_i
(FORMAT_ALONE at preset i mod 10: unknown size and an end marker; for odd i
the header then stores the size). 500 buffers: empty, random, text,
repeating, zeros, a few of 16 MB (those at level and preset 1: the small
ones take every level).

check reads oz_i, od_i and ox_i (the player's zlib, deflate and lzma
streams), decodes them with wbits 15, -15 and FORMAT_ALONE and prints
"ok N" when all N equal their inputs, else one line per mismatch.
"""
import lzma
import os
import random
import struct
import sys
import zlib

BIG = 16 * 1024 * 1024
WORDS = "the quick brown fox jumps over lazy dog ByteArray compress uncompress zlib deflate lzma".split()


def text(rng, n):
    # The words rng.choice(WORDS) picks, drawn as it draws them (the top bits
    # of one 32-bit output, drawn again while not below len(WORDS)) but many
    # outputs at a time: 16 MB of text word by word takes seconds.
    count = len(WORDS)
    shift = 8 - count.bit_length()
    top = bytes(b >> shift for b in range(256))
    rejected = bytes(b for b in range(256) if b >> shift >= count)
    longest = max(len(w) for w in WORDS) + 1
    picks = bytearray()
    size = 0
    while size < n:
        # At least this many more outputs are needed, so none is drawn past the last word.
        m = max(1, (n - size) // longest)
        block = rng.getrandbits(32 * m).to_bytes(4 * m, "little")[3::4].translate(top, rejected)
        picks += block
        size += sum(block.count(r) * (len(w) + 1) for r, w in enumerate(WORDS))
    return b" ".join(map([w.encode() for w in WORDS].__getitem__, picks))[:n]


def buffer(rng, i):
    if i == 0:
        return "empty", b""
    if i >= 497:
        kind = ["text", "random", "zeros"][i - 497]
        n = BIG
    else:
        kind = ["random", "text", "repeat", "zeros"][i % 4]
        n = rng.choice([1, 2, 3, 15, 100, 1000, 4096, 65535, 65536, 300000, int(2 ** rng.uniform(0, 20))])
    if kind == "random":
        return kind, rng.randbytes(n)
    if kind == "text":
        return kind, text(rng, n)
    if kind == "repeat":
        unit = rng.randbytes(rng.randint(1, 40))
        return kind, (unit * (n // len(unit) + 1))[:n]
    return kind, bytes(n)


def takes_lzma(i, kind):
    # 16 MB of text or random data take many seconds in LZMA on both sides.
    return i < 497 or kind == "zeros"


def deflate_raw(data, level):
    c = zlib.compressobj(level, zlib.DEFLATED, -15)
    return c.compress(data) + c.flush()


def make(d):
    rng = random.Random(68)
    os.makedirs(d, exist_ok=True)
    with open(os.path.join(d, "manifest"), "w") as manifest:
        for i in range(500):
            kind, data = buffer(rng, i)
            manifest.write(f"{i} {kind} {len(data)}\n")
            with open(os.path.join(d, f"in_{i}"), "wb") as f:
                f.write(data)
            # 16 MB of text at level 9 took seconds.
            big = i >= 497
            with open(os.path.join(d, f"pz_{i}"), "wb") as f:
                f.write(zlib.compress(data, 1 if big else i % 10))
            with open(os.path.join(d, f"pd_{i}"), "wb") as f:
                f.write(deflate_raw(data, 1 if big else (7 * i) % 10))
            if takes_lzma(i, kind):
                x = lzma.compress(data, format=lzma.FORMAT_ALONE, preset=1 if big else i % 10)
                if i % 2 == 1:
                    x = x[:5] + struct.pack("<Q", len(data)) + x[13:]
                with open(os.path.join(d, f"px_{i}"), "wb") as f:
                    f.write(x)


def check(d):
    bad = []
    count = 0
    with open(os.path.join(d, "manifest")) as manifest:
        for line in manifest:
            i, kind, _ = line.split()
            with open(os.path.join(d, f"in_{i}"), "rb") as f:
                data = f.read()
            decoders = [
                ("oz", lambda b: zlib.decompress(b, 15)),
                ("od", lambda b: zlib.decompress(b, -15)),
                ("ox", lambda b: lzma.decompress(b, format=lzma.FORMAT_ALONE)),
            ]
            for prefix, decode in decoders:
                path = os.path.join(d, f"{prefix}_{i}")
                if not os.path.exists(path):
                    continue
                with open(path, "rb") as f:
                    stream = f.read()
                count += 1
                try:
                    if decode(stream) != data:
                        bad.append(f"{prefix}_{i}: differs")
                except Exception as e:  # noqa: BLE001 - any codec failure is a mismatch
                    bad.append(f"{prefix}_{i}: {e}")
    for b in bad:
        print(b)
    if not bad:
        print(f"ok {count}")


if __name__ == "__main__":
    {"make": make, "check": check}[sys.argv[1]](sys.argv[2])
