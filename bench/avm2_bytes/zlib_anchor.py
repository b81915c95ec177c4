#!/usr/bin/env python3
"""Python's zlib over the bytes of FILE: best of ROUNDS for compress at level
9 (wbits 15) and decompress; prints "compress SECONDS" and "uncompress
SECONDS"."""
import sys
import time
import zlib

data = open(sys.argv[1], "rb").read()
rounds = int(sys.argv[2])
best_c = best_u = 1e9
for _ in range(rounds):
    t = time.perf_counter()
    packed = zlib.compress(data, 9)
    best_c = min(best_c, time.perf_counter() - t)
    t = time.perf_counter()
    back = zlib.decompress(packed)
    best_u = min(best_u, time.perf_counter() - t)
    assert back == data
print(f"compress {best_c}")
print(f"uncompress {best_u}")
