#!/usr/bin/env python3
"""Prints the ActionScript 3 bytecode of a SWF's scripts, to read what a movie does.

    scripts/abc-dis.py MOVIE.swf [NAME]       method bodies whose name holds NAME
    scripts/abc-dis.py --classes MOVIE.swf    each class and its superclass
    scripts/abc-dis.py --listeners MOVIE.swf  each addEventListener call and its arguments
    scripts/abc-dis.py --check MOVIE.swf...   every body decodes whole (status 1 if not)

A body is printed as `== abcN methodM Class.name`, then one op a line with its
offset and operands (names, strings and numbers from the pools, branch
targets as offsets), then its handlers as `catch FROM-TO -> TARGET type T`.
Methods are named by the traits that hold them (`Class.<init>`, `Class$.f`
for a static, `get x`/`set x`); a closure is `anonM`. A listener line gives the
event type and the handler as the code wrote them (`Event.ENTER_FRAME`,
`this.onFrame`, `function#M`), `?` where the argument is computed. --check
decodes every body and checks that each branch, switch case and handler
range lands on an op; it names each body that does not.
The ops are read by the names tool's decoder (builtin-names.py), so both read
bytecode one way.
"""
import argparse
import importlib.util
import os
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "as3lib", "tools"))
import abcfile  # noqa: E402

_spec = importlib.util.spec_from_file_location("builtin_names", os.path.join(HERE, "builtin-names.py"))
names_tool = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(names_tool)

# Op names; operand kinds come from the decoder, and these say how to show them:
# m a multiname, s a string, i/U/d an int, uint or double pool entry, M a method.
OPS = {
    0x01: "bkpt", 0x02: "nop", 0x03: "throw", 0x04: "getsuper m", 0x05: "setsuper m", 0x06: "dxns s",
    0x07: "dxnslate", 0x08: "kill", 0x09: "label", 0x0C: "ifnlt", 0x0D: "ifnle", 0x0E: "ifngt", 0x0F: "ifnge",
    0x10: "jump", 0x11: "iftrue", 0x12: "iffalse", 0x13: "ifeq", 0x14: "ifne", 0x15: "iflt", 0x16: "ifle",
    0x17: "ifgt", 0x18: "ifge", 0x19: "ifstricteq", 0x1A: "ifstrictne", 0x1B: "lookupswitch", 0x1C: "pushwith",
    0x1D: "popscope", 0x1E: "nextname", 0x1F: "hasnext", 0x20: "pushnull", 0x21: "pushundefined",
    0x23: "nextvalue", 0x24: "pushbyte", 0x25: "pushshort", 0x26: "pushtrue", 0x27: "pushfalse",
    0x28: "pushnan", 0x29: "pop", 0x2A: "dup", 0x2B: "swap", 0x2C: "pushstring s", 0x2D: "pushint i",
    0x2E: "pushuint U", 0x2F: "pushdouble d", 0x30: "pushscope", 0x31: "pushnamespace", 0x32: "hasnext2",
    0x35: "li8", 0x36: "li16", 0x37: "li32", 0x38: "lf32", 0x39: "lf64", 0x3A: "si8", 0x3B: "si16",
    0x3C: "si32", 0x3D: "sf32", 0x3E: "sf64", 0x40: "newfunction M", 0x41: "call", 0x42: "construct",
    0x43: "callmethod", 0x44: "callstatic M", 0x45: "callsuper m", 0x46: "callproperty m", 0x47: "returnvoid",
    0x48: "returnvalue", 0x49: "constructsuper", 0x4A: "constructprop m", 0x4C: "callproplex m",
    0x4E: "callsupervoid m", 0x4F: "callpropvoid m", 0x50: "sxi1", 0x51: "sxi8", 0x52: "sxi16",
    0x53: "applytype", 0x55: "newobject", 0x56: "newarray", 0x57: "newactivation", 0x58: "newclass",
    0x59: "getdescendants m", 0x5A: "newcatch", 0x5D: "findpropstrict m", 0x5E: "findproperty m",
    0x5F: "finddef m", 0x60: "getlex m", 0x61: "setproperty m", 0x62: "getlocal", 0x63: "setlocal",
    0x64: "getglobalscope", 0x65: "getscopeobject", 0x66: "getproperty m", 0x68: "initproperty m",
    0x6A: "deleteproperty m", 0x6C: "getslot", 0x6D: "setslot", 0x6E: "getglobalslot", 0x6F: "setglobalslot",
    0x70: "convert_s", 0x71: "esc_xelem", 0x72: "esc_xattr", 0x73: "convert_i", 0x74: "convert_u",
    0x75: "convert_d", 0x76: "convert_b", 0x77: "convert_o", 0x78: "checkfilter", 0x80: "coerce m",
    0x81: "coerce_b", 0x82: "coerce_a", 0x83: "coerce_i", 0x84: "coerce_d", 0x85: "coerce_s", 0x86: "astype m",
    0x87: "astypelate", 0x88: "coerce_u", 0x89: "coerce_o", 0x90: "negate", 0x91: "increment",
    0x92: "inclocal", 0x93: "decrement", 0x94: "declocal", 0x95: "typeof", 0x96: "not", 0x97: "bitnot",
    0xA0: "add", 0xA1: "subtract", 0xA2: "multiply", 0xA3: "divide", 0xA4: "modulo", 0xA5: "lshift",
    0xA6: "rshift", 0xA7: "urshift", 0xA8: "bitand", 0xA9: "bitor", 0xAA: "bitxor", 0xAB: "equals",
    0xAC: "strictequals", 0xAD: "lessthan", 0xAE: "lessequals", 0xAF: "greaterthan", 0xB0: "greaterequals",
    0xB1: "instanceof", 0xB2: "istype m", 0xB3: "istypelate", 0xB4: "in", 0xC0: "increment_i",
    0xC1: "decrement_i", 0xC2: "inclocal_i", 0xC3: "declocal_i", 0xC4: "negate_i", 0xC5: "add_i",
    0xC6: "subtract_i", 0xC7: "multiply_i", 0xD0: "getlocal0", 0xD1: "getlocal1", 0xD2: "getlocal2",
    0xD3: "getlocal3", 0xD4: "setlocal0", 0xD5: "setlocal1", 0xD6: "setlocal2", 0xD7: "setlocal3",
    0xEF: "debug", 0xF0: "debugline", 0xF1: "debugfile s", 0xF2: "bkptline", 0xF3: "timestamp",
}
BRANCHES = names_tool.BRANCHES
SWITCH = 0x1B


def multiname(abc, index):
    """A multiname as source would write it: `ns::name` for a package or
    namespace URI, `private::name`, the bare name for the public namespace and
    for a multiname (its namespace set left out)."""
    if index == 0:
        return "*"
    m = abc.multinames[index]
    if m[0] == "QName":
        kind = abc.namespaces[m[1]][0] if abc.namespaces[m[1]] else "any"
        name = abc.strings[m[2]]
        uri = abc.ns_uri(m[1]) if kind != "any" else ""
        if kind == "Private":
            return "private::" + name
        if kind in ("Protected", "StaticProtected"):
            return "protected::" + name
        return uri + "::" + name if uri and kind != "PackageInternal" else name
    if m[0] == "Multiname":
        return abc.strings[m[1]]
    if m[0] == "RTQName":
        return "(runtime)::" + abc.strings[m[1]]
    if m[0] == "TypeName":
        return "%s.<%s>" % (multiname(abc, m[1]), ", ".join(multiname(abc, p) for p in m[2]))
    return "[runtime name]"


def method_names(abc):
    """The name of each method index that a trait holds."""
    out = {}

    def add(prefix, traits):
        for t in traits:
            if t.kind in ("Method", "Getter", "Setter", "Function"):
                out[t.method] = "%s%s%s" % (prefix, {"Getter": "get ", "Setter": "set "}.get(t.kind, ""),
                                            multiname(abc, t.name))

    for i, inst in enumerate(abc.instances):
        cls = multiname(abc, inst["name"])
        out[inst["init"]] = cls + ".<init>"
        out[abc.classes[i]["init"]] = cls + "$.<cinit>"
        add(cls + ".", inst["traits"])
        add(cls + "$.", abc.classes[i]["traits"])
    for n, script in enumerate(abc.scripts):
        out.setdefault(script["init"], "script%d.<init>" % n)
        add("", script["traits"])
    return out


def operand_text(abc, shape, args):
    kind = shape.split(" ")[1] if " " in shape else ""
    if not args:
        return ""
    first, rest = args[0], list(args[1:])
    shown = {"m": lambda v: multiname(abc, v), "s": lambda v: repr(abc.strings[v]),
             "i": lambda v: str(abc.ints[v]), "U": lambda v: str(abc.uints[v]),
             "d": lambda v: repr(abc.doubles[v]), "M": lambda v: "method%d" % v}.get(kind)
    head = shown(first) if shown else str(first)
    return " ".join([head] + [str(v) for v in rest])


def listing(abc, body):
    lines = []
    for at, op, args, _ in names_tool.read_code(body["code"]):
        shape = OPS.get(op, "op%#x" % op)
        if op in BRANCHES:
            text = "-> %d" % args[0]
        elif op == SWITCH:
            text = "default -> %d, cases -> %s" % (args[0], ", ".join(str(t) for t in args[1:]))
        elif op == 0x24:
            text = str(args[0] - 256 if args[0] > 127 else args[0])
        elif op == 0x25:
            # A 16-bit value, sign-extended.
            v = args[0] & 0xFFFF
            text = str(v - 0x10000 if v & 0x8000 else v)
        else:
            text = operand_text(abc, shape, args)
        lines.append(("%6d  %s %s" % (at, shape.split(" ")[0], text)).rstrip())
    for frm, to, target, exc_type, _ in body["exceptions"]:
        lines.append("  catch %d-%d -> %d type %s" % (frm, to, target, multiname(abc, exc_type)))
    return lines


def decode_problems(body):
    """What in a body does not land on an op: branch and switch targets,
    handler ranges and targets; or why it does not decode."""
    code = body["code"]
    try:
        ops = list(names_tool.read_code(code))
    except (names_tool.Unsupported, abcfile.Truncated) as e:
        return ["does not decode: %s" % (e or "truncated")]
    starts = {at for at, _, _, _ in ops}
    ends = starts | {len(code)}
    out = []
    if ops and ops[-1][3] != len(code):
        out.append("the last op ends at %d of %d bytes" % (ops[-1][3], len(code)))
    # Only ops that can run: compilers leave dead branches after a return,
    # some of them to the end of the code or into the middle of an op.
    by_start = {at: (op, args, nxt) for at, op, args, nxt in ops}
    todo = [0] + [target for _, _, target, _, _ in body["exceptions"]]
    seen = set()
    while todo:
        at = todo.pop()
        if at in seen or at not in by_start:
            continue
        seen.add(at)
        op, args, nxt = by_start[at]
        targets = args if op == SWITCH else args[:1] if op in BRANCHES else ()
        out += ["the branch at %d goes to %d, inside an op" % (at, t) for t in targets if t not in starts]
        todo += [t for t in targets if t in starts]
        if op not in names_tool.ENDS:
            todo.append(nxt)
    for frm, to, target, _, _ in body["exceptions"]:
        if frm not in starts or to not in ends or target not in starts or frm >= to:
            out.append("the handler %d-%d -> %d does not fit the ops" % (frm, to, target))
    return out


# Ops that push one value and take none, as the listener finder follows them.
def simple_push(abc, op, args):
    if 0xD0 <= op <= 0xD3 or op == 0x62:
        n = op - 0xD0 if op != 0x62 else args[0]
        return "this" if n == 0 else "local%d" % n
    if op == 0x60:
        return multiname(abc, args[0]).split("::")[-1]
    if op in (0x5D, 0x5E):
        return ""
    if op == 0x65:
        return "scope%d" % args[0]
    if op == 0x2C:
        return repr(abc.strings[args[0]])
    if op == 0x40:
        return "function#%d" % args[0]
    if op == 0x20:
        return "null"
    if op in (0x26, 0x27):
        return "true" if op == 0x26 else "false"
    if op in (0x24, 0x25):
        return str(args[0])
    return None


COERCIONS = {0x70, 0x73, 0x74, 0x75, 0x76, 0x80, 0x81, 0x82, 0x83, 0x84, 0x85, 0x88, 0x89}


def listeners(abc, body):
    """(offset, receiver, event type, handler) text of each addEventListener call in a body,
    followed on a small stack of the names and constants pushed before it;
    anything else pushed reads as `?`."""
    out = []
    stack = []
    for at, op, args, _ in names_tool.read_code(body["code"]):
        pushed = simple_push(abc, op, args)
        if pushed is not None:
            stack.append(pushed)
        elif op == 0x66:
            base = stack.pop() if stack else "?"
            name = multiname(abc, args[0]).split("::")[-1]
            stack.append(name if base == "" else "%s.%s" % (base, name))
        elif op == 0x6C and stack:
            stack.append("%s.slot%d" % (stack.pop() or "?", args[0]))
        elif op in COERCIONS:
            pass
        elif op in (0x46, 0x4F, 0x4C) and multiname(abc, args[0]).split("::")[-1] == "addEventListener":
            argc = args[1]
            given = (["?"] * argc + stack)[-argc:] + ["?", "?"]
            receiver = stack[-argc - 1] if len(stack) > argc else "?"
            out.append((at, receiver, given[0] or "?", given[1] or "?"))
            stack = []
        else:
            stack = []
    return out


def main():
    p = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    mode = p.add_mutually_exclusive_group()
    mode.add_argument("--classes", action="store_true")
    mode.add_argument("--listeners", action="store_true")
    mode.add_argument("--check", action="store_true")
    p.add_argument("movie")
    p.add_argument("more", nargs="*", help="NAME to list, or more movies with --check")
    a = p.parse_args()
    movies = [a.movie] + (a.more if a.check else [])
    wanted = None if a.check or not a.more else a.more[0]
    status = 0
    for movie in movies:
        try:
            blocks = [abcfile.Abc(b) for b in abcfile.abc_blocks(open(movie, "rb").read())]
        except (OSError, ValueError, abcfile.Truncated, struct.error) as e:
            print("%s: cannot read: %s" % (movie, e))
            status = 2
            continue
        for n, abc in enumerate(blocks):
            names = method_names(abc)
            if a.classes:
                for inst in abc.instances:
                    print("abc%d %s extends %s" % (n, multiname(abc, inst["name"]), multiname(abc, inst["super"])))
                continue
            for body in abc.bodies:
                name = names.get(body["method"], "anon%d" % body["method"])
                if a.check:
                    for problem in decode_problems(body):
                        print("%s: abc%d method%d %s: %s" % (movie, n, body["method"], name, problem))
                        status = max(status, 1)
                elif a.listeners:
                    for at, receiver, event, handler in listeners(abc, body):
                        call = receiver + ".addEventListener" if receiver else "addEventListener"
                        print("abc%d %s @%d: %s(%s, %s)" % (n, name, at, call, event, handler))
                elif wanted is None or wanted in name:
                    print("== abc%d method%d %s" % (n, body["method"], name))
                    print("\n".join(listing(abc, body)))
    return status


if __name__ == "__main__":
    sys.exit(main())
