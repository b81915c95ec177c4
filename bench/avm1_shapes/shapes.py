#!/usr/bin/env python3
"""Writes the AVM1 programs of bench_avm1_shapes as avm1asm sources: the same
work in the shapes the Flash compilers give it (names from a constant pool or
pushed as literals, timeline variables, function locals by name or in
registers, DefineFunction (and one reading its arguments object) and
DefineFunction2 under each suppress flag (and one reading its preloaded
arguments object), an
AS2 class's method, the position properties of clips and five of their
getters, a getter addProperty made on an object or on its class's
prototype, and a value read through the class's prototype, and the game code
of games.py as DefineFunction and DefineFunction2), and shapes.js, the same
programs for node (the game code's twins are written beside the movies).

    shapes.py OUT_DIR   writes OUT_DIR/<name>.asm, OUT_DIR/<name>_base.asm
                        (the frame without the timed work),
                        OUT_DIR/<name>_desktop.asm (for the desktop player,
                        below), OUT_DIR/<game>.js (the game code's twins)
                        and the list OUT_DIR/shapes.txt (name and node
                        program a line: a name of shapes.js, or <game>.js)

Each movie traces "<name> <result>"; node's twin prints the same result.
The desktop movie does the untimed part in its first frame, plays a second of
empty frames (so that the player's start-up is over), then in each of three
frames does the work and traces "<name> <result> ms <elapsed>", its time
between two GetTime actions, and quits through fscommand.
"""
import os
import sys

import games

LOOP_N = 1000000
FIB_N = 25
CALLS_N = 200000
CLIPS, PASSES = 1000, 100

# The loop bodies: s = s + <term of i>.
TERMS = {
    "plus": ([], "s + i"),
    "and": (["Push {seven}", "BitAnd"], "s + (i & 7)"),
    "mod": (["Push {seven}", "Modulo"], "s + i % 7"),
}

ALL_SUPPRESSED = "SuppressThis|SuppressArguments|SuppressSuper"
FLAG_SHAPES = {
    "suppressed": ALL_SUPPRESSED,
    "none": "0",
    "arguments": "SuppressThis|SuppressSuper",
    "super": "SuppressThis|SuppressArguments",
    "this": "SuppressArguments|SuppressSuper",
}


class Names:
    """Names as `c:N` of one constant pool, or as literal strings."""

    def __init__(self, pooled, names):
        self.pooled, self.names = pooled, list(names)

    def __call__(self, name):
        if not self.pooled:
            return '"%s"' % name
        if name not in self.names:
            self.names.append(name)
        return "c:%d" % self.names.index(name)

    def pool(self):
        return ["ConstantPool " + " ".join('"%s"' % n for n in self.names)] if self.pooled else []


# The desktop movie's empty frames before the timed ones (a second at 24 fps),
# and its frames that each do the timed work (as node's twin runs it thrice).
SETTLE_FRAMES = 24
TIMED_FRAMES = 3


def finish(n, name, work, work_result, prelude=()):
    """prelude (not timed), then r = <work>; trace(name + " " + r). The mode
    is "work", "base" (no work) or "desktop" (the work timed, then quit)."""
    def traced():
        return ["Push %s" % n("r")] + work + ["SetVariable", 'Push "%s ", %s' % (name, n("r")), "GetVariable",
                                               "Add2"]

    def lines(mode):
        out = list(prelude)
        if mode == "base":
            return out + ["Push %s" % n("r"), "Push undefined", "SetVariable", 'Push "%s ", %s' % (name, n("r")),
                          "GetVariable", "Add2", "Trace"]
        if mode == "work":
            return out + traced() + ["Trace"]
        out += [".frame"] * SETTLE_FRAMES
        for k in range(TIMED_FRAMES):
            out += ([".frame"] if k else []) + n.pool() + ['Push "t0"', "GetTime", "SetVariable"] + traced()
            out += ['Push " ms "', "Add2", "GetTime", 'Push "t0"', "GetVariable", "Subtract", "Add2", "Trace"]
        return out + ['GetUrl "FSCommand:quit" ""', "Stop"]
    return lambda mode: n.pool() + lines(mode)


def term_lines(term, i_push):
    extra, _ = TERMS[term]
    return [i_push] + [e.format(seven=7) for e in extra]


def loop_timeline(term, pooled):
    n = Names(pooled, ["i", "s", "r"])
    work = ["Push %s, 0" % n("i"), "SetVariable", "Push %s, 0" % n("s"), "SetVariable", "top:",
            "Push %s" % n("i"), "GetVariable", "Push %d" % LOOP_N, "Less2", "Not", "If done",
            "Push %s, %s" % (n("s"), n("s")), "GetVariable"]
    work += term_lines(term, "Push %s\nGetVariable" % n("i"))
    work += ["Add2", "SetVariable", "Push %s, %s" % (n("i"), n("i")), "GetVariable", "Increment", "SetVariable",
             "Jump top", "done:", "Push %s" % n("s"), "GetVariable"]
    return finish(n, "loop_timeline_%s_%s" % (term, "pool" if pooled else "literal"), work, None)


def loop_registers(term, pooled):
    n = Names(pooled, ["loop", "r"])
    body = ["Push 0", "StoreRegister 1", "Pop", "Push 0", "StoreRegister 2", "Pop", "top:",
            "Push r:1, %d" % LOOP_N, "Less2", "Not", "If done", "Push r:2"]
    body += term_lines(term, "Push r:1")
    body += ["Add2", "StoreRegister 2", "Pop", "Push r:1", "Increment", "StoreRegister 1", "Pop", "Jump top",
             "done:", "Push r:2", "Return"]
    prelude = ['DefineFunction2 "loop" regs=3 flags=%s () {' % ALL_SUPPRESSED] + body + ["}"]
    name = "loop_registers_%s_%s" % (term, "pool" if pooled else "literal")
    return finish(n, name, ["Push 0, %s" % n("loop"), "CallFunction"], None, prelude)


def loop_locals(term, pooled):
    # function loop() { var i = 0; var s = 0; ... } as DefineFunction.
    n = Names(pooled, ["loop", "i", "s", "r"])
    body = ["Push %s, 0" % n("i"), "DefineLocal", "Push %s, 0" % n("s"), "DefineLocal", "top:",
            "Push %s" % n("i"), "GetVariable", "Push %d" % LOOP_N, "Less2", "Not", "If done",
            "Push %s, %s" % (n("s"), n("s")), "GetVariable"]
    body += term_lines(term, "Push %s\nGetVariable" % n("i"))
    body += ["Add2", "SetVariable", "Push %s, %s" % (n("i"), n("i")), "GetVariable", "Increment", "SetVariable",
             "Jump top", "done:", "Push %s" % n("s"), "GetVariable", "Return"]
    prelude = ['DefineFunction "loop" () {'] + body + ["}"]
    name = "loop_locals_%s_%s" % (term, "pool" if pooled else "literal")
    return finish(n, name, ["Push 0, %s" % n("loop"), "CallFunction"], None, prelude)


def fib_define_function(pooled):
    # function fib(n) { return n < 2 ? n : fib(n - 1) + fib(n - 2); } by name.
    n = Names(pooled, ["fib", "n", "r"])
    body = ["Push %s" % n("n"), "GetVariable", "Push 2", "Less2", "Not", "If recurse", "Push %s" % n("n"),
            "GetVariable", "Return", "recurse:", "Push %s" % n("n"), "GetVariable", "Push 1", "Subtract",
            "Push 1, %s" % n("fib"), "CallFunction", "Push %s" % n("n"), "GetVariable", "Push 2", "Subtract",
            "Push 1, %s" % n("fib"), "CallFunction", "Add2", "Return"]
    prelude = ['DefineFunction "fib" (n) {'] + body + ["}"]
    name = "fib_function_%s" % ("pool" if pooled else "literal")
    return finish(n, name, ["Push %d, 1, %s" % (FIB_N, n("fib")), "CallFunction"], None, prelude)


def fib_reading_arguments(pooled):
    # function fib(n) { if (arguments.length < 1) return 0; return ...; } by
    # name: each call reads its arguments object.
    n = Names(pooled, ["fib", "n", "arguments", "length", "r"])
    body = ["Push %s" % n("arguments"), "GetVariable", "Push %s" % n("length"), "GetMember", "Push 1", "Less2",
            "Not", "If some", "Push 0", "Return", "some:", "Push %s" % n("n"), "GetVariable", "Push 2", "Less2",
            "Not", "If recurse", "Push %s" % n("n"), "GetVariable", "Return", "recurse:", "Push %s" % n("n"),
            "GetVariable", "Push 1", "Subtract", "Push 1, %s" % n("fib"), "CallFunction", "Push %s" % n("n"),
            "GetVariable", "Push 2", "Subtract", "Push 1, %s" % n("fib"), "CallFunction", "Add2", "Return"]
    prelude = ['DefineFunction "fib" (n) {'] + body + ["}"]
    name = "fib_arguments_%s" % ("pool" if pooled else "literal")
    return finish(n, name, ["Push %d, 1, %s" % (FIB_N, n("fib")), "CallFunction"], None, prelude)


def fib_preloaded_arguments(pooled):
    # fibArguments as DefineFunction2 gives a body that reads `arguments`:
    # preloaded into register 1, n in register 2.
    n = Names(pooled, ["fib", "length", "r"])
    body = ["Push r:1, %s" % n("length"), "GetMember", "Push 1", "Less2", "Not", "If some", "Push 0", "Return",
            "some:", "Push r:2, 2", "Less2", "Not", "If recurse", "Push r:2", "Return", "recurse:", "Push r:2, 1",
            "Subtract", "Push 1, %s" % n("fib"), "CallFunction", "Push r:2, 2", "Subtract",
            "Push 1, %s" % n("fib"), "CallFunction", "Add2", "Return"]
    prelude = ['DefineFunction2 "fib" regs=3 flags=PreloadArguments|SuppressThis|SuppressSuper (r:2 n) {'] + body + [
        "}"]
    name = "fib_preloaded_arguments_%s" % ("pool" if pooled else "literal")
    return finish(n, name, ["Push %d, 1, %s" % (FIB_N, n("fib")), "CallFunction"], None, prelude)


def fib_define_function2(flags, pooled):
    n = Names(pooled, ["fib", "r"])
    body = ["Push r:1, 2", "Less2", "Not", "If recurse", "Push r:1", "Return", "recurse:", "Push r:1, 1",
            "Subtract", "Push 1, %s" % n("fib"), "CallFunction", "Push r:1, 2", "Subtract",
            "Push 1, %s" % n("fib"), "CallFunction", "Add2", "Return"]
    prelude = ['DefineFunction2 "fib" regs=2 flags=%s (r:1 n) {' % FLAG_SHAPES[flags]] + body + ["}"]
    name = "fib_function2_%s_%s" % (flags, "pool" if pooled else "literal")
    return finish(n, name, ["Push %d, 1, %s" % (FIB_N, n("fib")), "CallFunction"], None, prelude)


def class_method(flags, pooled):
    # class Counter { var n = 0; function add(x) { n = n + x; } }
    # var o = new Counter(); for (i = 0; i < CALLS_N; i++) o.add(i & 3); r = o.n
    n = Names(pooled, ["Counter", "prototype", "add", "n", "run", "r"])
    ctor = ['DefineFunction2 "" regs=2 flags=PreloadThis|SuppressArguments|SuppressSuper () {',
            "Push r:1, %s, 0" % n("n"), "SetMember", "}"]
    method_flags = "PreloadThis|SuppressArguments|SuppressSuper" if flags == "suppressed" else "PreloadThis"
    method = ['DefineFunction2 "" regs=3 flags=%s (r:2 x) {' % method_flags,
              "Push r:1, %s, r:1, %s" % (n("n"), n("n")), "GetMember", "Push r:2", "Add2", "SetMember", "}"]
    run = ['DefineFunction2 "run" regs=3 flags=%s () {' % ALL_SUPPRESSED,
           "Push 0, %s" % n("Counter"), "NewObject", "StoreRegister 1", "Pop", "Push 0", "StoreRegister 2", "Pop",
           "top:", "Push r:2, %d" % CALLS_N, "Less2", "Not", "If done", "Push r:2, 3", "BitAnd",
           "Push 1, r:1, %s" % n("add"), "CallMethod", "Pop", "Push r:2", "Increment", "StoreRegister 2", "Pop",
           "Jump top", "done:", "Push r:1, %s" % n("n"), "GetMember", "Return", "}"]
    prelude = ["Push %s" % n("Counter")] + ctor + ["StoreRegister 0", "SetVariable",
               "Push r:0, %s" % n("prototype"), "GetMember", "Push %s" % n("add")] + method + ["SetMember"] + run
    name = "class_method_%s_%s" % (flags, "pool" if pooled else "literal")
    return finish(n, name, ["Push 0, %s" % n("run"), "CallFunction"], None, prelude)


def clips(pooled):
    # 1,000 clips made by createEmptyMovieClip into an array; 100 passes of
    # c._x = c._x + 1; c._y = c._y + 2 over them; r = the last clip's _x + _y.
    n = Names(pooled, ["_root", "createEmptyMovieClip", "c", "clips", "_x", "_y", "move", "r", "Array"])
    make = ['DefineFunction2 "" regs=3 flags=%s () {' % ALL_SUPPRESSED,
            "Push 0, %s" % n("Array"), "NewObject", "StoreRegister 1", "Pop", "Push 0", "StoreRegister 2", "Pop",
            "top:", "Push r:2, %d" % CLIPS, "Less2", "Not", "If done",
            "Push r:1, r:2, r:2, %s, r:2" % n("c"), "Add2", "Push 2, %s" % n("_root"), "GetVariable",
            "Push %s" % n("createEmptyMovieClip"), "CallMethod", "SetMember",
            "Push r:2", "Increment", "StoreRegister 2", "Pop", "Jump top", "done:", "Push r:1", "Return", "}"]
    move = ['DefineFunction2 "move" regs=5 flags=%s () {' % ALL_SUPPRESSED,
            "Push %s" % n("clips"), "GetVariable", "StoreRegister 1", "Pop", "Push 0", "StoreRegister 3", "Pop",
            "pass:", "Push r:3, %d" % PASSES, "Less2", "Not", "If end", "Push 0", "StoreRegister 2", "Pop",
            "top:", "Push r:2, %d" % CLIPS, "Less2", "Not", "If done",
            "Push r:1, r:2", "GetMember", "StoreRegister 4", "Pop",
            "Push r:4, %s, r:4, %s" % (n("_x"), n("_x")), "GetMember", "Push 1", "Add2", "SetMember",
            "Push r:4, %s, r:4, %s" % (n("_y"), n("_y")), "GetMember", "Push 2", "Add2", "SetMember",
            "Push r:2", "Increment", "StoreRegister 2", "Pop", "Jump top", "done:",
            "Push r:3", "Increment", "StoreRegister 3", "Pop", "Jump pass", "end:",
            "Push r:4, %s" % n("_x"), "GetMember", "Push r:4, %s" % n("_y"), "GetMember", "Add2", "Return", "}"]
    # The made function is called at once: clips = (function () {...})().
    prelude = ["Push %s" % n("clips")] + make + ["StoreRegister 0", "Pop", "Push 0, r:0, undefined",
                                                 "CallMethod", "SetVariable"] + move
    name = "clips_%s" % ("pool" if pooled else "literal")
    return finish(n, name, ["Push 0, %s" % n("move"), "CallFunction"], None, prelude)


def clip_getters(pooled):
    # 1,000 clips made by createEmptyMovieClip, each placed at _x = i; 100
    # passes of s = s + c._x + c._y + c._xscale + c._alpha + c._rotation.
    n = Names(pooled, ["_root", "createEmptyMovieClip", "c", "clips", "_x", "_y", "_xscale", "_alpha", "_rotation",
                       "sum", "r", "Array"])
    make = ['DefineFunction2 "" regs=4 flags=%s () {' % ALL_SUPPRESSED,
            "Push 0, %s" % n("Array"), "NewObject", "StoreRegister 1", "Pop", "Push 0", "StoreRegister 2", "Pop",
            "top:", "Push r:2, %d" % CLIPS, "Less2", "Not", "If done",
            "Push r:2, %s, r:2" % n("c"), "Add2", "Push 2, %s" % n("_root"), "GetVariable",
            "Push %s" % n("createEmptyMovieClip"), "CallMethod", "StoreRegister 3", "Pop",
            "Push r:3, %s, r:2" % n("_x"), "SetMember", "Push r:1, r:2, r:3", "SetMember",
            "Push r:2", "Increment", "StoreRegister 2", "Pop", "Jump top", "done:", "Push r:1", "Return", "}"]
    read = []
    for i, prop in enumerate(("_x", "_y", "_xscale", "_alpha", "_rotation")):
        read += ["Push r:4, %s" % n(prop), "GetMember"] + (["Add2"] if i else [])
    loop = ['DefineFunction2 "sum" regs=6 flags=%s () {' % ALL_SUPPRESSED,
            "Push %s" % n("clips"), "GetVariable", "StoreRegister 1", "Pop", "Push 0", "StoreRegister 3", "Pop",
            "Push 0", "StoreRegister 5", "Pop",
            "pass:", "Push r:3, %d" % PASSES, "Less2", "Not", "If end", "Push 0", "StoreRegister 2", "Pop",
            "top:", "Push r:2, %d" % CLIPS, "Less2", "Not", "If done",
            "Push r:1, r:2", "GetMember", "StoreRegister 4", "Pop", "Push r:5"] + read + [
            "Add2", "StoreRegister 5", "Pop",
            "Push r:2", "Increment", "StoreRegister 2", "Pop", "Jump top", "done:",
            "Push r:3", "Increment", "StoreRegister 3", "Pop", "Jump pass", "end:", "Push r:5", "Return", "}"]
    prelude = ["Push %s" % n("clips")] + make + ["StoreRegister 0", "Pop", "Push 0, r:0, undefined",
                                                 "CallMethod", "SetVariable"] + loop
    name = "clip_getters_%s" % ("pool" if pooled else "literal")
    return finish(n, name, ["Push 0, %s" % n("sum"), "CallFunction"], None, prelude)


def accessors(where, pooled):
    # A getter made by addProperty, on the object ("own") or on its class's
    # prototype ("proto"): for (i = 0; i < CALLS_N; i++) s = s + o.v; r = s.
    n = Names(pooled, ["o", "Object", "C", "prototype", "k", "v", "addProperty", "run", "r"])
    getter = ['DefineFunction2 "" regs=2 flags=PreloadThis|SuppressArguments|SuppressSuper () {',
              "Push r:1, %s" % n("k"), "GetMember", "Return", "}"]
    if where == "own":
        make = ["Push %s, 0, %s" % (n("o"), n("Object")), "NewObject", "SetVariable",
                "Push %s" % n("o"), "GetVariable", "Push %s, 3" % n("k"), "SetMember",
                "Push null"] + getter + ["Push %s, 3, %s" % (n("v"), n("o")), "GetVariable",
                                         "Push %s" % n("addProperty"), "CallMethod", "Pop"]
    else:
        make = ['DefineFunction2 "C" regs=2 flags=PreloadThis|SuppressArguments|SuppressSuper () {',
                "Push r:1, %s, 3" % n("k"), "SetMember", "}", "Push null"] + getter + [
                "Push %s, 3, %s" % (n("v"), n("C")), "GetVariable", "Push %s" % n("prototype"), "GetMember",
                "Push %s" % n("addProperty"), "CallMethod", "Pop",
                "Push %s, 0, %s" % (n("o"), n("C")), "NewObject", "SetVariable"]
    run = ['DefineFunction2 "run" regs=4 flags=%s () {' % ALL_SUPPRESSED,
           "Push %s" % n("o"), "GetVariable", "StoreRegister 1", "Pop", "Push 0", "StoreRegister 2", "Pop",
           "Push 0", "StoreRegister 3", "Pop", "top:", "Push r:2, %d" % CALLS_N, "Less2", "Not", "If done",
           "Push r:3, r:1, %s" % n("v"), "GetMember", "Add2", "StoreRegister 3", "Pop",
           "Push r:2", "Increment", "StoreRegister 2", "Pop", "Jump top", "done:", "Push r:3", "Return", "}"]
    name = "accessor_%s_%s" % (where, "pool" if pooled else "literal")
    return finish(n, name, ["Push 0, %s" % n("run"), "CallFunction"], None, make + run)


def proto_member(pooled):
    # A value on the class's prototype, as AS2 compilers put a member's
    # initial value there: for (i = 0; i < CALLS_N; i++) s = s + o.v; r = s.
    n = Names(pooled, ["o", "C", "prototype", "k", "v", "run", "r"])
    make = ['DefineFunction2 "C" regs=2 flags=PreloadThis|SuppressArguments|SuppressSuper () {',
            "Push r:1, %s, 3" % n("k"), "SetMember", "}",
            "Push %s" % n("C"), "GetVariable", "Push %s" % n("prototype"), "GetMember", "Push %s, 3" % n("v"),
            "SetMember", "Push %s, 0, %s" % (n("o"), n("C")), "NewObject", "SetVariable"]
    run = ['DefineFunction2 "run" regs=4 flags=%s () {' % ALL_SUPPRESSED,
           "Push %s" % n("o"), "GetVariable", "StoreRegister 1", "Pop", "Push 0", "StoreRegister 2", "Pop",
           "Push 0", "StoreRegister 3", "Pop", "top:", "Push r:2, %d" % CALLS_N, "Less2", "Not", "If done",
           "Push r:3, r:1, %s" % n("v"), "GetMember", "Add2", "StoreRegister 3", "Pop",
           "Push r:2", "Increment", "StoreRegister 2", "Pop", "Jump top", "done:", "Push r:3", "Return", "}"]
    name = "proto_member_%s" % ("pool" if pooled else "literal")
    return finish(n, name, ["Push 0, %s" % n("run"), "CallFunction"], None, make + run)


def programs():
    out = {}
    for pooled in (True, False):
        kind = "pool" if pooled else "literal"
        for term in TERMS:
            out["loop_timeline_%s_%s" % (term, kind)] = (loop_timeline(term, pooled), "loop_" + term)
            out["loop_registers_%s_%s" % (term, kind)] = (loop_registers(term, pooled), "loop_" + term)
            out["loop_locals_%s_%s" % (term, kind)] = (loop_locals(term, pooled), "loop_" + term)
        out["fib_function_%s" % kind] = (fib_define_function(pooled), "fib")
        out["fib_arguments_%s" % kind] = (fib_reading_arguments(pooled), "fib_arguments")
        out["fib_preloaded_arguments_%s" % kind] = (fib_preloaded_arguments(pooled), "fib_arguments")
        for flags in FLAG_SHAPES:
            out["fib_function2_%s_%s" % (flags, kind)] = (fib_define_function2(flags, pooled), "fib")
        for flags in ("suppressed", "none"):
            out["class_method_%s_%s" % (flags, kind)] = (class_method(flags, pooled), "class_method")
        out["clips_%s" % kind] = (clips(pooled), "clips")
        out["clip_getters_%s" % kind] = (clip_getters(pooled), "clip_getters")
        for where in ("own", "proto"):
            out["accessor_%s_%s" % (where, kind)] = (accessors(where, pooled), "accessor_" + where)
        out["proto_member_%s" % kind] = (proto_member(pooled), "proto_member")
        for game in games.PROGRAMS:
            for shape in ("function", "function2"):
                name = "%s_%s_%s" % (game, shape, kind)
                out[name] = (game_program(game, shape, pooled, name), game + ".js")
    return out


def game_program(game, shape, pooled, name):
    n = Names(pooled, ["run", "r"])
    prelude, work = games.PROGRAMS[game]().asm(n, shape)
    return finish(n, name, work, None, prelude)


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else "."
    os.makedirs(out, exist_ok=True)
    listing = []
    for name, (make, twin) in programs().items():
        for mode, suffix in (("work", ""), ("base", "_base"), ("desktop", "_desktop")):
            text = ".version 8\n" + "\n".join(make(mode)) + "\n"
            with open(os.path.join(out, name + suffix + ".asm"), "w") as f:
                f.write(text)
        listing.append("%s %s" % (name, twin))
    with open(os.path.join(out, "shapes.txt"), "w") as f:
        f.write("\n".join(listing) + "\n")
    for game, program in games.PROGRAMS.items():
        with open(os.path.join(out, game + ".js"), "w") as f:
            f.write(program().js(game))


if __name__ == "__main__":
    main()
