#!/bin/sh
# Writes the AVM1 drawing scenes (programs and cairo pictures) into OUTPUT_DIR.
set -eu
out=${1:?usage: make.sh OUTPUT_DIR}
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$out"
/usr/bin/python3 "$here/drawing_scenes.py" "$out"
