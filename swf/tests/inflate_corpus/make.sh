#!/bin/sh
# Makes the zlib streams the inflater is checked on, into the directory given:
# PNG files written by ImageMagick (every zlib level with its filters and
# strategies: stored, fixed-code, Huffman-only, run-length and dynamic blocks)
# and by ffmpeg's PNG encoder, and streams from Python's zlib with small
# windows, low memory levels and full flushes (stored syncs mid-stream).
# The tests take the streams out of the PNG files themselves.
set -eu
out="${1:?output directory}"
mkdir -p "$out"
cd "$out"
for tool in convert ffmpeg python3; do
    command -v "$tool" >/dev/null || { echo "make.sh: missing tool: $tool" >&2; exit 1; }
done

# ImageMagick: -quality is the zlib level (tens) and the PNG filter (units);
# the strategy define picks fixed codes (4), run-length (3) or Huffman only (2).
convert -size 160x120 -seed 3 plasma:fractal plasma.ppm
convert -size 160x120 xc: +noise Random -seed 5 noise.ppm
convert -size 160x120 gradient:navy-gold gradient.ppm
for src in plasma noise gradient; do
    for q in 0 15 25 35 45 55 65 75 85 95; do
        convert "$src.ppm" -quality "$q" "im_${src}_q$q.png"
    done
    for s in 1 2 3 4; do
        convert "$src.ppm" -quality 75 -define "png:compression-strategy=$s" "im_${src}_s$s.png"
    done
done
rm -f ./*.ppm

# ffmpeg's own PNG encoder, at each compression level.
for level in 0 1 3 6 9; do
    ffmpeg -loglevel error -y -f lavfi -i "testsrc2=size=192x144" -frames:v 1 -compression_level "$level" \
        "ff_testsrc_l$level.png"
    ffmpeg -loglevel error -y -f lavfi -i "mandelbrot=size=192x144" -frames:v 1 -compression_level "$level" \
        "ff_mandelbrot_l$level.png"
done

# Python's zlib: window sizes 2^9 to 2^15, memory levels, strategies, full
# flushes every few kilobytes, over text and over bytes of few values.
python3 - <<'PY'
import random, zlib
random.seed(11)
text = ' '.join(random.choice(['alpha', 'beta', 'gamma', 'delta', 'pennon', 'inflate', 'x'])
                for _ in range(40000)).encode()
few = bytes(random.choice(b'abcd') for _ in range(150000))
runs = b''.join(bytes([random.randrange(256)]) * random.randrange(1, 300) for _ in range(2000))
for name, data in (('text', text), ('few', few), ('runs', runs)):
    for wbits in (9, 12, 15):
        for mem, strategy in ((1, zlib.Z_DEFAULT_STRATEGY), (9, zlib.Z_FILTERED), (8, zlib.Z_RLE)):
            c = zlib.compressobj(6, zlib.DEFLATED, wbits, mem, strategy)
            open(f'py_{name}_w{wbits}_m{mem}_s{strategy}.zz', 'wb').write(c.compress(data) + c.flush())
    c = zlib.compressobj(9)
    parts = [c.compress(data[i:i + 3000]) + c.flush(zlib.Z_FULL_FLUSH) for i in range(0, len(data), 3000)]
    open(f'py_{name}_flushed.zz', 'wb').write(b''.join(parts) + c.flush())
PY
