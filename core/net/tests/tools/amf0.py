#!/usr/bin/env python3
"""AMF0 values and remoting packets, written from the format: the test side's
own reader and writer, so that the player's packets are read back and its
answers written by code that shares nothing with it.

  python3 amf0.py read PACKET_FILE   prints the packet as JSON
"""
import json
import struct
import sys


class Undefined:
    pass


class Strict(list):
    """A strict array (a plain list is one too); an ECMA array is Ecma."""


class Ecma(dict):
    pass


class Raw(bytes):
    """Bytes written as they are, for values the writer should not build."""


def _u16(n):
    return struct.pack(">H", n)


def _u32(n):
    return struct.pack(">I", n)


def _text(s):
    b = s.encode("utf-8") if isinstance(s, str) else s
    return _u16(len(b)) + b


def write_value(v):
    if isinstance(v, Raw):
        return bytes(v)
    if v is None:
        return b"\x05"
    if isinstance(v, Undefined):
        return b"\x06"
    if isinstance(v, bool):
        return b"\x01" + (b"\x01" if v else b"\x00")
    if isinstance(v, (int, float)):
        return b"\x00" + struct.pack(">d", float(v))
    if isinstance(v, str):
        b = v.encode("utf-8")
        if len(b) > 0xFFFF:
            return b"\x0c" + _u32(len(b)) + b
        return b"\x02" + _u16(len(b)) + b
    if isinstance(v, Ecma):
        out = b"\x08" + _u32(len(v))
        for k, x in v.items():
            out += _text(k) + write_value(x)
        return out + b"\x00\x00\x09"
    if isinstance(v, dict):
        out = b"\x03"
        for k, x in v.items():
            out += _text(k) + write_value(x)
        return out + b"\x00\x00\x09"
    if isinstance(v, list):
        out = b"\x0a" + _u32(len(v))
        for x in v:
            out += write_value(x)
        return out
    raise TypeError(type(v))


def write_packet(messages, headers=(), version=b"\x00\x00"):
    """messages: (target, response, value); headers: (name, must, value)."""
    out = bytes(version) + _u16(len(headers))
    for name, must, value in headers:
        body = write_value(value)
        out += _text(name) + (b"\x01" if must else b"\x00") + _u32(len(body)) + body
    out += _u16(len(messages))
    for target, response, value in messages:
        body = write_value(value)
        out += _text(target) + _text(response) + _u32(len(body)) + body
    return out


class Reader:
    def __init__(self, data):
        self.data = data
        self.pos = 0

    def take(self, n):
        if self.pos + n > len(self.data):
            raise ValueError("data ends at %d, %d more wanted" % (self.pos, n))
        b = self.data[self.pos:self.pos + n]
        self.pos += n
        return b

    def u8(self):
        return self.take(1)[0]

    def u16(self):
        return struct.unpack(">H", self.take(2))[0]

    def u32(self):
        return struct.unpack(">I", self.take(4))[0]

    def text(self):
        return self.take(self.u16()).decode("utf-8")

    def members(self):
        out = {}
        while True:
            key = self.text()
            if key == "" and self.data[self.pos:self.pos + 1] == b"\x09":
                self.pos += 1
                return out
            out[key] = self.value()

    def value(self):
        m = self.u8()
        if m == 0x00:
            return struct.unpack(">d", self.take(8))[0]
        if m == 0x01:
            return self.u8() != 0
        if m == 0x02:
            return self.text()
        if m == 0x03:
            return self.members()
        if m == 0x05:
            return None
        if m == 0x06:
            return {"$undefined": True}
        if m == 0x08:
            self.u32()
            return {"$ecma": self.members()}
        if m == 0x0A:
            return [self.value() for _ in range(self.u32())]
        if m == 0x0B:
            t = struct.unpack(">d", self.take(8))[0]
            self.take(2)
            return {"$date": t}
        if m == 0x0C:
            return self.take(self.u32()).decode("utf-8")
        raise ValueError("marker %d at %d" % (m, self.pos - 1))


def read_packet(data):
    r = Reader(data)
    version = r.u16()
    headers = []
    for _ in range(r.u16()):
        name = r.text()
        must = r.u8() != 0
        length = r.u32()
        start = r.pos
        value = r.value()
        if r.pos - start != length:
            raise ValueError("header %s: length %d, value %d" % (name, length, r.pos - start))
        headers.append({"name": name, "must_understand": must, "value": value})
    messages = []
    for _ in range(r.u16()):
        target = r.text()
        response = r.text()
        length = r.u32()
        start = r.pos
        body = r.value()
        if r.pos - start != length:
            raise ValueError("message %s: length %d, body %d" % (response, length, r.pos - start))
        messages.append({"target": target, "response": response, "body": body})
    if r.pos != len(data):
        raise ValueError("%d bytes after the last message" % (len(data) - r.pos))
    return {"version": version, "headers": headers, "messages": messages}


if __name__ == "__main__":
    if len(sys.argv) == 3 and sys.argv[1] == "read":
        with open(sys.argv[2], "rb") as f:
            print(json.dumps(read_packet(f.read()), sort_keys=True))
    else:
        sys.exit(__doc__)
