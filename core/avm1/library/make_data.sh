#!/bin/sh
# Re-assembles the library movie and rewrites its constant data.
#   core/avm1/library/make_data.sh [BUILD_DIR]   (default build/default)
set -e
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../../../build/default}
out=$(mktemp)
"$build/testlib/avm1asm/pennon_avm1asm" "$here/playerglobal.asm" "$out"
python3 "$here/make_data.py" "$out" "$here/../library_movie_data.cpp"
rm -f "$out"
