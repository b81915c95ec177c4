#!/usr/bin/env python3
"""Plays whole-movie mutants of the shared games in pennon_harness and says
which crashed, hung or passed the memory size.

Each mutant is a game's decompressed movie with a few random changes (bit
flips, odd bytes and 32-bit values, a chunk copied, dropped or cut off, most
of them inside one tag's body so that the tag still parses far enough to be
used), written uncompressed. Each plays FRAMES frames under
PENNON_TEST_RAM_MB=RAM_MB within TIMEOUT seconds. A mutant ends as one of:
ok (any exit status the harness gives on its own), crash (a signal, or a
sanitizer or abort report in its log), hang (killed at the timeout) or over
(peak resident size above RAM_MB). Every mutant that is not ok is kept in
OUT/ with its log.

Usage: scripts/mutate-games.py HARNESS GAMES_DIR OUT COUNT [--seed N]
       [--frames 120] [--timeout 60] [--ram-mb 512] [--jobs 4] [--game NAME...]
       [--tags 82,12] (the tags changed: there DoABC and DoAction only)
       [--make INDEX] (write mutant INDEX to OUT/GAME-SEED-INDEX.swf and play nothing)
"""
import argparse
import os
import random
import subprocess
import sys
import tempfile
import threading
import zlib
import lzma
from concurrent.futures import ThreadPoolExecutor

# An assert's report, not a script's AssertionError (the Royale suites print those).
CRASH_WORDS = (b"AddressSanitizer", b"runtime error:", b"Segmentation", b"terminate called", b"bad_alloc",
               b"Assertion `", b"Assertion failed", b"panicked", b"Aborted")


def body_of(swf):
    """The uncompressed movie after its 8-byte header, or None."""
    kind, version = swf[:3], swf[3]
    if kind == b"FWS":
        return version, swf[8:]
    if kind == b"CWS":
        return version, zlib.decompress(swf[8:])
    if kind == b"ZWS":
        # 4 bytes of compressed size, 5 of LZMA properties, then the stream.
        props = swf[12:17]
        dec = lzma.LZMADecompressor(lzma.FORMAT_RAW, filters=[lzma._decode_filter_properties(lzma.FILTER_LZMA1, props)])
        return version, dec.decompress(swf[17:])
    return None


def tags_of(body):
    """(code, start of body, end) of each tag, after the stage rectangle, rate and count."""
    bits = body[0] >> 3
    pos = (5 + 4 * bits + 7) // 8 + 4
    out = []
    while pos + 2 <= len(body):
        code = int.from_bytes(body[pos:pos + 2], "little")
        length = code & 0x3F
        head = 2
        if length == 0x3F:
            if pos + 6 > len(body):
                break
            length = int.from_bytes(body[pos + 2:pos + 6], "little")
            head = 6
        start = pos + head
        if start + length > len(body):
            break
        if length:
            out.append((code >> 6, start, start + length))
        pos = start + length
        if code >> 6 == 0:
            break
    return out


def mutate(rng, body, only=None):
    b = bytearray(body)
    tags = [(lo, hi) for code, lo, hi in tags_of(body) if not only or code in only]
    for _ in range(rng.choice((1, 1, 2, 3, 5, 8))):
        if tags and rng.random() < 0.8:
            lo, hi = rng.choice(tags)
        else:
            lo, hi = 0, len(b)
        if hi <= lo:
            continue
        hi = min(hi, len(b))
        if hi <= lo:
            continue
        at = rng.randrange(lo, hi)
        op = rng.randrange(7)
        if op == 0:
            b[at] ^= 1 << rng.randrange(8)
        elif op == 1:
            b[at] = rng.choice((0, 0xFF, 0x7F, 0x80, 0x01, 0x3F, 0x40))
        elif op == 2:
            v = rng.choice((0x7FFFFFFF, 0xFFFFFFFF, 0x80000000, 0x4000, 0xFFFF, 0x10000, 0x3FFF))
            b[at:at + 4] = v.to_bytes(4, "little")
        elif op == 3:
            n = rng.randrange(1, 256)
            src = rng.randrange(0, len(b))
            b[at:at] = b[src:src + n]
        elif op == 4:
            del b[at:at + rng.randrange(1, 64)]
        elif op == 5:
            b[at] = rng.randrange(256)
        else:
            # A variable-length 30-bit integer as ABC writes them, made large.
            b[at:at + 5] = bytes((0xFF, 0xFF, 0xFF, 0xFF, 0x0F))
    if rng.random() < 0.05:
        del b[rng.randrange(len(b) // 2, len(b)):]
    return bytes(b)


def play(args, name, index, seed, data):
    with tempfile.TemporaryDirectory() as work:
        path = os.path.join(work, "m.swf")
        with open(path, "wb") as f:
            f.write(data)
        env = dict(os.environ, PENNON_TEST_RAM_MB=str(args.ram_mb))
        log_path = os.path.join(work, "log")
        with open(log_path, "wb") as log:
            # time(1) reports the harness's own peak: a child forked from this
            # process would start from this process's peak.
            peak_path = os.path.join(work, "peak")
            p = subprocess.Popen(["/usr/bin/time", "-f", "%M", "-o", peak_path, args.harness, path, str(args.frames),
                                  work, "--pictures=none"], stdout=log,
                                 stderr=subprocess.STDOUT, env=env, start_new_session=True)
            killed = []

            def kill():
                killed.append(True)
                os.killpg(p.pid, 9)

            timer = threading.Timer(args.timeout, kill)
            timer.start()
            _, status = os.waitpid(p.pid, 0)
            timer.cancel()
            p.returncode = 0  # reaped here, so that Popen does not wait again
        hung = bool(killed)
        rc = -os.WTERMSIG(status) if os.WIFSIGNALED(status) else os.WEXITSTATUS(status)
        with open(log_path, "rb") as f:
            text = f.read()
        peak_mb = 0.0
        if os.path.exists(peak_path):
            with open(peak_path) as f:
                lines = f.read().split()
            # time(1) says "Command terminated by signal N" first when it was.
            if lines and lines[-1].isdigit():
                peak_mb = int(lines[-1]) / 1024
            if "signal" in lines:
                rc = -int(lines[lines.index("signal") + 1])
        if hung:
            verdict = "hang"
        elif rc < 0 or any(w in text for w in CRASH_WORDS):
            verdict = "crash"
        elif peak_mb > args.ram_mb:
            verdict = "over"
        else:
            verdict = "ok"
        if verdict != "ok":
            keep = os.path.join(args.out, f"{verdict}-{name}-{seed}-{index}")
            os.makedirs(keep, exist_ok=True)
            with open(os.path.join(keep, "m.swf"), "wb") as f:
                f.write(data)
            with open(os.path.join(keep, "log"), "wb") as f:
                f.write(text[-20000:])
        return name, index, verdict, rc, peak_mb


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("harness")
    ap.add_argument("games")
    ap.add_argument("out")
    ap.add_argument("count", type=int)
    ap.add_argument("--seed", type=int, default=None)
    ap.add_argument("--frames", type=int, default=120)
    ap.add_argument("--timeout", type=float, default=60)
    ap.add_argument("--ram-mb", type=int, default=512)
    ap.add_argument("--jobs", type=int, default=4)
    ap.add_argument("--game", nargs="*")
    ap.add_argument("--tags", help="tag codes to change, comma-separated (default: any)")
    ap.add_argument("--make", type=int, metavar="INDEX", help="only write mutant INDEX to OUT/ (the same bytes a run plays)")
    args = ap.parse_args()
    seed = args.seed if args.seed is not None else random.SystemRandom().randrange(1 << 31)
    rng = random.Random(seed)
    only = {int(c) for c in args.tags.split(",")} if args.tags else None
    names = args.game or sorted(f[:-4] for f in os.listdir(args.games) if f.endswith(".swf"))
    movies = {}
    for n in names:
        with open(os.path.join(args.games, n + ".swf"), "rb") as f:
            version, body = body_of(f.read())
        movies[n] = (version, body)
    os.makedirs(args.out, exist_ok=True)

    def jobs():
        # Made as they are played, so that this process stays small.
        for i in range(args.count):
            n = names[i % len(names)]
            version, body = movies[n]
            m = mutate(rng, body, only)
            yield n, i, b"FWS" + bytes((version,)) + (len(m) + 8).to_bytes(4, "little") + m
    if args.make is not None:
        for n, i, data in jobs():
            if i == args.make:
                path = os.path.join(args.out, f"{n}-{seed}-{i}.swf")
                with open(path, "wb") as f:
                    f.write(data)
                print(path)
                return 0
        print(f"no mutant #{args.make} among {args.count}", file=sys.stderr)
        return 2
    print(f"mutants: seed {seed}, {args.count} over {len(names)} games", flush=True)
    tally = {}
    codes = {}
    peak = 0.0

    def results():
        with ThreadPoolExecutor(args.jobs) as pool:
            batch = []
            for j in jobs():
                batch.append(pool.submit(play, args, j[0], j[1], seed, j[2]))
                if len(batch) >= 4 * args.jobs:
                    yield from (f.result() for f in batch)
                    batch = []
            yield from (f.result() for f in batch)

    for name, index, verdict, rc, peak_mb in results():
        tally[verdict] = tally.get(verdict, 0) + 1
        codes[rc] = codes.get(rc, 0) + 1
        peak = max(peak, peak_mb)
        if verdict != "ok":
            print(f"{verdict}: {name} #{index} exit {rc} peak {peak_mb:.0f} MB", flush=True)
    print("mutants: " + ", ".join(f"{k} {v}" for k, v in sorted(tally.items())) + f"; largest peak {peak:.0f} MB; exit statuses "
          + ", ".join(f"{k}: {v}" for k, v in sorted(codes.items())))
    return 0 if set(tally) <= {"ok"} else 1


if __name__ == "__main__":
    sys.exit(main())
