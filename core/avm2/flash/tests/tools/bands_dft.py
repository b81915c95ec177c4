#!/usr/bin/env python3
"""computeSpectrum's FFT mode worked out with a plain DFT, for the tests.

Reads 1024 lines "left right" (the mixer's recent frames, oldest first) and
prints, for the left channel, the index among the 256 values written with
the default stretch (bins 0, 2, 4, ... 510) of the largest value, and that
value: max(ln |Re X[k]|, 0) / 4, X the DFT of the first 512 frames padded
with zeros to 2048 points.
"""
import math
import sys


def main():
    frames = [tuple(float(v) for v in line.split()) for line in open(sys.argv[1]) if line.strip()]
    left = [f[0] for f in frames[:512]]
    best, best_value = 0, -1.0
    for i in range(256):
        k = 2 * i
        re = sum(x * math.cos(2 * math.pi * k * n / 2048) for n, x in enumerate(left))
        value = max(math.log(abs(re)), 0.0) / 4 if re != 0 else 0.0
        if value > best_value:
            best, best_value = i, value
    print(best, best_value)


if __name__ == "__main__":
    main()
