#!/usr/bin/env bash
# The comparator sort of programs/SortMixed.hx through the whole player (the
# headless harness plays the movie; the movie times its sort) beside the same
# source under node --jitless, in the same run: best of ROUNDS (default 5)
# each, then the ratio. Usage: sort_through_player.sh BUILD_DIR [ROUNDS]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:?usage: sort_through_player.sh BUILD_DIR [ROUNDS]}
rounds=${2:-5}
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
haxe -cp "$here/programs" -main SortMixed -js "$work/SortMixed.js"
haxe -cp "$here/programs" -main SortMixed -swf-version 10 -D dontWaitStage -D no-swf-compress -swf "$work/SortMixed.swf"
best() { sort -g | head -n 1; }
for _ in $(seq "$rounds"); do
  "$build/core/loading/pennon_harness" --trace "$work/SortMixed.swf" 1 | awk '$1 == "sort_mixed" {print $2, $3}' >>"$work/pennon"
  node --jitless "$work/SortMixed.js" | awk '$1 == "sort_mixed" {print $2, $3}' >>"$work/node"
done
p_sum=$(cut -d' ' -f1 "$work/pennon" | sort -u); n_sum=$(cut -d' ' -f1 "$work/node" | sort -u)
[ "$p_sum" = "$n_sum" ] || { echo "checksums differ: pennon $p_sum, node $n_sum"; exit 1; }
p=$(cut -d' ' -f2 "$work/pennon" | best); n=$(cut -d' ' -f2 "$work/node" | best)
echo "sort_mixed: pennon ${p}s, node --jitless ${n}s, ratio $(awk -v p="$p" -v n="$n" 'BEGIN {printf "%.2f", p / n}')x"
