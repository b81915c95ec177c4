#!/usr/bin/env python3
"""Writes BuiltinOverrides.as: one subclass of each non-final public class of
the library's declarations as the compiler sees them (the library.swf of its
SWC, one ABC per definition), overriding every public and flash_proxy method, getter and setter it
may override, with the declared types. The movie traces how many of its
classes were defined; the count it should reach goes to the file beside it
(BuiltinOverrides.expected).

    overrides.py LIBRARY_SWF OUTPUT_DIR
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "..", "..", "as3lib",
                                "tools"))
import abcfile  # noqa: E402

PROXY = "http://www.adobe.com/2006/actionscript/flash/proxy"
NUMERIC = {"Number", "int", "uint"}
DEFINED = set()  # (package, name) of every definition


def type_name(abc, index, imports):
    """The type as source names it, or None when a source outside the library
    cannot name it."""
    if not index:
        return "*"
    m = abc.multinames[index]
    if m[0] == "TypeName":
        base = type_name(abc, m[1], imports)
        param = type_name(abc, m[2][0], imports)
        return None if base is None or param is None else "Vector.<%s>" % param
    if m[0] == "QName":
        ns, name = abc.qname(index)
    elif m[0] == "Multiname":
        # The package of the set that defines the name.
        name = abc.strings[m[1]]
        found = [n for n in abc.ns_sets[m[2]]
                 if abc.namespaces[n][0] == "Package" and (abc.ns_uri(n), name) in DEFINED]
        if not found:
            return None
        ns = found[0]
    else:
        return None
    kind, _ = abc.namespaces[ns]
    uri = abc.ns_uri(ns)
    if kind != "Package":
        return None
    # A name the compiler left unresolved (a native's "*" as a public name,
    # a Vector of T as "<T>" in a package "Vector") has no source form: such
    # members are left out.
    if uri == "Vector" or (uri == "" and ("", name) not in DEFINED):
        return None
    if uri == "__AS3__.vec" and name.startswith("Vector"):
        return "Vector" if name == "Vector" else None
    if uri.startswith("__") or uri in ("avm2", "avmplus"):
        return None
    if not uri:
        return name
    imports.add(uri + "." + name)
    return uri + "." + name


def neutral(t):
    if t in NUMERIC:
        return "0"
    if t == "Boolean":
        return "false"
    if t == "*":
        return "undefined"
    return "null"


def member(abc, t, imports):
    """The source of one override, or None."""
    if t.final or t.kind not in ("Method", "Getter", "Setter"):
        return None
    ns, name = abc.qname(t.name)
    kind, _ = abc.namespaces[ns]
    uri = abc.ns_uri(ns)
    if kind == "Package" and uri == "":
        prefix = "public"
    elif kind == "Namespace" and uri == PROXY:
        prefix = "flash_proxy"
    else:
        return None
    info = abc.methods[t.method]
    ret = type_name(abc, info["return"], imports)
    params = [type_name(abc, p, imports) for p in info["params"]]
    if ret is None or None in params:
        return None
    required = len(params) - info.get("optional", 0)
    args = []
    for i, p in enumerate(params):
        default = "" if i < required else " = " + neutral(p)
        args.append("a%d:%s%s" % (i, p, default))
    if info["flags"] & 0x04:
        args.append("...rest")
    accessor = {"Getter": "get ", "Setter": "set "}.get(t.kind, "")
    body = "" if ret == "void" else "var r:%s; return r; " % ret
    return "    override %s function %s%s(%s):%s { %s}" % (prefix, accessor, name, ", ".join(args), ret, body)


def main():
    swf_path, out_dir = sys.argv[1], sys.argv[2]
    abcs = [abcfile.Abc(b) for b in abcfile.abc_blocks(open(swf_path, "rb").read())]
    for abc in abcs:
        for script in abc.scripts:
            for t in script["traits"]:
                ns, name = abc.qname(t.name)
                DEFINED.add((abc.ns_uri(ns), name))
    imports = set()
    classes = []
    for abc, inst in ((abc, inst) for abc in abcs for inst in abc.instances):
        ns, name = abc.qname(inst["name"])
        kind, _ = abc.namespaces[ns]
        if inst["final"] or inst["interface"] or kind != "Package":
            continue
        base = type_name(abc, inst["name"], imports)
        if base is None or base in ("Object", "Class", "Function"):
            continue
        init = abc.methods[inst["init"]]
        params = [type_name(abc, p, imports) for p in init["params"]]
        required = len(params) - init.get("optional", 0)
        if None in params[:required]:
            continue
        supers = ", ".join(neutral(p) for p in params[:required])
        members = [m for m in (member(abc, t, imports) for t in inst["traits"]) if m]
        n = len(classes)
        classes.append("class Over%d extends %s {\n    public function Over%d() { super(%s); }\n%s\n}\n" %
                       (n, base, n, supers, "\n".join(members)))
    names = ", ".join("Over%d" % i for i in range(len(classes)))
    head = "".join("import %s;\n" % i for i in sorted(imports | {"flash.display.Sprite", "flash.utils.flash_proxy"}))
    main_class = ("package {\n%s" % head + "public class BuiltinOverrides extends Sprite {\n"
                  "    public function BuiltinOverrides() {\n"
                  "        var all:Array = [%s];\n" % names +
                  "        var defined:int = 0;\n"
                  "        for each (var c:Class in all) if (c != null && c.prototype != null) defined++;\n"
                  "        trace(\"overrides defined \" + defined);\n"
                  "    }\n}\n}\n")
    rest = "%suse namespace flash_proxy;\n" % head + "\n".join(classes)
    os.makedirs(out_dir, exist_ok=True)
    with open(os.path.join(out_dir, "BuiltinOverrides.as"), "w") as f:
        f.write(main_class + rest)
    with open(os.path.join(out_dir, "BuiltinOverrides.expected"), "w") as f:
        f.write("overrides defined %d\n" % len(classes))


if __name__ == "__main__":
    main()
