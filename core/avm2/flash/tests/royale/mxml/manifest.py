#!/usr/bin/env python3
"""manifest.py SOURCE_DIR MANIFEST OUT: the component manifest less the
components whose sources were left out of SOURCE_DIR."""
import os
import re
import sys

src, manifest, out = sys.argv[1:4]


def kept(line):
    m = re.search(r'class="([^"]+)"', line)
    if not m:
        return True
    base = os.path.join(src, m.group(1).replace(".", "/"))
    return os.path.exists(base + ".as") or os.path.exists(base + ".mxml")


with open(manifest) as f:
    lines = [line for line in f if kept(line)]
with open(out, "w") as f:
    f.writelines(lines)
