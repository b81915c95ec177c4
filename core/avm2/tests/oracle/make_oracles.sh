#!/bin/sh
# Makes the class-loading oracles into DIR: two haxe programs and, for the
# builtin library and each program, every class's slot and dispatch-id counts
# from the independent trait model (trait_model.py).
#   make_oracles.sh DIR
set -eu
here="$(cd "$(dirname "$0")" && pwd)"
out="$1"
mkdir -p "$out"
for tool in haxe python3; do
    command -v "$tool" >/dev/null || { echo "make_oracles: $tool is missing" >&2; exit 1; }
done
abc="$here/../../builtin.abc"
cd "$here/haxe"
haxe -swf "$out/small.swf" -main Small -swf-version 11 -D native-trace
haxe -swf "$out/large.swf" -main Large -swf-version 11 -dce no -D native-trace
python3 "$here/trait_model.py" "$abc" >"$out/builtin.counts"
python3 "$here/trait_model.py" "$abc" "$out/small.swf" | grep '^small\.swf' >"$out/small.counts"
python3 "$here/trait_model.py" "$abc" "$out/large.swf" | grep '^large\.swf' >"$out/large.counts"
if grep -h ' error ' "$out"/*.counts; then
    echo "make_oracles: the model refuses a class" >&2
    exit 1
fi
