#!/usr/bin/env python3
"""Writes RegExpCases.hx: generated (pattern, flags, subject) cases for the
RegExps program, in the syntax both ECMAScript (with the u flag) and the
player accept. Each pattern is built as a tree, so whether it can match empty
text is known, and subjects are made from texts the pattern matches, mutated
and set among ASCII, Latin-1, UTF-16, astral and line-break units.
Quantifiers without a bound apply only to single characters, so no case
backtracks for long. A fixed generator makes the same file on every run.

usage: regexp_cases.py OUT.hx [COUNT]
"""
import sys


class Lcg:
    def __init__(self, seed):
        self.s = seed

    def below(self, n):
        self.s = (self.s * 6364136223846793005 + 1442695040888963407) % (1 << 64)
        return (self.s >> 33) % n

    def pick(self, seq):
        return seq[self.below(len(seq))]

    def chance(self, percent):
        return self.below(100) < percent


R = Lcg(20261219)

# Literal characters of patterns (code points).
LITERALS = [ord(c) for c in "abcxyzABXZ019_- "] + [0xE9, 0xC9, 0x3B1, 0x391, 0x436, 0x1F600, 0x1D4B3]
# Characters that must be escaped to stand for themselves.
SYNTAX = [ord(c) for c in ".*+?()[]{}|^$\\/"]
# Units that subjects are made of besides the matched texts: lone
# surrogates, line breaks of both kinds, a no-break space and characters
# that fold to ASCII letters under case-insensitive matching.
NOISE = [ord(c) for c in "abcxyzABCXYZ0123456789_-.,;:!?()[]{}*+$^ "] + [
    0x0A, 0x0D, 0x09, 0xE9, 0xC9, 0xFF, 0x3B1, 0x391, 0x3B2, 0x436, 0x416, 0x20AC, 0x1F600, 0x1F601, 0x1D4B3]
RARE = [0xA0, 0x2028, 0x17F, 0x212A, 0xD800, 0xDC00]


class Node:
    """kind: char, class, dot, esc, bol, eol, wordb, group, ncgroup, look,
    alt, seq, rep, ref."""

    def __init__(self, kind, **kw):
        self.kind = kind
        self.__dict__.update(kw)


def quote_char(cp, in_class=False):
    if in_class:
        if cp in (ord("]"), ord("\\"), ord("^"), ord("-")):
            return "\\" + chr(cp)
        return chr(cp)
    if cp in SYNTAX:
        return "\\" + chr(cp)
    return chr(cp)


class Gen:
    def __init__(self):
        self.groups = 0
        self.closed = []  # groups already closed, usable by references

    def atom(self, depth):
        k = R.below(100)
        if k < 34:
            if R.chance(12):
                cp = R.pick(SYNTAX)
            else:
                cp = R.pick(LITERALS)
            if R.chance(8) and cp < 0x10000 and cp > 0x20:
                return Node("char", cp=cp, text="\\u%04x" % cp if R.chance(50) else "\\x%02x" % cp if cp < 256 else "\\u%04X" % cp)
            return Node("char", cp=cp, text=quote_char(cp))
        if k < 50:
            return self.klass()
        if k < 56:
            return Node("dot")
        if k < 68:
            return Node("esc", which=R.pick("dDwWsS"))
        if k < 71:
            return Node("bol")
        if k < 74:
            return Node("eol")
        if k < 77:
            return Node("wordb", neg=R.chance(30))
        if k < 80 and self.closed:
            return Node("ref", n=R.pick(self.closed))
        if depth < 3:
            if k < 90:
                self.groups += 1
                n = self.groups
                inner = self.alternation(depth + 1)
                self.closed.append(n)
                return Node("group", inner=inner, n=n)
            if k < 95:
                return Node("ncgroup", inner=self.alternation(depth + 1))
            return Node("look", neg=R.chance(40), inner=self.alternation(depth + 1))
        return Node("char", cp=ord("a"), text="a")

    def klass(self):
        items = []
        for _ in range(1 + R.below(3)):
            k = R.below(10)
            if k < 4:
                cp = R.pick(LITERALS + SYNTAX)
                items.append(("one", cp, quote_char(cp, True)))
            elif k < 8:
                lo, hi = R.pick([("a", "f"), ("a", "z"), ("A", "Z"), ("0", "5"), ("x", "z"),
                                 ("\u00e0", "\u00ff"), ("\u03b1", "\u03c9"), ("\u0430", "\u044f"),
                                 ("\U0001F600", "\U0001F64F")])
                items.append(("range", (ord(lo), ord(hi)), quote_char(ord(lo), True) + "-" + quote_char(ord(hi), True)))
            else:
                w = R.pick("dws")
                items.append(("esc", w, "\\" + w))
        neg = R.chance(25)
        return Node("class", items=items, neg=neg)

    def quantified(self, depth):
        a = self.atom(depth)
        if a.kind in ("bol", "eol", "wordb", "look"):
            return a
        if not R.chance(40):
            return a
        single = a.kind in ("char", "class", "dot", "esc", "ref")
        if single:
            q = R.pick(["*", "+", "?", "{2}", "{1,3}", "{0,2}", "{2,}"])
        else:
            q = R.pick(["?", "{2}", "{0,2}", "{1,2}"])
        lazy = R.chance(25)
        lo = {"*": 0, "?": 0, "{0,2}": 0}.get(q, 1)
        return Node("rep", inner=a, q=q + ("?" if lazy else ""), lo=lo)

    def sequence(self, depth):
        return Node("seq", items=[self.quantified(depth) for _ in range(1 + R.below(4 if depth == 0 else 3))])

    def alternation(self, depth):
        if R.chance(20 if depth == 0 else 30):
            return Node("alt", items=[self.sequence(depth) for _ in range(2 + R.below(2))])
        return self.sequence(depth)


def source(n):
    k = n.kind
    if k == "char":
        return n.text
    if k == "class":
        return "[" + ("^" if n.neg else "") + "".join(i[2] for i in n.items) + "]"
    if k == "dot":
        return "."
    if k == "esc":
        return "\\" + n.which
    if k == "bol":
        return "^"
    if k == "eol":
        return "$"
    if k == "wordb":
        return "\\B" if n.neg else "\\b"
    if k == "ref":
        return "\\%d" % n.n
    if k == "group":
        return "(" + source(n.inner) + ")"
    if k == "ncgroup":
        return "(?:" + source(n.inner) + ")"
    if k == "look":
        return ("(?!" if n.neg else "(?=") + source(n.inner) + ")"
    if k == "alt":
        return "|".join(source(i) for i in n.items)
    if k == "seq":
        texts = [source(i) for i in n.items]
        # A reference followed by a digit would read as a larger number.
        for j in range(len(texts) - 1):
            if n.items[j].kind == "ref" and texts[j + 1][:1].isdigit():
                texts[j] = "(?:" + texts[j] + ")"
        return "".join(texts)
    if k == "rep":
        return source(n.inner) + n.q
    raise ValueError(k)


def nullable(n):
    k = n.kind
    if k in ("char", "class", "dot", "esc"):
        return False
    if k in ("bol", "eol", "wordb", "look", "ref"):
        return True
    if k in ("group", "ncgroup"):
        return nullable(n.inner)
    if k == "alt":
        return any(nullable(i) for i in n.items)
    if k == "seq":
        return all(nullable(i) for i in n.items)
    if k == "rep":
        return n.lo == 0 or nullable(n.inner)
    raise ValueError(k)


def sample(n, out):
    """Appends a text the node may match (not always: references,
    assertions and negated classes are guessed)."""
    k = n.kind
    if k == "char":
        out.append(n.cp)
    elif k == "class":
        if n.neg:
            out.append(R.pick(NOISE))
            return
        kind, v, _ = R.pick(n.items)
        if kind == "one":
            out.append(v)
        elif kind == "range":
            out.append(v[0] + R.below(v[1] - v[0] + 1))
        else:
            out.append(ord(R.pick({"d": "0123456789", "w": "abzAZ09_", "s": " \t\n"}[v])))
    elif k == "dot":
        out.append(R.pick(NOISE))
    elif k == "esc":
        pools = {"d": "0123456789", "D": "a-\u00e9 ", "w": "azAZ09_", "W": " -.\u00e9\u03b1",
                 "s": " \t\n\r", "S": "ax1\u00e9"}
        out.append(ord(R.pick(pools[n.which])))
    elif k in ("group", "ncgroup"):
        sample(n.inner, out)
    elif k == "alt":
        sample(R.pick(n.items), out)
    elif k == "seq":
        for i in n.items:
            sample(i, out)
    elif k == "rep":
        times = {"*": 3, "+": 3, "?": 1, "{2}": 2, "{1,3}": 3, "{0,2}": 2, "{2,}": 4, "{1,2}": 2}[n.q.rstrip("?") or "?"]
        for _ in range(n.lo + R.below(times - n.lo + 1) if times >= n.lo else n.lo):
            sample(n.inner, out)


def noise(count):
    return [R.pick(RARE) if R.chance(4) else R.pick(NOISE) for _ in range(count)]


def utf16(cps):
    units = []
    for cp in cps:
        if cp >= 0x10000:
            cp -= 0x10000
            units += [0xD800 + (cp >> 10), 0xDC00 + (cp & 0x3FF)]
        else:
            units.append(cp)
    return units


def subject(tree):
    cps = noise(R.below(4))
    for _ in range(1 + R.below(2)):
        m = []
        sample(tree, m)
        if R.chance(25) and m:  # one character changed
            m[R.below(len(m))] = R.pick(NOISE)
        if R.chance(20):  # case changed
            m = [ord(chr(c).swapcase()) if len(chr(c).swapcase()) == 1 else c for c in m]
        cps += m + noise(R.below(4))
    return utf16(cps)[:40]


FLAGS = ["", "g", "g", "g", "i", "gi", "gi", "m", "gm", "s", "gs", "gim", "gms", "gis"]


def main():
    out = sys.argv[1]
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 2620
    cases = []
    seen = set()
    while len(cases) < count:
        g = Gen()
        tree = g.alternation(0)
        src = source(tree)
        if len(src) > 40:
            continue
        flags = R.pick(FLAGS)
        empty = nullable(tree)
        for _ in range(5):
            subj = subject(tree)
            key = (src, flags, tuple(subj))
            if key in seen:
                continue
            seen.add(key)
            cases.append((utf16([ord(c) for c in src]), flags, subj, empty))
            if len(cases) == count:
                break
    with open(out, "w", encoding="utf-8") as f:
        f.write("// Made by regexp_cases.py; (source units, flags, subject units, can match empty).\n")
        f.write("class RegExpCases {\n    public static var all:Array<Array<Dynamic>> = [\n")
        for src, flags, subj, empty in cases:
            f.write("        [[%s], \"%s\", [%s], %s],\n" % (",".join(map(str, src)), flags, ",".join(map(str, subj)),
                                                          "true" if empty else "false"))
        f.write("    ];\n}\n")


if __name__ == "__main__":
    main()
