"""A plain reader of ABC files and of the SWF files that carry them.

Used by the builtin library's generators and by the machine's test oracles; it
shares no code with the player's own reader on purpose.
"""
import lzma
import struct
import zlib

NS_KINDS = {0x08: "Namespace", 0x16: "Package", 0x17: "PackageInternal", 0x18: "Protected",
            0x19: "Explicit", 0x1A: "StaticProtected", 0x05: "Private"}
TRAIT_KINDS = ["Slot", "Method", "Getter", "Setter", "Class", "Function", "Const"]
NATIVE = 0x20


class Truncated(Exception):
    pass


class Reader:
    def __init__(self, data, pos=0):
        self.data = data
        self.pos = pos

    def u8(self):
        if self.pos >= len(self.data):
            raise Truncated()
        v = self.data[self.pos]
        self.pos += 1
        return v

    def u16(self):
        return self.u8() | (self.u8() << 8)

    def u30(self):
        v = 0
        for i in range(5):
            b = self.u8()
            v |= (b & 0x7F) << (7 * i)
            if not b & 0x80:
                break
        return v & 0xFFFFFFFF

    def s32(self):
        v = self.u30()
        return v - (1 << 32) if v & 0x80000000 else v

    def d64(self):
        if self.pos + 8 > len(self.data):
            raise Truncated()
        v = struct.unpack_from("<d", self.data, self.pos)[0]
        self.pos += 8
        return v

    def bytes(self, n):
        if self.pos + n > len(self.data):
            raise Truncated()
        v = self.data[self.pos:self.pos + n]
        self.pos += n
        return v


class Trait:
    def __init__(self):
        self.name = 0
        self.kind = ""
        self.final = False
        self.override = False
        self.slot_id = 0
        self.disp_id = 0
        self.type_name = 0
        self.method = 0
        self.class_index = 0
        self.metadata = []


class Abc:
    """Fields follow the file: pools (entry 0 implicit), methods, instances,
    classes, scripts, bodies."""

    def __init__(self, data):
        r = Reader(data)
        self.minor = r.u16()
        self.major = r.u16()
        self.ints = [0] + [r.s32() for _ in range(max(r.u30() - 1, 0))]
        self.uints = [0] + [r.u30() for _ in range(max(r.u30() - 1, 0))]
        self.doubles = [float("nan")] + [r.d64() for _ in range(max(r.u30() - 1, 0))]
        self.strings = [""]
        for _ in range(max(r.u30() - 1, 0)):
            self.strings.append(r.bytes(r.u30()).decode("utf-8", "replace"))
        self.namespaces = [None]
        for _ in range(max(r.u30() - 1, 0)):
            kind = r.u8()
            self.namespaces.append((NS_KINDS.get(kind, "?%d" % kind), r.u30()))
        self.ns_sets = [None]
        for _ in range(max(r.u30() - 1, 0)):
            self.ns_sets.append([r.u30() for _ in range(r.u30())])
        self.multinames = [None]
        # Whether each multiname names an attribute (the *A kinds).
        self.multiname_attribute = [False]
        for _ in range(max(r.u30() - 1, 0)):
            kind = r.u8()
            self.multiname_attribute.append(kind in (0x0D, 0x10, 0x12, 0x0E, 0x1C))
            if kind in (0x07, 0x0D):
                self.multinames.append(("QName", r.u30(), r.u30()))
            elif kind in (0x0F, 0x10):
                self.multinames.append(("RTQName", r.u30()))
            elif kind in (0x11, 0x12):
                self.multinames.append(("RTQNameL",))
            elif kind in (0x09, 0x0E):
                name = r.u30()
                self.multinames.append(("Multiname", name, r.u30()))
            elif kind in (0x1B, 0x1C):
                self.multinames.append(("MultinameL", r.u30()))
            elif kind == 0x1D:
                base = r.u30()
                self.multinames.append(("TypeName", base, [r.u30() for _ in range(r.u30())]))
            else:
                raise ValueError("multiname kind %#x" % kind)
        self.methods = []
        for _ in range(r.u30()):
            count = r.u30()
            ret = r.u30()
            params = [r.u30() for _ in range(count)]
            name = r.u30()
            flags = r.u8()
            optional = 0
            if flags & 0x08:
                optional = r.u30()
                for _ in range(optional):
                    r.u30()
                    r.u8()
            if flags & 0x80:
                for _ in range(count):
                    r.u30()
            self.methods.append({"params": params, "return": ret, "name": name, "flags": flags,
                                 "optional": optional})
        self.metadata = []
        for _ in range(r.u30()):
            name = r.u30()
            n = r.u30()
            keys = [r.u30() for _ in range(n)]
            values = [r.u30() for _ in range(n)]
            self.metadata.append((name, list(zip(keys, values))))
        count = r.u30()
        self.instances = []
        for _ in range(count):
            inst = {"name": r.u30(), "super": r.u30()}
            flags = r.u8()
            inst["sealed"] = bool(flags & 1)
            inst["final"] = bool(flags & 2)
            inst["interface"] = bool(flags & 4)
            inst["protected_ns"] = r.u30() if flags & 8 else None
            inst["interfaces"] = [r.u30() for _ in range(r.u30())]
            inst["init"] = r.u30()
            inst["traits"] = self._traits(r)
            self.instances.append(inst)
        self.classes = []
        for _ in range(count):
            self.classes.append({"init": r.u30(), "traits": self._traits(r)})
        self.scripts = []
        for _ in range(r.u30()):
            self.scripts.append({"init": r.u30(), "traits": self._traits(r)})
        self.bodies = []
        for _ in range(r.u30()):
            body = {"method": r.u30(), "max_stack": r.u30(), "locals": r.u30(),
                    "init_scope": r.u30(), "max_scope": r.u30()}
            body["code"] = r.bytes(r.u30())
            body["exceptions"] = [(r.u30(), r.u30(), r.u30(), r.u30(), r.u30()) for _ in range(r.u30())]
            body["traits"] = self._traits(r)
            self.bodies.append(body)
        self.end = r.pos

    def _traits(self, r):
        out = []
        for _ in range(r.u30()):
            t = Trait()
            t.name = r.u30()
            kind = r.u8()
            t.kind = TRAIT_KINDS[kind & 0x0F]
            attrs = kind >> 4
            t.final = bool(attrs & 1)
            t.override = bool(attrs & 2)
            if t.kind in ("Slot", "Const"):
                t.slot_id = r.u30()
                t.type_name = r.u30()
                vindex = r.u30()
                if vindex:
                    r.u8()
            elif t.kind == "Class":
                t.slot_id = r.u30()
                t.class_index = r.u30()
            elif t.kind == "Function":
                t.slot_id = r.u30()
                t.method = r.u30()
            else:
                t.disp_id = r.u30()
                t.method = r.u30()
            if attrs & 4:
                t.metadata = [r.u30() for _ in range(r.u30())]
            out.append(t)
        return out

    # Names.
    def ns_uri_marked(self, ns):
        """The URI as stored, with its version mark if it has one."""
        return self.strings[self.namespaces[ns][1]]

    def ns_mark(self, ns):
        """The version mark ending the URI (U+E000..U+F8FF), or None."""
        uri = self.ns_uri_marked(ns)
        if uri and 0xE000 <= ord(uri[-1]) <= 0xF8FF:
            return ord(uri[-1])
        return None

    def ns_uri(self, ns):
        """The URI without its version mark."""
        uri = self.ns_uri_marked(ns)
        return uri[:-1] if self.ns_mark(ns) is not None else uri

    def qname(self, index):
        """(namespace index, local name) of a QName, or of a multiname's first
        namespace (as the builtin unit allows)."""
        m = self.multinames[index]
        if m[0] == "QName":
            return m[1], self.strings[m[2]]
        if m[0] == "Multiname":
            return self.ns_sets[m[2]][0], self.strings[m[1]]
        raise ValueError("not a static name: %r" % (m,))

    def qualified(self, index):
        """"uri::name", or the bare name in a public namespace with an empty URI."""
        ns, name = self.qname(index)
        kind, _ = self.namespaces[ns]
        uri = self.ns_uri(ns)
        if kind in ("Package", "Namespace") and uri == "":
            return name
        if kind in ("Package", "Namespace"):
            return uri + "::" + name
        if kind == "Private":
            return "private::" + name
        if kind == "Protected":
            return "protected::" + name
        if kind == "StaticProtected":
            return "static protected::" + name
        if kind == "PackageInternal":
            return uri + "::" + name if uri else name
        return "%s::%s" % (uri, name)


def _swf_body(swf):
    """The signature, the uncompressed body after the 8-byte header, and where
    its first tag starts."""
    sig = swf[:3]
    try:
        if sig == b"CWS":
            body = zlib.decompress(swf[8:])
        elif sig == b"FWS":
            body = swf[8:]
        elif sig == b"ZWS":
            # After the header: the compressed size, the five LZMA property
            # bytes, then the data, which may or may not carry an end marker.
            raw = swf[12:17] + struct.pack("<Q", 0xFFFFFFFFFFFFFFFF) + swf[17:]
            body = lzma.LZMADecompressor(lzma.FORMAT_ALONE).decompress(raw)
        else:
            raise ValueError("not an uncompressed, zlib or LZMA SWF")
    except (zlib.error, lzma.LZMAError) as e:
        raise ValueError("the SWF body does not decompress: %s" % e) from e
    if not body:
        raise ValueError("the SWF has no body")
    nbits = body[0] >> 3
    return sig, body, (5 + 4 * nbits + 7) // 8 + 4


def _swf_tags(body, pos):
    """(code, head, start, end) of each tag from `pos`: where its header
    starts, where its contents start and end. The End tag is the last."""
    while pos + 2 <= len(body):
        code_len = body[pos] | (body[pos + 1] << 8)
        head = pos
        pos += 2
        code, length = code_len >> 6, code_len & 0x3F
        if length == 0x3F:
            length = struct.unpack_from("<I", body, pos)[0]
            pos += 4
        start, pos = pos, pos + length
        yield code, head, start, pos
        if code == 0:
            return


def abc_blocks(swf):
    """The ABC bodies of the DoABC and DoABC2 tags of a SWF file, in order."""
    _, body, first = _swf_body(swf)
    out = []
    for code, _, start, end in _swf_tags(body, first):
        tag = body[start:end]
        if code == 82:
            out.append(bytes(tag[tag.index(b"\0", 4) + 1:]))
        elif code == 72:
            out.append(bytes(tag))
    return out


def map_abc_blocks(swf, change):
    """The SWF file with the ABC of each DoABC and DoABC2 tag replaced by
    `change(abc)`, compressed as it was; every other tag is kept."""
    sig, body, first = _swf_body(swf)
    out = bytearray(body[:first])
    pos = first
    for code, head, start, pos in _swf_tags(body, first):
        tag = body[start:pos]
        if code == 82:
            name_end = tag.index(b"\0", 4)
            tag = tag[:name_end + 1] + change(bytes(tag[name_end + 1:]))
        elif code == 72:
            tag = change(bytes(tag))
        else:
            out += body[head:pos]
            continue
        out += struct.pack("<HI", (code << 6) | 0x3F, len(tag)) + tag
    out += body[pos:]
    head = sig + swf[3:4] + struct.pack("<I", len(out) + 8)
    if sig == b"CWS":
        return head + zlib.compress(bytes(out))
    if sig == b"ZWS":
        packed = lzma.compress(bytes(out), format=lzma.FORMAT_ALONE)
        # The alone format's 13-byte header is the properties and a 64-bit size;
        # the SWF keeps the properties and puts the data's size before them.
        return head + struct.pack("<I", len(packed) - 13) + packed[:5] + packed[13:]
    return head + bytes(out)


def write_u30(v):
    out = bytearray()
    while True:
        b = v & 0x7F
        v >>= 7
        if v:
            out.append(b | 0x80)
        else:
            out.append(b)
            return bytes(out)


def mark_package_namespaces(data, mark, keep=()):
    """The ABC with `mark` appended to the URI of every package namespace whose
    URI is not in `keep`: the string pool grows by the marked URIs, the
    namespace pool points at them, and every other byte stays as it was."""
    r = Reader(data)
    r.u16()
    r.u16()
    for _ in range(max(r.u30() - 1, 0)):
        r.u30()
    for _ in range(max(r.u30() - 1, 0)):
        r.u30()
    r.bytes(8 * max(r.u30() - 1, 0))
    strings_at = r.pos
    strings = [b""]
    for _ in range(max(r.u30() - 1, 0)):
        strings.append(bytes(r.bytes(r.u30())))
    namespaces = []
    for _ in range(max(r.u30() - 1, 0)):
        kind = r.u8()
        namespaces.append((kind, r.u30()))
    rest = data[r.pos:]
    index = {}
    for i, s in enumerate(strings):
        index.setdefault(s, i)
    marked = []
    for kind, name in namespaces:
        uri = strings[name]
        if kind == 0x16 and name != 0 and uri.decode("utf-8") not in keep:
            m = uri + chr(mark).encode("utf-8")
            if m not in index:
                index[m] = len(strings)
                strings.append(m)
            name = index[m]
        marked.append((kind, name))
    out = bytearray(data[:strings_at])
    out += write_u30(len(strings))
    for s in strings[1:]:
        out += write_u30(len(s)) + s
    out += write_u30(len(marked) + 1)
    for kind, name in marked:
        out.append(kind)
        out += write_u30(name)
    out += rest
    return bytes(out)


def _pool_offsets(r):
    """Where each of the string, namespace, namespace set and multiname pools
    starts (at its count) and where the method table starts."""
    r.u16()
    r.u16()
    for _ in range(max(r.u30() - 1, 0)):
        r.u30()
    for _ in range(max(r.u30() - 1, 0)):
        r.u30()
    r.bytes(8 * max(r.u30() - 1, 0))
    at = {"strings": r.pos}
    for _ in range(max(r.u30() - 1, 0)):
        r.bytes(r.u30())
    at["namespaces"] = r.pos
    for _ in range(max(r.u30() - 1, 0)):
        r.u8()
        r.u30()
    at["ns_sets"] = r.pos
    for _ in range(max(r.u30() - 1, 0)):
        for _ in range(r.u30()):
            r.u30()
    at["multinames"] = r.pos
    for _ in range(max(r.u30() - 1, 0)):
        kind = r.u8()
        if kind in (0x07, 0x0D, 0x09, 0x0E):
            r.u30()
            r.u30()
        elif kind in (0x0F, 0x10, 0x1B, 0x1C):
            r.u30()
        elif kind == 0x1D:
            r.u30()
            for _ in range(r.u30()):
                r.u30()
    at["methods"] = r.pos
    return at


class PoolAdditions:
    """Names to find in an ABC's pools or append to them: the entries it has
    keep their indices, so nothing else in the file changes."""

    def __init__(self, abc):
        self.abc = abc
        self.strings = []
        self.namespaces = []  # (kind byte, string index)
        self.multinames = []  # encoded entries

    def string(self, text):
        if text in self.abc.strings[1:]:
            return self.abc.strings.index(text, 1)
        if text not in self.strings:
            self.strings.append(text)
        return len(self.abc.strings) + self.strings.index(text)

    def package(self, uri):
        name = self.string(uri)
        for i, ns in enumerate(self.abc.namespaces[1:], 1):
            if ns[0] == "Package" and ns[1] == name:
                return i
        if (0x16, name) not in self.namespaces:
            self.namespaces.append((0x16, name))
        return len(self.abc.namespaces) + self.namespaces.index((0x16, name))

    def _multiname(self, found, encoded):
        for i, m in enumerate(self.abc.multinames[1:], 1):
            if m == found and not self.abc.multiname_attribute[i]:
                return i
        if encoded not in self.multinames:
            self.multinames.append(encoded)
        return len(self.abc.multinames) + self.multinames.index(encoded)

    def qname(self, uri, local):
        ns, name = self.package(uri), self.string(local)
        return self._multiname(("QName", ns, name), bytes([0x07]) + write_u30(ns) + write_u30(name))

    def type_name(self, base, param):
        return self._multiname(("TypeName", base, [param]),
                               bytes([0x1D]) + write_u30(base) + write_u30(1) + write_u30(param))

    def write(self, data):
        """The ABC `data` (the one read) with the additions appended."""
        at = _pool_offsets(Reader(data))

        def pool(key, added, encoded):
            r = Reader(data, at[key])
            have = max(r.u30() - 1, 0)
            end = {"strings": "namespaces", "namespaces": "ns_sets", "multinames": "methods"}[key]
            out = data[r.pos:at[end]]
            count = have + len(added) + 1 if have or added else 0
            return write_u30(count) + out + b"".join(encoded(a) for a in added)

        out = bytearray(data[:at["strings"]])
        out += pool("strings", self.strings, lambda t: write_u30(len(t.encode("utf-8"))) + t.encode("utf-8"))
        out += pool("namespaces", self.namespaces, lambda ns: bytes([ns[0]]) + write_u30(ns[1]))
        out += data[at["ns_sets"]:at["multinames"]]
        out += pool("multinames", self.multinames, lambda m: m)
        out += data[at["methods"]:]
        return bytes(out)


def library_classes(abcs):
    """{local name: [package URI...]} of the classes the ABC files define."""
    classes = {}
    for abc in abcs:
        for inst in abc.instances:
            kind, ns, local = abc.multinames[inst["name"]]
            classes.setdefault(abc.strings[local], []).append(abc.strings[abc.namespaces[ns][1]])
    return classes


def fix_native_return_types(data, classes=None):
    """The ABC with the return type of every native method that the compiler
    wrote in the public namespace (it does so for classes of other packages)
    pointed at the class of that name the library defines, when exactly one
    class has the name and none is top-level; a Vector of a class, which it
    writes as the name "<T>" in a package "Vector", pointed at the Vector of
    that class. `classes` (from `library_classes`) names the library's
    classes when they are spread over several ABC files (a SWC's, one a
    definition); by default the ABC's own. The names found missing are
    appended to the pools; of the rest, only the method table changes."""
    abc = Abc(data)
    if classes is None:
        classes = library_classes([abc])
    added = PoolAdditions(abc)

    def class_name(local):
        """The multiname of the library's one class named `local`, or None."""
        uris = classes.get(local, [])
        return added.qname(uris[0], local) if len(uris) == 1 else None

    def replacement(index):
        m = abc.multinames[index] if index else None
        if not m or m[0] != "QName" or abc.namespaces[m[1]][0] != "Package":
            return index
        uri, local = abc.strings[abc.namespaces[m[1]][1]].rstrip("\ue000"), abc.strings[m[2]]
        # A Vector is written as the name "<T>" in a package "Vector".
        if uri == "Vector" and local.startswith("<") and local.endswith(">"):
            vector = classes.get("Vector", [])
            param = class_name(local[1:-1])
            if param is None or len(vector) != 1 or vector[0].rstrip("\ue000") != "__AS3__.vec":
                return index
            return added.type_name(added.qname(vector[0], "Vector"), param)
        uris = classes.get(local, [])
        if uri != "" or len(uris) != 1 or uris[0].rstrip("\ue000") == "":
            return index
        return class_name(local)

    r = Reader(data, _pool_offsets(Reader(data))["methods"])
    methods_at = r.pos
    out = bytearray(data[:methods_at])
    count = r.u30()
    out += write_u30(count)
    for _ in range(count):
        start = r.pos
        n = r.u30()
        ret = r.u30()
        params_at = r.pos
        for _ in range(n):
            r.u30()
        r.u30()
        flags = r.u8()
        if flags & 0x08:
            for _ in range(r.u30()):
                r.u30()
                r.u8()
        if flags & 0x80:
            for _ in range(n):
                r.u30()
        if flags & 0x20:
            ret = replacement(ret)
        out += write_u30(n) + write_u30(ret) + data[params_at:r.pos]
    out += data[r.pos:]
    return added.write(bytes(out))
