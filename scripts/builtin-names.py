#!/usr/bin/env python3
"""Lists the names a SWF's scripts bind to members of builtin classes that the
builtin library cannot resolve.

    scripts/builtin-names.py [--builtin core/avm2/builtin.abc] MOVIE.swf...

Compilers bind a name on a receiver of a known type to the namespace they
found it in: `s.split(",")` on a String becomes a call of
`http://adobe.com/AS3/2006/builtin::split`, `String.fromCharCode` one of the
AS3 static. The movie's code does not say the receiver's type, so each
method body is walked with the types of its stack and locals (parameters,
coercions, constants, the declared types of the traits read), and every
fixed name read, called, set or constructed on a receiver of a builtin class
(or of a movie class over one) is looked up as the machine would: instance
traits up the superclasses, statics on a class object, numbers through
Number. Names in the AS3 namespace or a builtin package must resolve; a
public name on an instance of a dynamic class may be a dynamic property, so
only sealed chains count there. Class objects are dynamic as well: a public
static that the movie or the library stores on a class (haxe's boot code
sets `Math.NaN`, the library's String its public `fromCharCode`) resolves.
Each miss is printed once per SWF as

    MOVIE: RECEIVER NAME xCOUNT

and the status is 1 when any is found (2 when a file cannot be read).
"""
import argparse
import collections
import os
import struct
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "as3lib", "tools"))
import abcfile  # noqa: E402

AS3 = "http://adobe.com/AS3/2006/builtin"
VECTOR = "__AS3__.vec::Vector"

# Opcode operand layouts: u30 counts, "b" a byte, "s24" a branch offset.
U30 = "u"
OPERANDS = {}
for op in (0x25, 0x2C, 0x2D, 0x2E, 0x2F, 0x31, 0x62, 0x63, 0x08, 0x6C, 0x6D, 0x6E, 0x6F, 0x40, 0x58, 0x5A, 0x55,
           0x56, 0x41, 0x42, 0x49, 0x53, 0x80, 0x86, 0xB2, 0x66, 0x61, 0x68, 0x6A, 0x04, 0x05, 0x5D, 0x5E, 0x5F,
           0x60, 0x59, 0x06, 0xF1, 0xF0, 0x92, 0x94, 0xC2, 0xC3, 0xF2):
    OPERANDS[op] = "u"
for op in (0x46, 0x4C, 0x4F, 0x4A, 0x45, 0x4E, 0x43, 0x44, 0x32):
    OPERANDS[op] = "uu"
for op in (0x24, 0x65):
    OPERANDS[op] = "b"
BRANCHES = {0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19, 0x1A, 0x0C, 0x0D, 0x0E, 0x0F}
# Ops with no operand: (values popped, type pushed or None for no push,
# "?" for an unknown value).
SIMPLE = {
    0x01: (0, None), 0x02: (0, None), 0x09: (0, None), 0xF3: (0, None), 0x29: (1, None),
    0x20: (0, "?"), 0x21: (0, "?"), 0x26: (0, "Boolean"), 0x27: (0, "Boolean"), 0x28: (0, "Number"),
    0x30: (1, None), 0x1C: (1, None), 0x1D: (0, None), 0x1E: (2, "?"), 0x1F: (2, "?"), 0x23: (2, "?"),
    0x64: (0, "?"), 0x57: (0, "?"), 0x07: (1, None),
    0x70: (1, "String"), 0x85: (1, "String"), 0x71: (1, "String"), 0x72: (1, "String"),
    0x73: (1, "int"), 0x83: (1, "int"), 0x74: (1, "uint"), 0x88: (1, "uint"), 0x75: (1, "Number"),
    0x84: (1, "Number"), 0x76: (1, "Boolean"), 0x81: (1, "Boolean"), 0x82: (1, "?"), 0x87: (2, "?"),
    0x90: (1, "Number"), 0x91: (1, "Number"), 0x93: (1, "Number"), 0x95: (1, "String"), 0x96: (1, "Boolean"),
    0x97: (1, "int"), 0xC0: (1, "int"), 0xC1: (1, "int"), 0xC4: (1, "int"),
    0xA0: (2, "?"), 0xA1: (2, "Number"), 0xA2: (2, "Number"), 0xA3: (2, "Number"), 0xA4: (2, "Number"),
    0xA5: (2, "int"), 0xA6: (2, "int"), 0xA7: (2, "uint"), 0xA8: (2, "int"), 0xA9: (2, "int"), 0xAA: (2, "int"),
    0xAB: (2, "Boolean"), 0xAC: (2, "Boolean"), 0xAD: (2, "Boolean"), 0xAE: (2, "Boolean"), 0xAF: (2, "Boolean"),
    0xB0: (2, "Boolean"), 0xB1: (2, "Boolean"), 0xB3: (2, "Boolean"), 0xB4: (2, "Boolean"),
    0xC5: (2, "int"), 0xC6: (2, "int"), 0xC7: (2, "int"),
    0x35: (1, "int"), 0x36: (1, "int"), 0x37: (1, "int"), 0x38: (1, "Number"), 0x39: (1, "Number"),
    0x3A: (2, None), 0x3B: (2, None), 0x3C: (2, None), 0x3D: (2, None), 0x3E: (2, None),
    0x50: (1, "int"), 0x51: (1, "int"), 0x52: (1, "int"),
}
ENDS = {0x03, 0x47, 0x48, 0x10, 0x1B}
NAME_OPS = {0x66, 0x61, 0x68, 0x6A, 0x04, 0x05, 0x59, 0x46, 0x4C, 0x4F, 0x4A, 0x45, 0x4E}


class Unsupported(Exception):
    pass


def ns_key(abc, ns):
    """Namespaces compare by kind and URI; private ones never match across ABCs.
    Index 0 is the any namespace (E4X's `*::name`)."""
    if abc.namespaces[ns] is None:
        return ("any",)
    kind, _ = abc.namespaces[ns]
    uri = abc.ns_uri(ns)
    if kind in ("Package", "Namespace", "Explicit"):
        return ("n", uri)
    if kind == "Private":
        return ("private", id(abc), ns)
    return (kind, uri)


def show_ns(key):
    if key[0] == "any":
        return "*::"
    if key[0] == "n":
        return key[1] + "::" if key[1] else ""
    if key[0] == "private":
        return "private::"
    return "%s(%s)::" % (key[0], key[1])


class Klass:
    def __init__(self, name, builtin):
        self.name = name
        self.builtin = builtin
        self.super = None
        self.interfaces = []
        self.sealed = True
        self.interface = False
        self.instance = {}
        self.static = {}


class Types:
    """The classes and global definitions of the builtin library and the movie."""

    def __init__(self):
        self.classes = {}
        self.globals = {}  # (ns key, name) -> ("class", qualified) or ("value", type)
        self.movie_names = set()  # every local name a movie trait defines

    def type_of(self, abc, index):
        """The qualified name of a type multiname, or None for * and unknown forms."""
        if not index:
            return None
        m = abc.multinames[index]
        if m[0] == "TypeName":
            base = self.type_of(abc, m[1])
            if base != VECTOR or len(m[2]) != 1:
                return base
            param = self.type_of(abc, m[2][0])
            suffix = {"int": "$int", "uint": "$uint", "Number": "$double"}.get(param, "$object")
            return VECTOR + suffix
        if m[0] not in ("QName", "Multiname"):
            return None
        ns, name = abc.qname(index)
        uri = abc.ns_uri(ns)
        return uri + "::" + name if uri else name

    def trait_entry(self, abc, t):
        if t.kind in ("Slot", "Const"):
            return ("value", self.type_of(abc, t.type_name))
        if t.kind == "Getter":
            return ("value", self.type_of(abc, abc.methods[t.method]["return"]))
        if t.kind == "Setter":
            params = abc.methods[t.method]["params"]
            return ("value", self.type_of(abc, params[0]) if params else None)
        if t.kind in ("Method", "Function"):
            return ("method", self.type_of(abc, abc.methods[t.method]["return"]))
        return ("value", None)

    def add_traits(self, abc, traits, table, builtin):
        for t in traits:
            m = abc.multinames[t.name]
            key = (ns_key(abc, m[1]), abc.strings[m[2]])
            entry = self.trait_entry(abc, t)
            if t.kind in ("Getter", "Setter") and key in table:
                entry = table[key] if t.kind == "Setter" else entry
            table[key] = entry
            if not builtin:
                self.movie_names.add(key[1])

    def add_abc(self, abc, builtin):
        owners = {}
        for i, inst in enumerate(abc.instances):
            name = self.type_of(abc, inst["name"])
            k = Klass(name, builtin)
            k.super = self.type_of(abc, inst["super"])
            k.interfaces = [self.type_of(abc, x) for x in inst["interfaces"]]
            k.sealed = inst["sealed"]
            k.interface = inst["interface"]
            self.add_traits(abc, inst["traits"], k.instance, builtin)
            self.add_traits(abc, abc.classes[i]["traits"], k.static, builtin)
            self.classes.setdefault(name, k)
            owners[inst["init"]] = ("inst", name)
            owners[abc.classes[i]["init"]] = ("class", name)
            for t in inst["traits"]:
                if t.kind in ("Method", "Getter", "Setter"):
                    owners[t.method] = ("inst", name)
            for t in abc.classes[i]["traits"]:
                if t.kind in ("Method", "Getter", "Setter"):
                    owners[t.method] = ("class", name)
        for script in abc.scripts:
            for t in script["traits"]:
                m = abc.multinames[t.name]
                key = (ns_key(abc, m[1]), abc.strings[m[2]])
                if t.kind == "Class":
                    self.globals.setdefault(key, ("class", self.type_of(abc, abc.instances[t.class_index]["name"])))
                else:
                    self.globals.setdefault(key, self.trait_entry(abc, t))
                if not builtin:
                    self.movie_names.add(key[1])
        if not builtin:
            for body in abc.bodies:
                for t in body["traits"]:
                    self.movie_names.add(abc.strings[abc.multinames[t.name][2]])
        return owners

    def chain(self, name):
        """The classes a lookup on an instance of `name` walks, nearest first."""
        if name in ("int", "uint"):
            name = "Number"
        out, seen, todo = [], set(), [name]
        while todo:
            n = todo.pop(0)
            if n is None or n in seen or n not in self.classes:
                continue
            seen.add(n)
            k = self.classes[n]
            out.append(k)
            todo.append(k.super)
            if k.interface:
                todo.extend(k.interfaces)
        if "Object" not in seen and "Object" in self.classes:
            out.append(self.classes["Object"])
        return out

    def lookup(self, recv, key):
        """(found entry or None, whether the chain holds a builtin class,
        whether every class of the chain is sealed)."""
        kind, name = recv
        if kind == "class":
            k = self.classes.get(name)
            if k is None:
                return None, False, True
            if key in k.static:
                return k.static[key], k.builtin, True
            klasses = self.chain("Class")
            builtin = k.builtin
        else:
            klasses = self.chain(name)
            if not klasses or klasses[0].name != ("Number" if name in ("int", "uint") else name):
                return None, False, True
            builtin = any(k.builtin for k in klasses)
        for k in klasses:
            if key in k.instance:
                return k.instance[key], builtin, True
        # An interface's members are in its own namespace: any of them names it.
        for k in klasses:
            if k.interface and any(n == key[1] for _, n in k.instance):
                return ("method", None), builtin, True
        return None, builtin, all(k.sealed for k in klasses)


def read_code(code):
    """(offset, opcode, operands, next offset) for each instruction."""
    r = abcfile.Reader(code)
    while r.pos < len(code):
        at = r.pos
        op = r.u8()
        if op in BRANCHES:
            b = r.bytes(3)
            off = struct.unpack("<i", b + (b"\xff" if b[2] & 0x80 else b"\0"))[0]
            args = (r.pos + off,)
        elif op == 0x1B:
            targets = []
            b = r.bytes(3)
            targets.append(at + struct.unpack("<i", b + (b"\xff" if b[2] & 0x80 else b"\0"))[0])
            for _ in range(r.u30() + 1):
                b = r.bytes(3)
                targets.append(at + struct.unpack("<i", b + (b"\xff" if b[2] & 0x80 else b"\0"))[0])
            args = tuple(targets)
        elif op == 0xEF:
            args = (r.u8(), r.u30(), r.u8(), r.u30())
        elif op in OPERANDS:
            args = tuple(r.u8() if c == "b" else r.u30() for c in OPERANDS[op])
        elif op in SIMPLE or op in ENDS or op in (0x2A, 0x2B, 0x78) or 0xD0 <= op <= 0xD7:
            args = ()
        else:
            raise Unsupported("opcode %#x" % op)
        yield at, op, args, r.pos


def merge(a, b):
    if a is None:
        return b
    stack_a, locals_a = a
    stack_b, locals_b = b
    if len(stack_a) != len(stack_b):
        return ((), tuple("?" for _ in locals_a))
    stack = tuple(x if x == y else "?" for x, y in zip(stack_a, stack_b))
    local = tuple(x if x == y else "?" for x, y in zip(locals_a, locals_b))
    return (stack, local)


class Walker:
    """Walks one method body with the types of its values, reporting names."""

    def __init__(self, types, abc, body, this, report, stores=None):
        self.types = types
        self.abc = abc
        self.body = body
        self.this = this
        self.report = report
        # (class, key) of each name stored on a class object: class objects
        # are dynamic, so such a store makes the name (haxe's boot code sets
        # `Math.NaN`, the library's String sets its public `fromCharCode`).
        self.stores = stores

    def runtime_parts(self, index):
        kind = self.abc.multinames[index][0]
        return {"RTQName": 1, "RTQNameL": 2, "MultinameL": 1}.get(kind, 0)

    def static_key(self, index):
        """(ns key, name) of a fixed non-attribute QName, else None."""
        m = self.abc.multinames[index]
        if m[0] != "QName" or self.abc.multiname_attribute[index]:
            return None
        return (ns_key(self.abc, m[1]), self.abc.strings[m[2]])

    def value_type(self, entry, call):
        if entry is None:
            return "?"
        kind, t = entry
        if kind == "class":
            return ("inst", t) if call else ("class", t)
        if kind == "method":
            return ("inst", t) if call and t and t != "void" else "?"
        return "?" if call or t is None else ("inst", t)

    def check(self, recv, index, call, record):
        """The type a name gives on a receiver, reporting it when unresolved."""
        key = self.static_key(index)
        if key is None or not isinstance(recv, tuple):
            return "?"
        if recv[0] == "scope":
            if recv[1] != key:
                return "?"
            entry = self.types.globals.get(key)
            if entry is None and record and key[0] == ("n") and key[1] not in self.types.movie_names:
                self.global_miss(key, record)
            return self.value_type(entry, call)
        entry, builtin, sealed = self.types.lookup(recv, key)
        if entry is None and record and builtin and key[0][0] != "private":
            if key[0] == ("n", AS3) or recv[0] == "class" or sealed:
                if key[1] not in self.movie_names_of(recv):
                    stored = (recv[1], key) if recv[0] == "class" and key[0] != ("n", AS3) else None
                    self.report(recv[1] + ("$" if recv[0] == "class" else ""), show_ns(key[0]) + key[1], stored)
        return self.value_type(entry, call)

    def movie_names_of(self, recv):
        # A movie class adding a member of the same name in another namespace
        # (its own namespace, an interface's) is not a builtin name.
        names = set()
        for k in self.types.chain(recv[1]) if recv[0] == "inst" else []:
            if not k.builtin:
                names.update(n for _, n in k.instance)
        return names

    def global_miss(self, key, record):
        uri = key[0][1]
        builtin_package = any(k[0] == key[0] for k in self.builtin_globals())
        if uri == AS3 or builtin_package:
            self.report("global", show_ns(key[0]) + key[1])

    def builtin_globals(self):
        return self.types.builtin_global_keys

    def run(self):
        abc, body = self.abc, self.body
        method = abc.methods[body["method"]]
        params = [("inst", self.types.type_of(abc, p)) if self.types.type_of(abc, p) else "?"
                  for p in method["params"]]
        this = self.this if self.this else "?"
        local = [this] + params + ["?"] * max(body["locals"] - 1 - len(params), 0)
        entry = ((), tuple(local))
        states = {0: entry}
        handlers = {h[2] for h in body["exceptions"]}
        code = list(read_code(body["code"]))
        unknown = (("?",), tuple("?" for _ in local))
        # Entry states of branch targets until they settle, then one pass that
        # reports.
        for _ in range(8):
            if not self.walk(code, states, handlers, unknown, False):
                break
        self.walk(code, states, handlers, unknown, True)

    def walk(self, code, states, handlers, unknown, record):
        """One pass over the code; whether a branch target's state changed."""
        changed = False
        state = None
        for at, op, args, _ in code:
            if at in handlers:
                state = unknown
            if at in states:
                state = merge(state, states[at])
            if state is None:
                continue
            targets, state = self.step(op, args, state, record)
            for t in targets:
                merged = merge(states.get(t), state)
                if states.get(t) != merged:
                    states[t] = merged
                    changed = True
            if op in ENDS:
                state = None
        return changed

    def step(self, op, args, state, record):
        stack, local = list(state[0]), list(state[1])

        def pop(n):
            if n > len(stack):
                raise Unsupported("stack underflow")
            taken = stack[len(stack) - n:] if n else []
            del stack[len(stack) - n:]
            return taken

        def setloc(i, v):
            while i >= len(local):
                local.append("?")
            local[i] = v

        targets = []
        if op == 0x82 and stack and isinstance(stack[-1], tuple) and stack[-1][0] == "class":
            pass  # a class object made `*` is still the class whose statics a store sets
        elif op in SIMPLE:
            n, push = SIMPLE[op]
            pop(n)
            if push == "?":
                stack.append("?")
            elif push:
                stack.append(("inst", push))
        elif op in BRANCHES:
            pop({0x10: 0, 0x11: 1, 0x12: 1}.get(op, 2))
            targets = [args[0]]
        elif op == 0x1B:
            pop(1)
            targets = list(args)
        elif op in (0x03, 0x48):
            pop(1)
        elif op == 0x47:
            pass
        elif 0xD0 <= op <= 0xD3 or op == 0x62:
            i = op - 0xD0 if op != 0x62 else args[0]
            stack.append(local[i] if i < len(local) else "?")
        elif 0xD4 <= op <= 0xD7 or op == 0x63:
            setloc(op - 0xD4 if op != 0x63 else args[0], pop(1)[0])
        elif op == 0x08:
            setloc(args[0], "?")
        elif op in (0x92, 0x94):
            setloc(args[0], ("inst", "Number"))
        elif op in (0xC2, 0xC3):
            setloc(args[0], ("inst", "int"))
        elif op == 0x2A:
            v = pop(1)[0]
            stack += [v, v]
        elif op == 0x2B:
            a, b = pop(2)
            stack += [b, a]
        elif op == 0x24 or op == 0x25 or op == 0x2D:
            stack.append(("inst", "int"))
        elif op == 0x2E:
            stack.append(("inst", "uint"))
        elif op == 0x2F:
            stack.append(("inst", "Number"))
        elif op == 0x2C:
            stack.append(("inst", "String"))
        elif op == 0x31:
            stack.append(("inst", "Namespace"))
        elif op in (0xF0, 0xF1, 0xEF, 0xF2, 0x06, 0x78):
            pass
        elif op == 0x32:
            setloc(args[0], "?")
            setloc(args[1], "?")
            stack.append(("inst", "Boolean"))
        elif op == 0x65:
            stack.append("?")
        elif op == 0x6C:
            pop(1)
            stack.append("?")
        elif op == 0x6D:
            pop(2)
        elif op == 0x6E:
            stack.append("?")
        elif op == 0x6F:
            pop(1)
        elif op == 0x40:
            stack.append(("inst", "Function"))
        elif op == 0x58:
            pop(1)
            stack.append("?")
        elif op == 0x5A:
            stack.append("?")
        elif op == 0x55:
            pop(2 * args[0])
            stack.append(("inst", "Object"))
        elif op == 0x56:
            pop(args[0])
            stack.append(("inst", "Array"))
        elif op == 0x41:
            pop(args[0] + 2)
            stack.append("?")
        elif op in (0x42, 0x53):
            pop(args[0] + 1)
            stack.append("?")
        elif op == 0x49:
            pop(args[0] + 1)
        elif op in (0x43, 0x44):
            pop(args[1] + 1)
            stack.append("?")
        elif op in (0x80, 0x86):
            pop(1)
            t = self.types.type_of(self.abc, args[0])
            stack.append(("inst", t) if t else "?")
        elif op == 0xB2:
            pop(1)
            stack.append(("inst", "Boolean"))
        elif op in (0x5D, 0x5E, 0x5F):
            pop(self.runtime_parts(args[0]))
            key = self.static_key(args[0])
            stack.append(("scope", key) if key else "?")
        elif op == 0x60:
            key = self.static_key(args[0])
            stack.append(self.check(("scope", key), args[0], False, record) if key else "?")
        elif op in NAME_OPS:
            index = args[0]
            argc = args[1] if len(args) > 1 else 0
            values = {0x61: 1, 0x68: 1, 0x05: 1}.get(op, 0)
            pop(argc + values)
            pop(self.runtime_parts(index))
            recv = pop(1)[0]
            if op in (0x04, 0x05, 0x45, 0x4E):
                recv = self.super_of(recv)
            if op in (0x61, 0x68) and self.stores is not None and isinstance(recv, tuple) and recv[0] == "class":
                key = self.static_key(index)
                if key:
                    self.stores.add((recv[1], key))
            if op == 0x4C:
                op = 0x46
            call = op in (0x46, 0x4F, 0x45, 0x4E)
            if op == 0x4A:
                t = self.check(recv, index, False, record)
                result = ("inst", t[1]) if isinstance(t, tuple) and t[0] == "class" else "?"
            else:
                result = self.check(recv, index, call, record)
            if op in (0x66, 0x46, 0x4A, 0x04, 0x45):
                stack.append(result)
            elif op in (0x6A, 0x59):
                stack.append("?")
        else:
            raise Unsupported("opcode %#x" % op)
        return targets, (tuple(stack), tuple(local))

    def super_of(self, recv):
        if not isinstance(recv, tuple) or recv[0] != "inst" or recv[1] not in self.types.classes:
            return "?"
        s = self.types.classes[recv[1]].super
        return ("inst", s) if s else "?"


def read_swf_abcs(path):
    return [abcfile.Abc(b) for b in abcfile.abc_blocks(open(path, "rb").read())]


_builtin_stores = {}


def load_builtin(path):
    types = Types()
    abc = abcfile.Abc(open(path, "rb").read())
    owners = types.add_abc(abc, True)
    types.builtin_global_keys = set(types.globals)
    if path not in _builtin_stores:
        _builtin_stores[path] = set()
        walk_bodies(types, abc, owners, lambda *_: None, _builtin_stores[path])
    types.class_stores = _builtin_stores[path]
    return types


def walk_bodies(types, abc, owners, report, stores):
    """Walks every method body of `abc`; the number it could not walk."""
    skipped = 0
    for body in abc.bodies:
        try:
            Walker(types, abc, body, owners.get(body["method"]), report, stores).run()
        except (Unsupported, abcfile.Truncated, IndexError):
            skipped += 1
    return skipped


def scan(builtin_path, swf):
    """{(receiver, name): count} of the names `swf` binds that the library lacks,
    and the number of method bodies it could not walk."""
    types = load_builtin(builtin_path)
    abcs = read_swf_abcs(swf)
    owners = [types.add_abc(abc, False) for abc in abcs]
    found = collections.Counter()
    stores = set(types.class_stores)
    unless_stored = collections.defaultdict(set)

    def report(recv, name, stored=None):
        found.update([(recv, name)])
        if stored:
            unless_stored[(recv, name)].add(stored)

    skipped = sum(walk_bodies(types, abc, own, report, stores) for abc, own in zip(abcs, owners))
    for entry, keys in unless_stored.items():
        if keys <= stores:
            del found[entry]
    return found, skipped


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    p = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    p.add_argument("--builtin", default=os.path.join(here, "..", "core", "avm2", "builtin.abc"))
    p.add_argument("movies", nargs="+")
    a = p.parse_args()
    status = 0
    for movie in a.movies:
        try:
            found, skipped = scan(a.builtin, movie)
        except (OSError, ValueError, abcfile.Truncated, EOFError) as e:
            print("%s: cannot read: %s" % (movie, e))
            status = 2
            continue
        for (recv, name), n in sorted(found.items()):
            print("%s: %s %s x%d" % (movie, recv, name, n))
        if skipped:
            print("%s: %d method bodies not walked" % (movie, skipped), file=sys.stderr)
        if found and status == 0:
            status = 1
    return status


if __name__ == "__main__":
    sys.exit(main())
