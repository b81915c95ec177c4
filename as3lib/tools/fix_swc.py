#!/usr/bin/env python3
"""Mends the library's SWC in place so that movies compiled against it bind
as against the player's API: the compiler writes the return type of a native
method in the public namespace when its class is of another package (and a
Vector of T as the name "<T>" in a package "Vector"), so a movie would see
`loaderInfo` as an unknown type and a getter like `stage` as not matching an
interface's `get stage():Stage`. Each definition's ABC gets the return types
pointed at the library's classes, and the catalog the digest of the mended
library.

    fix_swc.py LIBRARY.swc
"""
import hashlib
import os
import re
import shutil
import sys
import tempfile
import zipfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import abcfile  # noqa: E402


def main():
    path = sys.argv[1]
    with zipfile.ZipFile(path) as swc:
        entries = [(info, swc.read(info.filename)) for info in swc.infolist()]
    library = dict((info.filename, data) for info, data in entries)["library.swf"]
    classes = abcfile.library_classes(abcfile.Abc(b) for b in abcfile.abc_blocks(library))
    mended = abcfile.map_abc_blocks(library, lambda abc: abcfile.fix_native_return_types(abc, classes))
    digest = hashlib.sha256(mended).hexdigest()
    fd, scratch = tempfile.mkstemp(dir=os.path.dirname(os.path.abspath(path)), suffix=".swc")
    os.close(fd)
    with zipfile.ZipFile(scratch, "w", zipfile.ZIP_DEFLATED) as out:
        for info, data in entries:
            if info.filename == "library.swf":
                data = mended
            elif info.filename == "catalog.xml":
                # The library's one digest.
                data = re.sub(rb'(<digest type="SHA-256" signed="false" value=")[0-9a-f]+(")',
                              lambda m: m.group(1) + digest.encode() + m.group(2), data)
            out.writestr(info, data)
    shutil.move(scratch, path)


if __name__ == "__main__":
    main()
