#!/bin/sh
# Copies the library's sources to DEST as the AS3 compiler reads them: the
# few files kept under names of their own (as3lib/renamed.txt) take their
# classes' names there.
set -eu
dest=${1:?usage: source_tree.sh DEST}
src=$(cd "$(dirname "$0")/.." && pwd)
mkdir -p "$dest"
cp -r "$src"/. "$dest"/
grep -v '^[[:space:]]*#' "$src/renamed.txt" | awk 'NF' | while read -r kept named; do
    mv "$dest/$kept" "$dest/$named"
done
