#!/usr/bin/env python3
"""Plays two whole-movie mutants of a shared game 300 frames each in the
harness under a 512 MB machine's sizing and bounds the processor time each
takes.

Both are asteroidase with its decompressed body changed as
scripts/mutate-games.py made them: one byte renumbers sprite 16, or 55 bytes
go from the definitions before it. Either way the SymbolClass entry for 16
names no character, so the clip under it is a copy of the whole root, which
a clip made by the game's scripts places: every copy's scripts make more such
clips. They filled the memory ceiling (200,000-300,000 objects, each frame
300-700 ms, more whenever a collection gave memory back), so that 300 frames
ran for minutes. Each now takes a few seconds.

The bound is processor time (the harness's threads together, one raster
thread), which a loaded machine does not stretch as it does the clock.

Usage: mutant_time.py HARNESS GAMES_DIR
Exit 0: within the bound. 1: over it, or the harness failed. 77 (skipped):
no shared games folder, or no asteroidase in it.
"""
import os
import resource
import subprocess
import sys
import tempfile

from mutants import SKIP, movie, print_log_tail, read_body, shared_game

FRAMES = 300
BOUND_S = 60
# (name, offset in the decompressed body, the game's bytes there, the mutant's)
MUTANTS = (
    ("sprite 16 renumbered", 577035, b"\x00", b"\x80"),
    ("definitions before sprite 16 cut", 576851,
     bytes.fromhex("2e8bf1ba517000ff09160000000d000100440b2e00000086060601000c000040000000ff143700"
                   "00000e0055949b5949b055949b5949b0"), b""),
)


def mutant(version, game_body, at, was, now):
    if game_body[at:at + len(was)] != was:
        return None
    return movie(version, game_body[:at] + now + game_body[at + len(was):])


def play(harness, data, work):
    path = os.path.join(work, "m.swf")
    with open(path, "wb") as f:
        f.write(data)
    env = dict(os.environ, PENNON_TEST_RAM_MB="512", PENNON_RASTER_THREADS="1")
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    with open(os.path.join(work, "log"), "wb") as log:
        # The clock's limit only ends a run far past the bound.
        rc = subprocess.call([harness, path, str(FRAMES), work, "--pictures=none"], stdout=log,
                             stderr=subprocess.STDOUT, env=env, timeout=20 * BOUND_S)
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
    return rc, cpu


def main():
    harness, games = sys.argv[1], sys.argv[2]
    game = shared_game(games)
    if game is None:
        print(f"SKIP: no shared asteroidase at {games}")
        return SKIP
    version, game_body = read_body(game)
    failed = False
    for name, at, was, now in MUTANTS:
        data = mutant(version, game_body, at, was, now) if game_body else None
        if data is None:
            print(f"{game} is not the game the mutants were made from ({name})")
            return 1
        with tempfile.TemporaryDirectory() as work:
            rc, cpu = play(harness, data, work)
            print(f"{name}: exit {rc}, {cpu:.1f} s of processor time over {FRAMES} frames (bound {BOUND_S} s)")
            if rc != 0:
                print_log_tail(work)
            failed = failed or rc != 0 or cpu > BOUND_S
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
