#!/usr/bin/env python3
"""An independent model of the machine's trait rules: for every class of the
given ABC files, the number of slots and of dispatch ids of its instance side
and of its class side.

    trait_model.py BUILTIN.abc [MOVIE.swf|MOVIE.abc ...] > counts.txt

The builtin library is loaded first, then each movie's ABC blocks in order,
into one domain. One line per class, in load order:

    UNIT:INDEX NAME i SLOTS DISPIDS c SLOTS DISPIDS
    UNIT:INDEX NAME error CODE

UNIT is "builtin" or the movie's file name with its block number ("small.swf#0").
The model keeps whole name buckets (no own/shared split, no sharing of method
tables): the counts do not depend on either.
"""
import copy
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "..", "as3lib", "tools"))
import abcfile  # noqa: E402

ALL_VERSIONS = 0
VM_INTERNAL = 1000
ROOT = 500  # any movie version: between the two
AS3_URI = "http://adobe.com/AS3/2006/builtin"
FLASH_PROXY_URI = "http://www.adobe.com/2006/actionscript/flash/proxy"


class LoadError(Exception):
    def __init__(self, code):
        super().__init__(code)
        self.code = code


# A namespace: ("Private", unit, index) or (kind, uri, version) with version
# only for "Public" (else 0). Equal tuples are the same namespace.
def make_ns(unit, abc, index):
    kind, name = abc.namespaces[index]
    if kind == "Private":
        return ("Private", unit.uid, index)
    if kind in ("Namespace", "Package"):
        if name == 0:
            return ("Public", "", ROOT)
        uri = abc.ns_uri(index)
        mark = abc.ns_mark(index)
        if unit.builtin:
            if mark is not None:
                v = ALL_VERSIONS if mark < 0xE294 else mark - 0xE294 + 1
            elif kind == "Package" and uri not in (AS3_URI, FLASH_PROXY_URI):
                v = VM_INTERNAL
            else:
                v = ALL_VERSIONS
            return ("Public", uri, v)
        return ("Public", abc.ns_uri_marked(index), ROOT)
    return (kind, abc.ns_uri(index), 0)


def matches(defn, lookup):
    if defn == lookup:
        return True
    if defn[0] == "Private" or lookup[0] == "Private" or defn[0] != lookup[0] or defn[1] != lookup[1]:
        return False
    return defn[0] != "Public" or defn[2] <= lookup[2]


def exactly_equal(a, b):
    if a == b:
        return True
    return a[0] != "Private" and a[0] == b[0] and a[1] == b[1] and a[2] == b[2]


class Unit:
    count = 0

    def __init__(self, abc, label, builtin):
        Unit.count += 1
        self.uid = Unit.count
        self.abc = abc
        self.label = label
        self.builtin = builtin

    def qname(self, index):
        """(namespace, local name) of a static name; a namespace set gives its
        first namespace in the builtin unit."""
        m = self.abc.multinames[index]
        if m[0] == "QName":
            return make_ns(self, self.abc, m[1]), self.abc.strings[m[2]]
        if m[0] == "Multiname" and self.builtin:
            return make_ns(self, self.abc, self.abc.ns_sets[m[2]][0]), self.abc.strings[m[1]]
        raise LoadError(1033)

    def lookup_names(self, index):
        """The namespaces and local name a class reference asks for."""
        m = self.abc.multinames[index]
        if m[0] == "QName":
            return [make_ns(self, self.abc, m[1])], self.abc.strings[m[2]]
        if m[0] == "Multiname":
            return [make_ns(self, self.abc, n) for n in self.abc.ns_sets[m[2]]], self.abc.strings[m[1]]
        raise LoadError(1107)


class Cls:
    def __init__(self, name, unit):
        self.name = name  # (namespace, local name)
        self.unit = unit
        self.super = None
        self.interfaces = []
        self.is_interface = False
        self.protected = None
        self.traits = []  # (namespace, local name, kind, slot id, flags)
        self.vt = None
        self.error = None


class VTable:
    def __init__(self):
        self.names = {}  # local name -> [(namespace, property)], front first
        self.total = 0
        self.slots = 0


def bucket_get(vt, name, ns):
    for entry_ns, prop in vt.names.get(name, []):
        if matches(entry_ns, ns):
            return prop
    return None


def bucket_insert(vt, name, ns, prop):
    bucket = vt.names.setdefault(name, [])
    for i, (entry_ns, _) in enumerate(bucket):
        if matches(entry_ns, ns):
            del bucket[i]
            break
    bucket.insert(0, (ns, prop))


def bucket_replace(vt, name, ns, prop):
    bucket = vt.names[name]
    for i, (entry_ns, _) in enumerate(bucket):
        if matches(entry_ns, ns):
            bucket[i] = (entry_ns, prop)
            return
    raise AssertionError("replace without an entry")


def all_interfaces(cls):
    out, seen, stack = [], set(), [cls]
    while stack:
        c = stack.pop()
        for i in c.interfaces:
            if not i.is_interface:
                raise LoadError(1111)
            if id(i) not in seen:
                seen.add(id(i))
                out.append(i)
                stack.append(i)
        if c.super is not None:
            stack.append(c.super)
    return out


def build_vtable(cls, with_interfaces):
    sup = cls.super.vt if cls.super is not None else None
    vt = VTable()
    if sup is not None:
        vt.names = copy.deepcopy(sup.names)
        vt.total = sup.total
        vt.slots = sup.slots
    inherited = vt.slots
    # Protected names of the superclass answer under this class's protected namespace too.
    if cls.protected is not None and cls.super is not None and cls.super.protected is not None:
        for name, bucket in list(sup.names.items()):
            for ns, prop in list(bucket):
                if exactly_equal(ns, cls.super.protected):
                    bucket_insert(vt, name, cls.protected, prop)
    # Declared slot ids are ignored under an ancestor from another file that has slots.
    ignore_ids = False
    a = cls.super
    while a is not None:
        if a.unit is not cls.unit and a.vt.slots > 0:
            ignore_ids = True
        a = a.super
    own = []
    for ns, name, kind, slot_id, _flags in cls.traits:
        if kind in ("Slot", "Const", "Class"):
            if slot_id == 0 or ignore_ids:
                sid = inherited + len(own)
                own.append(True)
            else:
                sid = slot_id - 1
                if sid < inherited:
                    raise LoadError(1107)
                pos = sid - inherited
                if pos < len(own) and own[pos]:
                    raise LoadError(1107)
                while len(own) <= pos:
                    own.append(False)
                own[pos] = True
            bucket_insert(vt, name, ns, ("Slot", sid))
        elif kind == "Method":
            found = bucket_get(vt, name, ns)
            if found is None:
                bucket_insert(vt, name, ns, ("Method", vt.total))
                vt.total += 1
            elif found[0] != "Method":
                raise LoadError(1107)
        elif kind in ("Getter", "Setter"):
            found = bucket_get(vt, name, ns)
            g = kind == "Getter"
            if found is None:
                bucket_insert(vt, name, ns, ("Virtual", vt.total if g else None, None if g else vt.total))
                vt.total += 1
            elif found[0] != "Virtual":
                raise LoadError(1107)
            elif (found[1] if g else found[2]) is None:
                prop = ("Virtual", vt.total, found[2]) if g else ("Virtual", found[1], vt.total)
                vt.total += 1
                bucket_replace(vt, name, ns, prop)
        else:
            raise LoadError(1107)
    vt.slots = inherited + len(own)
    if with_interfaces:
        public_any = ("Public", "", VM_INTERNAL)
        for iface in all_interfaces(cls):
            for ns, name, _kind, _sid, _flags in iface.traits:
                if ns[0] == "Public" and ns[1] == "":
                    continue
                prop = bucket_get(vt, name, public_any)
                if prop is not None:
                    bucket_insert(vt, name, ns, prop)
    return vt


class Domain:
    def __init__(self):
        self.classes = []  # (Cls), in export order; first export of a name wins

    def find(self, namespaces, name):
        for c in self.classes:
            if c.name[1] == name and any(matches(c.name[0], ns) for ns in namespaces):
                return c
        return None

    def export(self, cls):
        if self.find([cls.name[0]], cls.name[1]) is None:
            self.classes.append(cls)


def meets(t_ns, t_name, t_cls, s_ns, s_name, s_cls):
    if t_name != s_name:
        return False
    if matches(s_ns, t_ns):
        return True
    return (t_cls.protected is not None and exactly_equal(t_cls.protected, t_ns)
            and s_cls.protected is not None and exactly_equal(s_cls.protected, s_ns))


def validate(cls, is_class_side):
    sup = cls.super
    if sup is None:
        return
    if sup.final and not is_class_side:
        raise LoadError(1103)
    if sup.is_interface:
        raise LoadError(1110)
    for t_ns, t_name, t_kind, _sid, t_flags in cls.traits:
        decided = False
        a = sup
        while a is not None and not decided:
            for s_ns, s_name, s_kind, _s, s_flags in a.traits:
                if not meets(t_ns, t_name, cls, s_ns, s_name, a):
                    continue
                if {s_kind, t_kind} == {"Getter", "Setter"}:
                    continue
                if t_kind == "Class":
                    raise LoadError(1059)
                if t_kind in ("Slot", "Const"):
                    decided = True
                    break
                if s_kind == t_kind and not (s_flags & 1) and (t_flags & 2):
                    decided = True
                    break
                raise LoadError(1053)
            a = a.super
        if not decided and (t_flags & 2):
            raise LoadError(1053)


def load_unit(domain, unit, class_class, out, preloaded=None):
    abc = unit.abc
    pending = dict(preloaded or {})

    def load_class(index):
        if index in pending:
            return pending[index]
        inst = abc.instances[index]
        cls = Cls(unit.qname(inst["name"]), unit)
        cls.final = inst["final"]
        cls.is_interface = inst["interface"]
        if inst["protected_ns"] is not None:
            cls.protected = make_ns(unit, abc, inst["protected_ns"])
        if inst["super"]:
            nss, name = unit.lookup_names(inst["super"])
            cls.super = domain.find(nss, name) or raise_(1014)
        for i in inst["interfaces"]:
            nss, name = unit.lookup_names(i)
            cls.interfaces.append(domain.find(nss, name) or raise_(1014))
        static = Cls((cls.name[0], cls.name[1] + "$"), unit)
        static.final = True
        static.protected = cls.protected
        static.super = class_class[0]
        pending[index] = cls
        cls.traits = traits_of(inst["traits"])
        static.traits = traits_of(abc.classes[index]["traits"])
        validate(cls, False)
        validate(static, True)
        cls.vt = build_vtable(cls, True)
        static.vt = build_vtable(static, True)
        cls.static = static
        return cls

    def traits_of(raw):
        for t in raw:
            if t.kind == "Class":
                load_class(t.class_index)
            if t.kind == "Function":
                raise LoadError(1107)
        return own_traits(unit, raw)

    for index in range(len(abc.instances)):
        label = "%s:%d" % (unit.label, index)
        try:
            cls = load_class(index)
        except LoadError as e:
            name = abc.qualified(abc.instances[index]["name"])
            out.append("%s %s error %d" % (label, name, e.code))
            return False
        domain.export(cls)
        out.append("%s %s i %d %d c %d %d" % (label, abc.qualified(abc.instances[index]["name"]),
                                              cls.vt.slots, cls.vt.total, cls.static.vt.slots, cls.static.vt.total))
    return True


def raise_(code):
    raise LoadError(code)


def own_traits(unit, raw):
    return [unit.qname(t.name) + (t.kind, t.slot_id, (1 if t.final else 0) | (2 if t.override else 0)) for t in raw]


def bootstrap(domain, unit, class_class):
    """Object's and Class's instance sides, then their class sides, as the
    builtin bootstrap makes them before any other class: every class side
    extends Class's instance side."""
    abc = unit.abc
    names = [abc.qualified(i["name"]) for i in abc.instances]
    made = {}
    for k in (names.index("Object"), names.index("Class")):
        inst = abc.instances[k]
        cls = Cls(unit.qname(inst["name"]), unit)
        cls.final = inst["final"]
        if inst["super"]:
            cls.super = made[names.index("Object")]
        cls.traits = own_traits(unit, inst["traits"])
        cls.vt = build_vtable(cls, True)
        made[k] = cls
        domain.export(cls)
    class_class[0] = made[names.index("Class")]
    for k, cls in made.items():
        static = Cls((cls.name[0], cls.name[1] + "$"), unit)
        static.final = True
        static.super = class_class[0]
        static.traits = own_traits(unit, abc.classes[k]["traits"])
        static.vt = build_vtable(static, True)
        cls.static = static
    return made


def main():
    builtin = Unit(abcfile.Abc(open(sys.argv[1], "rb").read()), "builtin", True)
    out = []
    domain = Domain()
    class_class = [None]
    made = bootstrap(domain, builtin, class_class)
    if load_unit(domain, builtin, class_class, out, made):
        for path in sys.argv[2:]:
            data = open(path, "rb").read()
            blocks = abcfile.abc_blocks(data) if path.endswith(".swf") else [data]
            for n, block in enumerate(blocks):
                movie = Unit(abcfile.Abc(block), "%s#%d" % (os.path.basename(path), n), False)
                if not load_unit(domain, movie, class_class, out):
                    break
    sys.stdout.write("".join(line + "\n" for line in out))


if __name__ == "__main__":
    main()
