#!/usr/bin/env bash
# Writes demo/demo.swf again with the SWF-building test library.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
cmake --preset default >/dev/null
cmake --build --preset default --target pennon_make_demo -j 3
build/default/demo/pennon_make_demo demo/demo.swf
echo "wrote demo/demo.swf ($(stat -c %s demo/demo.swf) bytes)"
