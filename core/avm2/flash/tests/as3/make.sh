#!/bin/sh
# Compiles the AS3 test programs (the .as files here; embeds/ holds classes
# bound to assets) into OUTPUT_DIR (P.swf) with the Apache Royale compiler,
# against the builtin library's own sources: its classes are named as
# externs, so each movie holds only its program, as a movie compiled against
# the player's API does. The embedded assets are made here: bytes, an MP3 by
# ffmpeg, a PNG by Python's zlib and a font movie of a system font by
# pennon_font_swf (the compiler embeds fonts only from movies).
set -eu
out=${1:?usage: make.sh OUTPUT_DIR FONT_SWF_TOOL}
font_tool=${2:?usage: make.sh OUTPUT_DIR FONT_SWF_TOOL}
here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../../../../.." && pwd)
lib="$repo/as3lib"
npm_dir="${PENNON_NPM_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/pennon/npm}"
jars="$npm_dir/node_modules/@apache-royale/royale-js/royale-asjs/lib"
[ -f "$jars/mxmlc.jar" ] || { echo "no compiler at $jars (run scripts/install-deps.sh)" >&2; exit 1; }
mkdir -p "$out"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/compiler" "$scratch/src"
cp -r "$jars"/. "$scratch/compiler/"
cp -r "$here"/*.as "$here/embeds" "$scratch/src/"
echo '<royale-config></royale-config>' >"$scratch/empty-config.xml"

assets="$scratch/src/embeds"
printf 'PENNON\000\001\002\377' >"$assets/blob.bin"
ffmpeg -loglevel error -y -f lavfi -i sine=frequency=440:duration=0.5:sample_rate=44100 -c:a libmp3lame -b:a 64k \
    "$assets/tone.mp3"
python3 - "$assets/dot.png" <<'PY'
import struct, sys, zlib
def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
# 3 x 2 RGBA: red, green, blue over three greys.
rows = [bytes([255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255]), bytes([64] * 12)]
raw = b"".join(b"\0" + r for r in rows)
png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 3, 2, 8, 6, 0, 0, 0))
png += chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b"")
open(sys.argv[1], "wb").write(png)
PY
font=$(fc-match -f '%{file}' 'DejaVu Sans')
"$font_tool" "$font" 0 "Embedded Face" EmbeddedFace "$assets/face.swf" "Hello"

# Each compile is short: the JIT's optimising tier and the parallel collector's
# threads cost more CPU than they save (the output is the same).
java_opts="-XX:TieredStopAtLevel=1 -XX:+UseSerialGC -Duser.language=en -Duser.country=US"
externs=$(grep -v '^\s*#' "$lib/link-order.txt" | awk 'NF {print $1}')
# The compiles run in order in one JVM (as3lib/tools/RoyaleBatch.java): each
# line the tool, its log, its arguments, separated by tabs.
list="$scratch/compiles.txt"
for src in "$scratch"/src/*.as; do
    prog=$(basename "$src" .as)
    # shellcheck disable=SC2086
    { printf 'mxmlc\t%s' "$scratch/$prog.log"
      printf '\t%s' -load-config="$scratch/empty-config.xml" -compiler.compress=false \
          -compiler.source-path="$lib" -compiler.source-path="$scratch/src" \
          -externs $externs -output "$out/$prog.swf" "$src"
      printf '\n'; } >>"$list"
done
(cd "$scratch" && java $java_opts -cp compiler/mxmlc.jar:compiler/compc.jar "$repo/as3lib/tools/RoyaleBatch.java" "$list")
