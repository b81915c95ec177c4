#!/usr/bin/env python3
"""Writes a test ZIP: make_zip.py OUT SPEC...

SPEC is NAME=TEXT (an entry holding TEXT), NAME@zeros:N (N bytes of zeros,
deflated, so small on disk) or NAME@lie:N (N zeros whose headers claim one
byte, as a zip bomb that lies about its size would).
"""
import struct
import sys
import zipfile

out = sys.argv[1]
lies = []
with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as z:
    for spec in sys.argv[2:]:
        if "@" in spec:
            name, what = spec.split("@", 1)
            kind, count = what.split(":")
            count = int(count)
            chunk = bytes(1 << 20)
            with z.open(name, "w", force_zip64=count >= 0xFFFFFFFF) as f:
                left = count
                while left:
                    n = min(left, len(chunk))
                    f.write(chunk[:n])
                    left -= n
            if kind == "lie":
                lies.append(name.encode())
        else:
            name, text = spec.split("=", 1)
            z.writestr(name, text)

if lies:
    data = bytearray(open(out, "rb").read())
    for name in lies:
        # Local header: size at 22; central header: size at 24.
        for sig, size_at, name_len_at, head in ((b"PK\x03\x04", 22, 26, 30), (b"PK\x01\x02", 24, 28, 46)):
            pos = 0
            while (pos := data.find(sig, pos)) >= 0:
                n = struct.unpack_from("<H", data, pos + name_len_at)[0]
                if bytes(data[pos + head:pos + head + n]) == name:
                    struct.pack_into("<I", data, pos + size_at, 1)
                pos += 4
    open(out, "wb").write(bytes(data))
