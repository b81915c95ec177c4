#!/usr/bin/env python3
"""Checks abc-dis.py on movies made by haxe and the Royale compiler.

    scripts/abc-dis-test.py LOADER_EVENTS.swf MOVIE.swf...

LOADER_EVENTS.swf is the haxe program LoaderEvents (its `listen` adds six
listeners, three with named event types); every movie must decode whole. An
LZMA copy of it (as later SDKs write SWF 13 and up) must list the same.
Prints `N passed, N failed`; status 1 on a failure.
"""
import importlib.util
import lzma
import os
import struct
import subprocess
import sys
import tempfile
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
TOOL = os.path.join(HERE, "abc-dis.py")
_spec = importlib.util.spec_from_file_location("abc_dis", TOOL)
dis = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(dis)
abcfile = dis.abcfile


def run(*args):
    p = subprocess.run([sys.executable, TOOL] + list(args), capture_output=True, text=True)
    return p.returncode, p.stdout


def first_body_opening_on_a_branch(movie):
    """A body whose first branch runs: nothing before it returns or jumps."""
    for abc in (abcfile.Abc(b) for b in abcfile.abc_blocks(open(movie, "rb").read())):
        for body in abc.bodies:
            for _, op, _, _ in dis.names_tool.read_code(body["code"]):
                if op in dis.BRANCHES:
                    return body
                if op in dis.names_tool.ENDS:
                    break
    raise LookupError("no body with a branch in " + movie)


def lzma_copy(movie):
    """The movie as an LZMA SWF: header, compressed size, properties, data."""
    data = open(movie, "rb").read()
    body = zlib.decompress(data[8:]) if data[:3] == b"CWS" else data[8:]
    packed = lzma.compress(body, format=lzma.FORMAT_ALONE)
    return b"ZWS" + data[3:8] + struct.pack("<I", len(packed) - 13) + packed[:5] + packed[13:]


def main():
    loader_events, movies = sys.argv[1], sys.argv[1:]
    results = []

    def check(what, ok, detail=""):
        results.append(ok)
        print("%s: %s%s" % ("ok" if ok else "FAILED", what, "" if ok else "\n" + detail))

    status, out = run("--check", *movies)
    check("every body of %d movies decodes and branches onto ops" % len(movies), status == 0 and out == "", out)

    status, out = run("--listeners", loader_events)
    lines = [line.split(": ", 1)[1] for line in out.splitlines() if "LoaderEvents$.listen" in line]
    want = ["ProgressEvent.PROGRESS, function#", "IOErrorEvent.IO_ERROR, function#", "Event.COMPLETE, function#"]
    named = [w for w in want if any(w in line for line in lines)]
    check("the six listeners of listen, three by their named types", len(lines) == 6 and named == want, out)

    status, out = run(loader_events, "LoaderEvents$.listen")
    ops = [line.split()[1] for line in out.splitlines() if not line.startswith("==")]
    check("the listing of listen has its six calls and ends on its return",
          out.startswith("== abc") and ops.count("callpropvoid") == 6 and ops[-1] == "returnvoid"
          and "    0  getlocal0" in out, out)

    # The checker finds a branch moved into an op, and a handler past the code,
    # in the first body whose first op is a branch (haxe's loops start so).
    body = first_body_opening_on_a_branch(loader_events)
    check("the unchanged body has no problem", dis.decode_problems(body) == [], str(dis.decode_problems(body)))
    code = bytearray(body["code"])
    at = next(a for a, op, _, _ in dis.names_tool.read_code(bytes(code)) if op in dis.BRANCHES)
    starts = {a for a, _, _, _ in dis.names_tool.read_code(bytes(code))}
    offset = int.from_bytes(code[at + 1:at + 4], "little", signed=True)
    # The nearest place after the target that is inside an op.
    offset += next(d for d in range(1, len(code)) if at + 4 + offset + d not in starts)
    code[at + 1:at + 4] = offset.to_bytes(3, "little", signed=True)
    moved = dict(body, code=bytes(code))
    problems = dis.decode_problems(moved)
    check("a branch moved into an op is found", any("the branch at %d" % at in p for p in problems), str(problems))
    past = dict(body, exceptions=[(0, len(body["code"]) + 4, 0, 0, 0)])
    check("a handler past the code is found", any("handler" in p for p in dis.decode_problems(past)))

    with tempfile.TemporaryDirectory() as tmp:
        zws = os.path.join(tmp, "LoaderEvents.swf")
        with open(zws, "wb") as f:
            f.write(lzma_copy(loader_events))
        _, plain = run(loader_events)
        status, out = run(zws)
        check("an LZMA copy lists the same bytecode", status == 0 and out == plain and out != "", out[:400])
        kept = abcfile.map_abc_blocks(open(zws, "rb").read(), lambda abc: abc)
        with open(zws, "wb") as f:
            f.write(kept)
        status, out = run(zws)
        check("rewriting its ABC keeps it LZMA and whole", kept[:3] == b"ZWS" and status == 0 and out == plain,
              out[:400])
        with open(zws, "wb") as f:
            f.write(kept[:20])
        status, out = run(zws)
        check("a cut-short one is refused", status == 2 and "cannot read" in out, out)

    failed = results.count(False)
    print("%d passed, %d failed" % (len(results) - failed, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
