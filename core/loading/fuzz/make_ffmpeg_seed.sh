#!/bin/sh
# Writes the seed "seed_ffmpeg_jpeg_frames" into $1: the tags of a three-frame
# movie from ffmpeg's SWF muxer (a JPEG per frame, the bitmap id freed and
# defined again each frame), behind the target's two choice bytes.
set -eu
out=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
ffmpeg -loglevel error -y -f lavfi -i testsrc=size=16x12:rate=5 -t 0.6 -c:v mjpeg -f swf "$tmp/m.swf"
python3 - "$tmp/m.swf" "$out/seed_ffmpeg_jpeg_frames" <<'PY'
import sys
data = open(sys.argv[1], 'rb').read()
assert data[:3] == b'FWS'
nbits = data[8] >> 3
rect_bytes = (5 + 4 * nbits + 7) // 8
tags = data[8 + rect_bytes + 4:]
# Three frames, AVM1, streaming, and some gotos.
open(sys.argv[2], 'wb').write(bytes([0x03, 0b01110010]) + tags)
PY
