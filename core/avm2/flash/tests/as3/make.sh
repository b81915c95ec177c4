#!/bin/sh
# Compiles the AS3 test programs into OUTPUT_DIR (P.swf) with the Apache
# Royale compiler, against the builtin library's own sources: its classes are
# named as externs, so each movie holds only its program, as a movie compiled
# against the player's API does.
set -eu
out=${1:?usage: make.sh OUTPUT_DIR}
here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../../../../.." && pwd)
lib="$repo/as3lib"
npm_dir="${PENNON_NPM_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/pennon/npm}"
jars="$npm_dir/node_modules/@apache-royale/royale-js/royale-asjs/lib"
[ -f "$jars/mxmlc.jar" ] || { echo "no compiler at $jars (run scripts/install-deps.sh)" >&2; exit 1; }
mkdir -p "$out"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/compiler"
cp -r "$jars"/. "$scratch/compiler/"
echo '<royale-config></royale-config>' >"$scratch/empty-config.xml"
externs=$(grep -v '^\s*#' "$lib/link-order.txt" | awk 'NF {print $1}')
for src in "$here"/*.as; do
    prog=$(basename "$src" .as)
    # shellcheck disable=SC2086
    (cd "$scratch" && java -Duser.language=en -Duser.country=US -jar compiler/mxmlc.jar \
        -load-config="$scratch/empty-config.xml" -compiler.compress=false \
        -compiler.source-path="$lib" -compiler.source-path="$here" \
        -externs $externs -output "$out/$prog.swf" "$src" >"$scratch/$prog.log" 2>&1) ||
        { cat "$scratch/$prog.log" >&2; exit 1; }
done
