#!/usr/bin/env python3
"""Times the programs of shapes.py through the whole headless player beside
node --jitless, in one run.

    run.py [--before OTHER_BUILD_DIR] [--desktop] BUILD_DIR [NAME_PART...]

assembles each program with pennon_avm1asm, runs it as the root movie of
`pennon_harness --trace MOVIE 1` and takes off the run of the same movie
without the timed work (best of five each, taken in turns); node's figure is
the best of five runs of the twin, one in each of those turns (each the best
of three runs in one process). Both are processor time
(user and system), so that other work on the machine stays out of them. The player's result line
must match node's. Prints a table of both times and their ratio; with
--before, also the ratio of another build's player, taken in the same turns
as ours and node's, the two players' order swapped every other turn.

With --desktop (on a display, e.g. under Xvfb) each program's desktop movie
also runs in the desktop player (`desktop/pennon --no-gui`, best of five
launches, each beside a node run): its traced times are elapsed time between
two GetTime actions, in three frames a second after start-up (the best
taken), so node's figure beside it is elapsed time too (`shapes.js NAME wall`,
best of three in one process)."""
import os
import re
import resource
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))


def timed(cmd):
    """The processor time (user and system) the command took, and its output:
    on a shared machine, the time others' work takes from it stays out."""
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    out = subprocess.run(cmd, capture_output=True, text=True, check=True).stdout
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    return (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime), out


def player_seconds(harnesses, movie, base, times, beside=lambda: None):
    """Each harness's time of the movie less the base movie's, each the best
    of `times`, all taken in the same turns (`beside` run in each turn, the
    harnesses' order reversed every other turn, so that neither build runs
    always after the other); the first harness's last trace line."""
    work, idle, trace = [1e9] * len(harnesses), [1e9] * len(harnesses), ""
    for turn in range(times):
        beside()
        order = range(len(harnesses)) if turn % 2 == 0 else reversed(range(len(harnesses)))
        for i in order:
            t, out = timed([harnesses[i], "--trace", movie, "1"])
            if i == 0:
                trace = out
            work[i] = min(work[i], t)
            idle[i] = min(idle[i], timed([harnesses[i], "--trace", base, "1"])[0])
    return [max(w - b, 1e-4) for w, b in zip(work, idle)], trace


def desktop_ms(pennon, movie, home):
    """The desktop player's best traced time of the movie's work (ms) and the
    first run's result; (None, None) without a trace line."""
    # Its preferences, recents, saves and logs go to a folder of the run's own.
    env = dict(os.environ, XDG_CONFIG_HOME=home, XDG_DATA_HOME=home, XDG_CACHE_HOME=home, XDG_STATE_HOME=home)
    try:
        out = subprocess.run([pennon, "--no-gui", movie], capture_output=True, text=True, env=env,
                             timeout=120).stdout
    except subprocess.TimeoutExpired as e:
        out = e.stdout.decode() if isinstance(e.stdout, bytes) else (e.stdout or "")
    runs = re.findall(r"avm_trace: \S+ (\S+) ms (\d+)", out)
    return (min(float(ms) for _, ms in runs), runs[0][0]) if runs else (None, None)


def twin_command(twin, out):
    """node's run of a twin: a program of shapes.js, or a script shapes.py
    wrote beside the movies (NAME.js)."""
    if twin.endswith(".js"):
        return ["node", "--jitless", os.path.join(out, twin)]
    return ["node", "--jitless", os.path.join(HERE, "shapes.js"), twin]


def desktop_row(pennon, movie, twin, home, times):
    """Best of `times` desktop launches and as many node runs in elapsed
    time, taken in turns; the desktop's result."""
    best, node_best, result = 1e9, 1e9, None
    for _ in range(times):
        ms, got = desktop_ms(pennon, movie, home)
        if ms is not None:
            best, result = min(best, ms), got
        out = subprocess.run(twin + ["wall"], capture_output=True, text=True, check=True).stdout.split()
        node_best = min(node_best, float(out[2]) * 1000)
    return best, node_best, result


def main():
    args = sys.argv[1:]
    before, desktop = None, False
    while args and args[0] in ("--before", "--desktop"):
        if args[0] == "--before":
            before = os.path.join(args[1], "core/loading/pennon_harness")
            args = args[2:]
        else:
            desktop = True
            args = args[1:]
    build = args[0]
    pennon = os.path.join(build, "desktop/pennon")
    if desktop and not os.environ.get("DISPLAY"):
        print("--desktop needs a display (DISPLAY), e.g. under Xvfb", file=sys.stderr)
        return 2
    parts = args[1:]
    asm = os.path.join(build, "testlib/avm1asm/pennon_avm1asm")
    harness = os.path.join(build, "core/loading/pennon_harness")
    out = tempfile.mkdtemp(prefix="avm1_shapes_")
    subprocess.run([sys.executable, os.path.join(HERE, "shapes.py"), out], check=True)
    print("%-34s %9s %9s %7s%s%s" % ("program", "player s", "node s", "ratio", "  before" if before else "",
                                     "  desktop ms   node ms   ratio" if desktop else ""))
    failed = 0
    for line in open(os.path.join(out, "shapes.txt")):
        name, twin = line.split()
        if parts and not any(p in name for p in parts):
            continue
        for suffix in ("", "_base", "_desktop"):
            base = os.path.join(out, name + suffix)
            subprocess.run([asm, base + ".asm", base + ".swf"], check=True)
        movie, base = os.path.join(out, name + ".swf"), os.path.join(out, name + "_base.swf")
        node_runs = []

        def node_turn():
            node_runs.append(subprocess.run(twin_command(twin, out), capture_output=True, text=True,
                                            check=True).stdout.split())

        times, trace = player_seconds([harness] + ([before] if before else []), movie, base, 5, node_turn)
        ours, theirs = times[0], (times[1] if before else None)
        _, node_result, node_s = min(node_runs, key=lambda r: float(r[2]))
        got = trace.strip().split("\n")[-1].split(" ")[-1] if trace.strip() else "(none)"
        mark = "" if got == node_result else "   result %s, node %s" % (got, node_result)
        failed += bool(mark)
        then = "  %6.2f" % (theirs / float(node_s)) if before else ""
        shown = ""
        if desktop:
            ms, node_ms, shown_result = desktop_row(pennon, os.path.join(out, name + "_desktop.swf"),
                                                    twin_command(twin, out),
                                                    os.path.join(out, "home"), 5)
            shown = "  %10.0f %9.1f %7.2f" % (ms, node_ms, ms / node_ms) if ms < 1e9 else "  %10s" % "(no trace)"
            if shown_result != node_result:
                mark += "   desktop result %s, node %s" % (shown_result, node_result)
                failed += 1
        print("%-34s %9.4f %9.4f %7.2f%s%s%s" % (name, ours, float(node_s), ours / float(node_s), then, shown, mark),
              flush=True)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
