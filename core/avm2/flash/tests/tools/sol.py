#!/usr/bin/env python3
"""A reader of local shared-object files (".sol"), written from the format so
that the player's files are read back by code that shares nothing with it.

  python3 sol.py FILE   prints {"name": ..., "version": 0|3, "data": {...}} as JSON

Header: 0x00 0xBF, a big-endian u32 length of the rest, "TCSO", the bytes
00 04 00 00 00 00, the name (u16 length, UTF-8), the AMF version as a u32.
Body: pairs of a name and a value, each followed by one zero byte; names are
u16-prefixed in AMF0 files and AMF3 strings in AMF3 files.
"""
import json
import struct
import sys


class Reader:
    def __init__(self, data):
        self.d = data
        self.i = 0
        self.strings, self.objects, self.traits = [], [], []

    def take(self, n):
        if self.i + n > len(self.d):
            raise ValueError("truncated at %d" % self.i)
        b = self.d[self.i:self.i + n]
        self.i += n
        return b

    def u8(self):
        return self.take(1)[0]

    def u16(self):
        return struct.unpack(">H", self.take(2))[0]

    def u32(self):
        return struct.unpack(">I", self.take(4))[0]

    def f64(self):
        return struct.unpack(">d", self.take(8))[0]

    # AMF3
    def u29(self):
        n = 0
        for k in range(4):
            b = self.u8()
            if k == 3:
                return (n << 8) | b
            n = (n << 7) | (b & 0x7F)
            if not b & 0x80:
                return n
        return n

    def string3(self):
        h = self.u29()
        if not h & 1:
            return self.strings[h >> 1]
        s = self.take(h >> 1).decode("utf-8")
        if s:
            self.strings.append(s)
        return s

    def value3(self):
        m = self.u8()
        if m == 0:
            return {"undefined": True}
        if m == 1:
            return None
        if m in (2, 3):
            return m == 3
        if m == 4:
            n = self.u29()
            return n - (1 << 29) if n & (1 << 28) else n
        if m == 5:
            return self.f64()
        if m == 6:
            return self.string3()
        if m == 8:
            h = self.u29()
            if not h & 1:
                return self.objects[h >> 1]
            d = {"date": self.f64()}
            self.objects.append(d)
            return d
        if m == 9:
            h = self.u29()
            if not h & 1:
                return self.objects[h >> 1]
            out = {}
            self.objects.append(out)
            while True:
                k = self.string3()
                if not k:
                    break
                out[k] = self.value3()
            dense = [self.value3() for _ in range(h >> 1)]
            if not out:
                self.objects[-1] = dense
                return dense
            out["dense"] = dense
            return out
        if m == 10:
            h = self.u29()
            if not h & 1:
                return self.objects[h >> 1]
            if not h & 2:
                traits = self.traits[h >> 2]
            else:
                traits = {"name": self.string3(), "dynamic": bool(h & 8), "sealed": []}
                traits["sealed"] = [self.string3() for _ in range(h >> 4)]
                self.traits.append(traits)
            o = {}
            self.objects.append(o)
            for k in traits["sealed"]:
                o[k] = self.value3()
            if traits["dynamic"]:
                while True:
                    k = self.string3()
                    if not k:
                        break
                    o[k] = self.value3()
            return o
        if m == 12:
            h = self.u29()
            if not h & 1:
                return self.objects[h >> 1]
            b = {"bytes": list(self.take(h >> 1))}
            self.objects.append(b)
            return b
        raise ValueError("AMF3 marker %d" % m)

    # AMF0
    def value0(self):
        m = self.u8()
        if m == 0:
            return self.f64()
        if m == 1:
            return self.u8() != 0
        if m == 2:
            return self.take(self.u16()).decode("utf-8")
        if m in (3, 8):
            if m == 8:
                self.u32()
            o = {}
            self.objects.append(o)
            while True:
                k = self.take(self.u16()).decode("utf-8")
                if self.d[self.i] == 9 and not k:
                    self.i += 1
                    return o
                o[k] = self.value0()
        if m == 5:
            return None
        if m == 6:
            return {"undefined": True}
        if m == 7:
            return self.objects[self.u16()]
        if m == 10:
            out = []
            self.objects.append(out)
            for _ in range(self.u32()):
                out.append(self.value0())
            return out
        if m == 17:
            return self.value3()
        raise ValueError("AMF0 marker %d" % m)


def read_sol(data):
    r = Reader(data)
    if r.take(2) != b"\x00\xbf":
        raise ValueError("not a shared-object file")
    length = r.u32()
    if length != len(data) - 6:
        raise ValueError("length %d for %d bytes" % (length, len(data) - 6))
    if r.take(4) != b"TCSO" or r.take(6) != b"\x00\x04\x00\x00\x00\x00":
        raise ValueError("bad signature")
    name = r.take(r.u16()).decode("utf-8")
    version = r.u32()
    body = {}
    while r.i < len(data):
        if version == 3:
            k = r.string3()
            body[k] = r.value3()
        else:
            k = r.take(r.u16()).decode("utf-8")
            body[k] = r.value0()
        if r.u8() != 0:
            raise ValueError("no zero byte after %s" % k)
    return {"name": name, "version": version, "data": body}


if __name__ == "__main__":
    with open(sys.argv[1], "rb") as f:
        print(json.dumps(read_sol(f.read()), sort_keys=True))
