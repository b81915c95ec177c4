#!/bin/sh
# Compiles the AS3 test movies with the Apache Royale compiler into
# OUTPUT_DIR (P.swf each), against the builtin library's own sources made
# into a SWC the movies name but never hold.
set -eu
out=${1:?usage: make.sh OUTPUT_DIR}
here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../../../../.." && pwd)
npm_dir="${PENNON_NPM_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/pennon/npm}"
jars="$npm_dir/node_modules/@apache-royale/royale-js/royale-asjs/lib"
mkdir -p "$out"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# Only the compiler's jars, away from the package's frameworks.
mkdir -p "$scratch/compiler"
cp -r "$jars"/. "$scratch/compiler/"
echo '<royale-config></royale-config>' >"$scratch/empty-config.xml"
sh "$repo/as3lib/tools/source_tree.sh" "$scratch/as3lib"
cd "$scratch"
# Each compile is short: the JIT's optimising tier and the parallel collector's
# threads cost more CPU than they save (the output is the same).
java_opts="-XX:TieredStopAtLevel=1 -XX:+UseSerialGC -Duser.language=en -Duser.country=US"
java $java_opts -jar compiler/compc.jar -load-config="$scratch/empty-config.xml" \
    -compiler.source-path="$scratch/as3lib" -include-sources="$scratch/as3lib" -output="$scratch/as3lib.swc" \
    >"$scratch/compc.log" 2>&1 || { cat "$scratch/compc.log" >&2; exit 1; }
# A subclass of each non-final library class overriding what it may, from the
# declarations the compiler sees.
mkdir -p "$scratch/swc" "$scratch/gen"
(cd "$scratch/swc" && python3 -c "import sys, zipfile; zipfile.ZipFile(sys.argv[1]).extract('library.swf')" "$scratch/as3lib.swc")
python3 "$here/overrides.py" "$scratch/swc/library.swf" "$scratch/gen"
cp "$scratch/gen/BuiltinOverrides.expected" "$out/"
java $java_opts -jar compiler/mxmlc.jar -load-config="$scratch/empty-config.xml" \
    -compiler.external-library-path="$scratch/as3lib.swc" -compiler.compress=false -default-size 200 200 \
    -output="$out/BuiltinOverrides.swf" "$scratch/gen/BuiltinOverrides.as" >"$scratch/overrides.log" 2>&1 ||
    { cat "$scratch/overrides.log" >&2; exit 1; }
for movie in NetStreamOverride UrlStreamRead EventsAndDevices FullScreenChange MorphShapeObjects PublicTypes BuiltinNames \
    LinkedSymbols TypedStores E4xFeeds PackageFunctions; do
    java $java_opts -jar compiler/mxmlc.jar -load-config="$scratch/empty-config.xml" \
        -compiler.external-library-path="$scratch/as3lib.swc" -compiler.compress=false -default-size 200 200 \
        -output="$out/$movie.swf" "$here/$movie.as" >"$scratch/$movie.log" 2>&1 ||
        { cat "$scratch/$movie.log" >&2; exit 1; }
done
# A shell and its level: the level is compiled against the shell's class as
# an external library, so only the shell holds it.
domains="$here/domains"
java $java_opts -jar compiler/compc.jar -load-config="$scratch/empty-config.xml" \
    -compiler.external-library-path="$scratch/as3lib.swc" -compiler.source-path="$domains/shell" \
    -include-classes=ShellShared -output="$scratch/shell-shared.swc" >"$scratch/shared.log" 2>&1 ||
    { cat "$scratch/shared.log" >&2; exit 1; }
java $java_opts -jar compiler/mxmlc.jar -load-config="$scratch/empty-config.xml" \
    -compiler.external-library-path="$scratch/as3lib.swc" -compiler.compress=false -default-size 200 200 \
    -output="$out/DomainsShell.swf" "$domains/shell/DomainsShell.as" >"$scratch/DomainsShell.log" 2>&1 ||
    { cat "$scratch/DomainsShell.log" >&2; exit 1; }
java $java_opts -jar compiler/mxmlc.jar -load-config="$scratch/empty-config.xml" \
    -compiler.external-library-path="$scratch/as3lib.swc" -compiler.external-library-path+="$scratch/shell-shared.swc" \
    -compiler.compress=false -default-size 200 200 -output="$out/DomainsLevel.swf" "$domains/level/DomainsLevel.as" \
    >"$scratch/DomainsLevel.log" 2>&1 || { cat "$scratch/DomainsLevel.log" >&2; exit 1; }
# What UrlStreamRead reads: a magic, a little-endian int and short, 50 bytes.
python3 -c "
import struct, sys
open(sys.argv[1], 'wb').write(b'PNNN' + struct.pack('<iH', -123456, 0xBEEF) + bytes(range(7, 57)))
" "$out/data.bin"
