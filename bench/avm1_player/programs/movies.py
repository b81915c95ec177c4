#!/usr/bin/env python3
"""Writes the timing movies of bench_avm1_player: SWF 8 files whose one
frame runs a program and traces "<name> <result> ms <getTimer difference>".
The actions are laid out as the Flash compilers lay them out: a constant
pool of the frame's names, functions called by name (Push args, count,
name; CallFunction), DefineFunction2 with register parameters and locals,
timeline variables through GetVariable/SetVariable.

    movies.py OUT_DIR    writes OUT_DIR/<name>.swf for every program, and
                         OUT_DIR/<name>_base.swf, the same frame without the
                         timed work (what the benchmark takes off)
"""
import os
import struct
import sys


class Actions:
    """An action list with labels; branch offsets are resolved at the end."""

    def __init__(self):
        self.items = []  # bytes, ("label", name) or ("branch", code, label)

    def raw(self, code, payload=b""):
        if code < 0x80:
            self.items.append(bytes([code]))
        else:
            self.items.append(bytes([code]) + struct.pack("<H", len(payload)) + payload)
        return self

    def label(self, name):
        self.items.append(("label", name))
        return self

    def jump(self, label):
        self.items.append(("branch", 0x99, label))
        return self

    def if_(self, label):
        self.items.append(("branch", 0x9D, label))
        return self

    def constant_pool(self, names):
        body = struct.pack("<H", len(names)) + b"".join(n.encode() + b"\0" for n in names)
        return self.raw(0x88, body)

    def push(self, *values):
        body = b""
        for v in values:
            if isinstance(v, tuple) and v[0] == "r":
                body += bytes([4, v[1]])
            elif isinstance(v, tuple) and v[0] == "c":
                body += bytes([8, v[1]]) if v[1] < 256 else bytes([9]) + struct.pack("<H", v[1])
            elif v is None:
                body += bytes([3])
            elif isinstance(v, bool):
                body += bytes([5, int(v)])
            elif isinstance(v, int):
                body += bytes([7]) + struct.pack("<i", v)
            elif isinstance(v, float):
                d = struct.pack("<d", v)
                body += bytes([6]) + d[4:] + d[:4]
            else:
                body += bytes([0]) + v.encode() + b"\0"
        return self.raw(0x96, body)

    def store_register(self, r):
        return self.raw(0x87, bytes([r]))

    def define_function2(self, name, params, registers, flags, body):
        """params: (register, name) pairs; body: an Actions."""
        code = body.assemble()
        head = name.encode() + b"\0" + struct.pack("<HBH", len(params), registers, flags)
        for reg, pname in params:
            head += bytes([reg]) + pname.encode() + b"\0"
        head += struct.pack("<H", len(code))
        self.raw(0x8E, head)
        self.items.append(code)
        return self

    def assemble(self):
        offsets, pos = {}, 0
        for it in self.items:
            if isinstance(it, tuple) and it[0] == "label":
                offsets[it[1]] = pos
            else:
                pos += 5 if isinstance(it, tuple) else len(it)
        out, pos = b"", 0
        for it in self.items:
            if isinstance(it, tuple) and it[0] == "label":
                continue
            if isinstance(it, tuple):
                pos += 5
                out += bytes([it[1]]) + struct.pack("<Hh", 2, offsets[it[2]] - pos)
            else:
                pos += len(it)
                out += it
        return out


# Opcodes without payload.
END, NEXT_FRAME, ADD2, LESS2, NOT, POP, GET_VARIABLE, SET_VARIABLE = 0x00, 0x04, 0x47, 0x48, 0x12, 0x17, 0x1C, 0x1D
SUBTRACT, MULTIPLY, MODULO, INCREMENT, TRACE, GET_TIME, CALL_FUNCTION = 0x0B, 0x0C, 0x3F, 0x50, 0x26, 0x34, 0x3D
CALL_METHOD, GET_MEMBER, NEW_OBJECT, DEFINE_LOCAL, RETURN = 0x52, 0x4E, 0x40, 0x3C, 0x3E
SUPPRESS = 0x02 | 0x08 | 0x20  # this, arguments, super


# False while the base movies are written: the timed work is left out.
RUN_WORK = True


def timed(a, pool, name, work):
    """t0 = getTimer(); <work leaves the result on the stack>;
    trace(name + " " + result + " ms " + (getTimer() - t0))."""
    t0, r = pool.index("t0"), pool.index("r")
    a.push(("c", t0)).raw(GET_TIME).raw(SET_VARIABLE)
    a.push(("c", r))
    if RUN_WORK:
        work(a)
    else:
        a.push(None)
    a.raw(SET_VARIABLE)
    a.push(name + " ", ("c", r)).raw(GET_VARIABLE).raw(ADD2).push(" ms ").raw(ADD2)
    a.raw(GET_TIME).push(("c", t0)).raw(GET_VARIABLE).raw(SUBTRACT).raw(ADD2).raw(TRACE)


def fib():
    pool = ["fib", "t0", "r"]
    a = Actions().constant_pool(pool)
    body = Actions()
    body.push(("r", 1), 2).raw(LESS2).raw(NOT).if_("recurse")
    body.push(("r", 1)).raw(RETURN)
    body.label("recurse")
    body.push(("r", 1), 1).raw(SUBTRACT).push(1, ("c", 0)).raw(CALL_FUNCTION)
    body.push(("r", 1), 2).raw(SUBTRACT).push(1, ("c", 0)).raw(CALL_FUNCTION)
    body.raw(ADD2).raw(RETURN)
    a.define_function2("fib", [(1, "n")], 2, SUPPRESS, body)
    timed(a, pool, "fib", lambda a: a.push(25, 1, ("c", 0)).raw(CALL_FUNCTION))
    return a


def loop_timeline():
    # i = 0; s = 0; while (i < 1000000) { s = s + i; i++; }
    pool = ["i", "s", "t0", "r"]
    a = Actions().constant_pool(pool)

    def work(a):
        a.push(("c", 0), 0).raw(SET_VARIABLE).push(("c", 1), 0).raw(SET_VARIABLE)
        a.label("top")
        a.push(("c", 0)).raw(GET_VARIABLE).push(1000000).raw(LESS2).raw(NOT).if_("done")
        a.push(("c", 1), ("c", 1)).raw(GET_VARIABLE).push(("c", 0)).raw(GET_VARIABLE).raw(ADD2).raw(SET_VARIABLE)
        a.push(("c", 0), ("c", 0)).raw(GET_VARIABLE).raw(INCREMENT).raw(SET_VARIABLE)
        a.jump("top")
        a.label("done")
        a.push(("c", 1)).raw(GET_VARIABLE)

    timed(a, pool, "loop_timeline", work)
    return a


def loop_registers():
    # function loop() { var i = 0, s = 0; while (i < 1000000) { s = s + i; i++; } return s; }
    pool = ["loop", "t0", "r"]
    a = Actions().constant_pool(pool)
    body = Actions()
    body.push(0).store_register(1).raw(POP).push(0).store_register(2).raw(POP)
    body.label("top")
    body.push(("r", 1), 1000000).raw(LESS2).raw(NOT).if_("done")
    body.push(("r", 2), ("r", 1)).raw(ADD2).store_register(2).raw(POP)
    body.push(("r", 1)).raw(INCREMENT).store_register(1).raw(POP)
    body.jump("top")
    body.label("done")
    body.push(("r", 2)).raw(RETURN)
    a.define_function2("loop", [], 3, SUPPRESS, body)
    timed(a, pool, "loop_registers", lambda a: a.push(0, ("c", 0)).raw(CALL_FUNCTION))
    return a


def sort_numeric():
    # var a = []; var x = 1; for (var j = 0; j < 100000; j++) { x = (x * 16807) % 2147483647; a.push(x); }
    # t0 = getTimer(); a.sort(Array.NUMERIC); r = a[0] + a[99999]
    pool = ["fill", "a", "push", "Array", "NUMERIC", "sort", "t0", "r", "length"]
    a = Actions().constant_pool(pool)
    body = Actions()  # r1 the array, r2 j, r3 x
    body.push(0, ("c", 3)).raw(NEW_OBJECT).store_register(1).raw(POP)
    body.push(1).store_register(3).raw(POP).push(0).store_register(2).raw(POP)
    body.label("top")
    body.push(("r", 2), 100000).raw(LESS2).raw(NOT).if_("done")
    body.push(("r", 3), 16807).raw(MULTIPLY).push(2147483647).raw(MODULO).store_register(3).raw(POP)
    body.push(("r", 3), 1, ("r", 1), ("c", 2)).raw(CALL_METHOD).raw(POP)
    body.push(("r", 2)).raw(INCREMENT).store_register(2).raw(POP)
    body.jump("top")
    body.label("done")
    body.push(("r", 1)).raw(RETURN)
    a.define_function2("fill", [], 4, SUPPRESS, body)
    a.push(("c", 1), 0, ("c", 0)).raw(CALL_FUNCTION).raw(SET_VARIABLE)

    def work(a):
        a.push(("c", 3)).raw(GET_VARIABLE).push(("c", 4)).raw(GET_MEMBER).push(1, ("c", 1)).raw(GET_VARIABLE)
        a.push(("c", 5)).raw(CALL_METHOD).raw(POP)
        a.push(("c", 1)).raw(GET_VARIABLE).push(0).raw(GET_MEMBER)
        a.push(("c", 1)).raw(GET_VARIABLE).push(99999).raw(GET_MEMBER).raw(ADD2)

    timed(a, pool, "sort", work)
    return a


def append():
    # function run() { var s = ""; for (var i = 0; i < 200000; i++) s += "x"; return s.length; }
    pool = ["run", "x", "length", "t0", "r"]
    a = Actions().constant_pool(pool)
    body = Actions()
    body.push("").store_register(1).raw(POP).push(0).store_register(2).raw(POP)
    body.label("top")
    body.push(("r", 2), 200000).raw(LESS2).raw(NOT).if_("done")
    body.push(("r", 1), ("c", 1)).raw(ADD2).store_register(1).raw(POP)
    body.push(("r", 2)).raw(INCREMENT).store_register(2).raw(POP)
    body.jump("top")
    body.label("done")
    body.push(("r", 1), ("c", 2)).raw(GET_MEMBER).raw(RETURN)
    a.define_function2("run", [], 3, SUPPRESS, body)
    timed(a, pool, "append", lambda a: a.push(0, ("c", 0)).raw(CALL_FUNCTION))
    return a


def append_long():
    # function run() { var s = ""; var c = <64 units>; for (var i = 0; i < 524288; i++) s += c; return s.length; }
    # 32 Mi units by appends of a 64-unit piece.
    pool = ["run", "abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ_-", "length", "t0", "r"]
    a = Actions().constant_pool(pool)
    body = Actions()
    body.push("").store_register(1).raw(POP).push(0).store_register(2).raw(POP)
    body.label("top")
    body.push(("r", 2), 524288).raw(LESS2).raw(NOT).if_("done")
    body.push(("r", 1), ("c", 1)).raw(ADD2).store_register(1).raw(POP)
    body.push(("r", 2)).raw(INCREMENT).store_register(2).raw(POP)
    body.jump("top")
    body.label("done")
    body.push(("r", 1), ("c", 2)).raw(GET_MEMBER).raw(RETURN)
    a.define_function2("run", [], 3, SUPPRESS, body)
    timed(a, pool, "append_long", lambda a: a.push(0, ("c", 0)).raw(CALL_FUNCTION))
    return a


PROGRAMS = {
    "fib": fib,
    "loop_timeline": loop_timeline,
    "loop_registers": loop_registers,
    "sort": sort_numeric,
    "append": append,
    "append_long": append_long,
}


def tag(code, body):
    if len(body) < 0x3F:
        return struct.pack("<H", (code << 6) | len(body)) + body
    return struct.pack("<HI", (code << 6) | 0x3F, len(body)) + body


def rect_550x400():
    # Nbits 15: 0, 11000, 0, 8000 twips.
    bits = "01111" + format(0, "015b") + format(11000, "015b") + format(0, "015b") + format(8000, "015b")
    bits += "0" * (-len(bits) % 8)
    return bytes(int(bits[i:i + 8], 2) for i in range(0, len(bits), 8))


def swf(actions, version=8):
    code = actions.assemble() + bytes([END])
    body = rect_550x400() + struct.pack("<HH", 24 << 8, 1)
    body += tag(69, struct.pack("<I", 0))  # FileAttributes: no AS3, local files
    body += tag(9, bytes([255, 255, 255]))  # SetBackgroundColor
    body += tag(12, code)  # DoAction
    body += tag(1, b"")  # ShowFrame
    body += tag(0, b"")
    return b"FWS" + bytes([version]) + struct.pack("<I", 8 + len(body)) + body


def main():
    global RUN_WORK
    out = sys.argv[1] if len(sys.argv) > 1 else "."
    os.makedirs(out, exist_ok=True)
    for run, suffix in ((True, ""), (False, "_base")):
        RUN_WORK = run
        for name, make in PROGRAMS.items():
            with open(os.path.join(out, name + suffix + ".swf"), "wb") as f:
                f.write(swf(make()))


if __name__ == "__main__":
    main()
