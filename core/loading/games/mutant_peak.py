#!/usr/bin/env python3
"""Plays a whole-movie mutant of a shared game 300 frames in the harness under
a 512 MB machine's sizing (a 768 MiB ceiling) and checks its peak resident
size against that sizing's hard line (896 MiB). It reached 978 MiB.

The mutant is asteroidase with 13 bytes of its decompressed body changed, as
scripts/mutate-games.py made it: two sprites take other ids, so a
SymbolClass entry names no character and each copy of the clip under it
places the whole timeline again. Past the ceiling its frames re-grey tens of
thousands of live objects, which kept a collection cycle open while the
garbage grew, and its drawing took 100-150 MB on top of the ceiling. Its
peak was then 820-870 MiB with one to eight raster threads, on two CPUs or
fifteen; now that the copy is placed at most 8 times it stays far below the
ceiling (about 92 MiB).

Usage: mutant_peak.py HARNESS GAMES_DIR
Exit 0: within the bound. 1: over it, or the harness failed. 77 (skipped):
no shared games folder, or no asteroidase in it.
"""
import os
import subprocess
import sys
import tempfile

from mutants import SKIP, movie, print_log_tail, read_body, shared_game

FRAMES = 300
BOUND_MIB = 896
# (offset in the decompressed body, the game's byte, the mutant's byte)
EDITS = (
    (576706, 0xFF, 0x80), (576864, 0x0D, 0x40), (577035, 0x00, 0x7F), (577050, 0x00, 0xFF),
    (577051, 0x00, 0xFF), (577052, 0x40, 0xFF), (577053, 0x00, 0xFF), (577054, 0x00, 0x0F),
    (729294, 0x00, 0xFF), (729295, 0x00, 0xFF), (729296, 0x00, 0xFF), (729297, 0x86, 0xFF),
    (729298, 0x06, 0x0F),
)


def mutant(game):
    version, body = read_body(game)
    if body is None:
        return None
    body = bytearray(body)
    for at, was, now in EDITS:
        if at >= len(body) or body[at] != was:
            return None
        body[at] = now
    return movie(version, body)


def main():
    harness, games = sys.argv[1], sys.argv[2]
    game = shared_game(games)
    if game is None:
        print(f"SKIP: no shared asteroidase at {games}")
        return SKIP
    data = mutant(game)
    if data is None:
        print(f"{game} is not the game the mutant was made from")
        return 1
    with tempfile.TemporaryDirectory() as work:
        path = os.path.join(work, "m.swf")
        with open(path, "wb") as f:
            f.write(data)
        peak_path = os.path.join(work, "peak")
        # The raster threads the machine (or PENNON_RASTER_THREADS) gives: the
        # drawing's scratch must not grow with them, nor when they are starved.
        env = dict(os.environ, PENNON_TEST_RAM_MB="512")
        with open(os.path.join(work, "log"), "wb") as log:
            rc = subprocess.call(["/usr/bin/time", "-f", "%M", "-o", peak_path, harness, path, str(FRAMES), work,
                                  "--pictures=none"], stdout=log, stderr=subprocess.STDOUT, env=env)
        with open(peak_path) as f:
            words = f.read().split()
        peak_mib = int(words[-1]) / 1024 if words and words[-1].isdigit() else 0
        print(f"exit {rc}, peak {peak_mib:.0f} MiB over {FRAMES} frames (bound {BOUND_MIB} MiB)")
        if rc != 0:
            print_log_tail(work)
            return 1
        return 0 if peak_mib < BOUND_MIB else 1


if __name__ == "__main__":
    sys.exit(main())
