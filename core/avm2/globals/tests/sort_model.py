#!/usr/bin/env python3
"""An independent model of Array sort, Array sortOn and Vector sort.

Writes random cases with the results and comparator call sequences the
model gives; sort_model_test.cpp runs each case through the machine's
natives and expects the same line. Usage: sort_model.py OUT [COUNT] [SEED]

Case line: METHOD VERSION | ARGS | ELEMENTS | ANSWERS => R=... A=... C=...
Value tokens: u undefined, z null, h hole, i:N int, n:X Number, s:TEXT
String, o:ID:f=TOK;g=TOK an Object with fields (shown as o:ID).
"""
import math
import random
import struct
import sys

CASEINSENSITIVE, DESCENDING, UNIQUESORT, RETURNINDEXEDARRAY, NUMERIC = 1, 2, 4, 8, 16


class SortError(Exception):
    pass


# --- values -----------------------------------------------------------

def kind(t):
    return t.split(":", 1)[0]


def payload(t):
    return t.split(":", 1)[1]


def num_of_token(t):
    p = payload(t)
    return float("nan") if p == "NaN" else float(p)


def short(t):
    """How a value shows in the array and call texts."""
    if kind(t) == "o":
        return "o:" + t.split(":")[1]
    return t


def field(t, name):
    if kind(t) != "o":
        return "u"
    for pair in t.split(":", 2)[2].split(";"):
        if pair and pair.split("=", 1)[0] == name:
            return pair.split("=", 1)[1]
    return "u"


def number_text(d):
    if math.isnan(d):
        return "NaN"
    if math.isinf(d):
        return "Infinity" if d > 0 else "-Infinity"
    if d == int(d) and abs(d) < 1e21:
        return str(int(d))
    return repr(d)


def to_string(t):
    k = kind(t)
    if t == "u":
        return "undefined"
    if t == "z":
        return "null"
    if k == "i":
        return str(int(payload(t)))
    if k == "n":
        return number_text(num_of_token(t))
    if k == "s":
        return payload(t)
    if k == "o":
        return "[object Object]"
    raise ValueError(t)


def to_number(t):
    k = kind(t)
    if t == "u":
        return float("nan")
    if t == "z":
        return 0.0
    if k in ("i", "n"):
        return num_of_token(t)
    if k == "s":
        s = payload(t)
        if s == "":
            return 0.0
        if s.isdigit():
            return float(s)
        return float("nan")
    return float("nan")


def to_int32(d):
    if math.isnan(d) or math.isinf(d):
        return 0
    i = int(math.trunc(d)) % (1 << 32)
    return i - (1 << 32) if i >= (1 << 31) else i


def to_uint32(d):
    if math.isnan(d) or math.isinf(d):
        return 0
    return int(math.trunc(d)) % (1 << 32)


def units(s):
    return list(s.encode("utf-16-le"))[::2]  # ASCII texts only


def sgn(x):
    return (x > 0) - (x < 0)


def str_order(a, b, fold):
    x, y = to_string(a), to_string(b)
    if fold:
        x, y = x.lower(), y.lower()
    return sgn((x > y) - (x < y))


def small_integer(t):
    lo, hi = -(1 << 28), (1 << 28) - 1
    if kind(t) == "i":
        i = int(payload(t))
        return i if lo <= i <= hi else None
    if kind(t) == "n":
        d = num_of_token(t)
        if math.isnan(d) or d != math.trunc(d) or not lo <= d <= hi:
            return None
        if d == 0 and math.copysign(1, d) < 0:
            return None
        return int(d)
    return None


def numeric_order(a, b, version):
    if version <= 10:
        x, y = small_integer(a), small_integer(b)
        if x is not None and y is not None:
            p = ((x - y) * 8) % (1 << 32)
            if p >= 1 << 31:
                p -= 1 << 32
            return sgn(p)
    x, y = to_number(a), to_number(b)
    if math.isnan(x):
        return 0 if math.isnan(y) else 1
    if math.isnan(y):
        return -1
    return sgn((x > y) - (x < y))


def builtin_order(a, b, options, version):
    if options & NUMERIC:
        return numeric_order(a, b, version)
    return str_order(a, b, options & CASEINSENSITIVE)


# --- the quicksort ----------------------------------------------------

def qsort(s, lo, hi, cmp):
    """Sorts s[lo:hi] in place."""
    while True:
        n = hi - lo
        if n < 2:
            return
        if n == 2:
            if cmp(s[lo], s[lo + 1]) > 0:
                s[lo], s[lo + 1] = s[lo + 1], s[lo]
            return
        if n == 3:
            if cmp(s[lo], s[lo + 1]) > 0:
                s[lo], s[lo + 1] = s[lo + 1], s[lo]
            if cmp(s[lo + 1], s[lo + 2]) <= 0:
                return
            s[lo + 1], s[lo + 2] = s[lo + 2], s[lo + 1]
            if cmp(s[lo], s[lo + 1]) > 0:
                s[lo], s[lo + 1] = s[lo + 1], s[lo]
            return
        m = lo + n // 2
        s[lo], s[m] = s[m], s[lo]
        pivot = s[lo]
        i, j = 0, n
        while True:
            while i + 1 < n and cmp(s[lo + i + 1], pivot) <= 0:
                i += 1
            d = i + 1
            k = j - 1
            while k >= 1 and cmp(s[lo + k], pivot) >= 0:
                k -= 1
            if k < 1:
                k = 0
                break
            if k <= i:
                break
            s[lo + d], s[lo + k] = s[lo + k], s[lo + d]
            j, i = k, d
        s[lo], s[lo + k] = s[lo + k], s[lo]
        if k < n - d:
            qsort(s, lo, lo + k, cmp)
            lo = lo + d
        else:
            qsort(s, lo + d, hi, cmp)
            hi = lo + k


# --- the comparators --------------------------------------------------

class Run:
    def __init__(self, version, answers):
        self.version = version
        self.answers = answers
        self.next_answer = 0
        self.calls = []
        self.unique = True

    def user(self, how, a, b, as_number):
        self.calls.append(short(a) + "~" + short(b))
        if how == "eq":
            r = "i:0"
        elif how == "cons":
            r = "i:%d" % sgn((short(a) > short(b)) - (short(a) < short(b)))
        else:
            r = self.answers[self.next_answer % len(self.answers)]
            self.next_answer += 1
        d = to_number(r)
        if as_number:
            return 0 if math.isnan(d) else sgn(d)
        return sgn(to_int32(d))

    def array_rule(self, a, b, descending, proper):
        if a == "u" and b == "u":
            self.unique = False
            return 0
        if a == "u":
            return 1
        if b == "u":
            return -1
        r = proper()
        if r == 0:
            self.unique = False
        return -r if descending else r


def resolve(tokens):
    return ["u" if t == "h" else t for t in tokens]


def numeric_precheck(values):
    for v in values:
        if kind(v) in ("i", "n"):
            continue
        if math.isnan(to_number(v)):
            raise SortError("err:1034")


def parse_sort_args(args):
    if args == "none":
        return None, 0
    k, rest = args.split(":", 1)
    if k == "num":
        return None, to_uint32(num_of_token(rest)) & 31
    if k == "bad":
        raise SortError("err:1034")
    parts = rest.split(":", 1)
    how = parts[0]
    if len(parts) == 1:
        return how, 0
    second = parts[1]
    if kind(second) not in ("i", "n"):
        raise SortError("err:1034")
    return how, to_uint32(num_of_token(second)) & 31


def postprocess(elements, entries, options, unique, one_field):
    if options & UNIQUESORT and not unique:
        return "0", elements
    if options & RETURNINDEXEDARRAY:
        return "idx:" + ",".join(str(i) for i, _ in entries), elements
    out = []
    for index, value in entries:
        current = elements[index]
        if one_field and value != "u":
            out.append(value)
        elif current != "h":
            out.append(current)
        elif not one_field and value != "u":
            out.append(value)
        else:
            out.append("h")
    return "self", out


def array_sort(version, args, elements, answers):
    run = Run(version, answers)
    how, options = parse_sort_args(args)
    values = resolve(elements)
    entries = list(enumerate(values))
    descending = options & DESCENDING
    if how is not None:
        as_number = version >= 13
        cmp = lambda x, y: run.array_rule(x[1], y[1], descending, lambda: run.user(how, x[1], y[1], as_number))
    else:
        if options & NUMERIC:
            numeric_precheck(values)
        cmp = lambda x, y: run.array_rule(x[1], y[1], descending, lambda: builtin_order(x[1], y[1], options, version))
    qsort(entries, 0, len(entries), cmp)
    r, out = postprocess(elements, entries, options, run.unique, False)
    return r, out, run.calls


def parse_list(spec):
    """A token, or a:TOK,TOK for an Array of them."""
    if spec.startswith("a:"):
        body = spec[2:]
        return True, ([t for t in body.split(",")] if body else [])
    return False, [spec]


def array_sort_on(version, args, elements, answers):
    run = Run(version, answers)
    names_spec, options_spec = args.split(" ")
    names_array, names = parse_list(names_spec[len("names="):])
    if names_array:
        names = [to_string(t) for t in names]
    elif kind(names[0]) == "s":
        names = [payload(names[0])]
    else:
        names = []
    options_array, options = parse_list(options_spec[len("opts="):])
    options = [to_uint32(to_number(t)) & 31 for t in options]
    if len(options) != len(names):
        options = [0 if options_array else options[0]] * len(names)
    common = options[0] & (UNIQUESORT | RETURNINDEXEDARRAY) if options else 0
    values = resolve(elements)
    if len(names) == 1:
        opts = options[0]
        entries = [(i, v, field(v, names[0])) for i, v in enumerate(values)]
        cmp = lambda x, y: run.array_rule(x[1], y[1], opts & DESCENDING,
                                          lambda: builtin_order(x[2], y[2], opts, version))
        qsort(entries, 0, len(entries), cmp)
        r, out = postprocess(elements, [(i, v) for i, v, _ in entries], common, run.unique, True)
        return r, out, run.calls

    def fields(x, y):
        for name, opts in zip(names, options):
            r = builtin_order(field(x, name), field(y, name), opts, version)
            if r != 0:
                return -r if opts & DESCENDING else r
        return 0

    entries = list(enumerate(values))
    cmp = lambda x, y: run.array_rule(x[1], y[1], False, lambda: fields(x[1], y[1]))
    qsort(entries, 0, len(entries), cmp)
    r, out = postprocess(elements, entries, common, run.unique, False)
    return r, out, run.calls


def vector_sort(version, args, elements, answers):
    run = Run(version, answers)
    how, options = parse_sort_args(args)
    values = list(elements)
    descending = options & DESCENDING

    def finish(r):
        if r == 0:
            run.unique = False
        return -r if descending else r

    if how is not None:
        cmp = lambda x, y: finish(run.user(how, x, y, True))
    else:
        if options & NUMERIC:
            numeric_precheck(values)
        cmp = lambda x, y: finish(builtin_order(x, y, options, version))
    qsort(values, 0, len(values), cmp)
    if options & RETURNINDEXEDARRAY or (options & UNIQUESORT and not run.unique):
        return "self", elements, run.calls
    return "self", values, run.calls


# --- cases ------------------------------------------------------------

NUMBERS = ["i:0", "i:1", "i:2", "i:3", "i:-1", "i:7", "i:10", "i:9", "i:268435455", "i:-268435456",
           "i:200000000", "i:-100000000", "i:2147483647", "n:2.5", "n:-1.5", "n:0.5", "n:NaN", "n:1",
           "n:268435455", "n:-0", "n:1e+300"]
STRINGS = ["s:a", "s:A", "s:b", "s:B", "s:10", "s:9", "s:1", "s:abc", "s:", "s:null", "s:NaN", "s:x1"]
ANSWERS = ["i:-1", "i:0", "i:1", "n:0.5", "n:-0.5", "n:4294967297", "n:-2.5", "n:NaN", "i:7"]
OPTION_TOKENS = ["i:%d" % o for o in range(32)] + ["n:NaN", "i:-1", "n:16.9", "n:4294967312"]


def element(rng, holes, objects):
    r = rng.random()
    if objects and r < 0.55:
        fields = []
        for name in ("f", "g"):
            if rng.random() < 0.85:
                fields.append(name + "=" + rng.choice(NUMBERS[:8] + STRINGS[:6] + ["u", "z"]))
        return "o:%d:%s" % (rng.randrange(1000), ";".join(fields))
    if r < 0.45:
        return rng.choice(NUMBERS)
    if r < 0.8:
        return rng.choice(STRINGS)
    if r < 0.87:
        return "u"
    if r < 0.92:
        return "z"
    return "h" if holes else "u"


def sort_args(rng):
    r = rng.random()
    if r < 0.15:
        return "none"
    if r < 0.5:
        return "num:" + rng.choice(OPTION_TOKENS)
    if r < 0.53:
        return "bad:" + rng.choice(["s:x", "z", "u"])
    how = rng.choice(["cons", "eq", "rand"])
    if rng.random() < 0.3:
        return "fn:" + how
    second = rng.choice(OPTION_TOKENS + ["s:2"]) if rng.random() < 0.97 else "z"
    return "fn:%s:%s" % (how, second)


def list_spec(rng, tokens):
    if rng.random() < 0.5:
        return rng.choice(tokens)
    return "a:" + ",".join(rng.choice(tokens) for _ in range(rng.randrange(4)))


def make_case(rng):
    version = rng.choice([9, 10, 11, 12, 13, 15])
    method = rng.choice(["sort", "sort", "sortOn", "vsort"])
    length = rng.choice([0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 12, 16, 25, 40])
    elements = [element(rng, method != "vsort", method == "sortOn") for _ in range(length)]
    answers = [rng.choice(ANSWERS) for _ in range(rng.randrange(1, 6))]
    if method == "sortOn":
        names = list_spec(rng, ["s:f", "s:g", "s:f", "s:h"])
        opts = list_spec(rng, OPTION_TOKENS)
        args = "names=%s opts=%s" % (names, opts)
    else:
        args = sort_args(rng)
    return method, version, args, elements, answers


def expected(method, version, args, elements, answers):
    fn = {"sort": array_sort, "sortOn": array_sort_on, "vsort": vector_sort}[method]
    try:
        r, out, calls = fn(version, args, elements, answers)
    except SortError as e:
        r, out, calls = str(e), elements, []
    return "R=%s A=%s C=%s" % (r, " ".join(short(t) for t in out) or "-", " ".join(calls) or "-")


def main():
    out = sys.argv[1]
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 5000
    rng = random.Random(int(sys.argv[3]) if len(sys.argv) > 3 else 62)
    with open(out, "w") as f:
        for _ in range(count):
            method, version, args, elements, answers = make_case(rng)
            line = "%s %d | %s | %s | %s" % (method, version, args, " ".join(elements) or "-", " ".join(answers))
            f.write(line + " => " + expected(method, version, args, elements, answers) + "\n")


if __name__ == "__main__":
    main()
