#!/usr/bin/env python3
"""Rebuilds a haxe-compiled movie as a ten-frame movie of a chosen SWF
version with two scenes and four frame labels: "Intro" (frames 1-4, labels
"start" 1 and "loop" 3) and "Main" (frames 5-10, labels "main" 5 and "end"
9). The program's DoABC and SymbolClass tags go on frame 1.

    scened.py IN.swf OUT.swf VERSION"""
import struct
import sys


def u30(v):
    out = bytearray()
    while True:
        b = v & 0x7F
        v >>= 7
        out.append(b | (0x80 if v else 0))
        if not v:
            return bytes(out)


def tag(code, body):
    if len(body) < 0x3F:
        return struct.pack("<H", (code << 6) | len(body)) + body
    return struct.pack("<HI", (code << 6) | 0x3F, len(body)) + body


def main():
    src, dst, version = sys.argv[1], sys.argv[2], int(sys.argv[3])
    data = open(src, "rb").read()
    if data[:3] != b"FWS":
        raise SystemExit("expected an uncompressed movie")
    body = data[8:]
    nbits = body[0] >> 3
    rect_len = (5 + 4 * nbits + 7) // 8
    head = body[:rect_len + 2]  # stage rectangle and frame rate
    pos = rect_len + 4
    kept = []
    while pos + 2 <= len(body):
        code_len = struct.unpack_from("<H", body, pos)[0]
        pos += 2
        code, length = code_len >> 6, code_len & 0x3F
        if length == 0x3F:
            length = struct.unpack_from("<I", body, pos)[0]
            pos += 4
        if code in (72, 82, 76):
            kept.append(tag(code, body[pos:pos + length]))
        pos += length
        if code == 0:
            break
    scenes = u30(2) + u30(0) + b"Intro\0" + u30(4) + b"Main\0"
    labels = u30(4)
    for frame, name in ((0, b"start"), (2, b"loop"), (4, b"main"), (8, b"end")):
        labels += u30(frame) + name + b"\0"
    tags = tag(69, struct.pack("<I", 0x08)) + tag(86, scenes + labels) + b"".join(kept)
    tags += tag(1, b"") * 10 + tag(0, b"")
    out = head + struct.pack("<H", 10) + tags
    open(dst, "wb").write(b"FWS" + bytes([version]) + struct.pack("<I", 8 + len(out)) + out)


if __name__ == "__main__":
    main()
