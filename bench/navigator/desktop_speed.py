#!/usr/bin/env python3
"""Network speed through the desktop player beside curl, from one local server.

    desktop_speed.py BUILD_DIR [--rounds N] [--shapes big,crowd,one_by_one,fifty] [--wrap "perf record -g"] [--fps 30]

Serves movie/NetShapes.hx (compiled here by haxe) and its bodies over HTTP/1.1
with kept connections on loopback, plays it in BUILD_DIR/desktop/pennon under
Xvfb (--no-gui) once per shape and round, and runs curl on the same URLs in
turn with it: one 200 MB body; 20 x 10 MB at once (curl --parallel);
10,000 x 1 KB one at a time (one curl over one kept connection); 10,000 x 1 KB,
50 at once. The player's time is the movie's own (getTimer from the first
load() to the last complete event); curl's is its process's wall time (its
transfer time alone for the single body). Prints every round and a table of
the bests (ratio: curl's time over the player's, the goal at least 0.8).
--wrap runs the player under another command, a profiler say; --fps sets the
movie's frame rate (30 by default), --count the number of loads of each shape."""
import argparse
import os
import random
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import parse_qs, urlsplit

HERE = os.path.dirname(os.path.abspath(__file__))
BLOCK = bytes(random.Random(7).getrandbits(8) for _ in range(1 << 20))

SHAPES = {
    # name: (label, count, size, at once)
    "big": ("one 200 MB body", 1, 200_000_000, 1),
    "crowd": ("20 x 10 MB at once", 20, 10_000_000, 20),
    "one_by_one": ("10,000 x 1 KB one at a time", 10_000, 1024, 1),
    "fifty": ("10,000 x 1 KB, 50 at once", 10_000, 1024, 50),
}


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    movie = b""

    def setup(self):
        super().setup()
        # Headers and a small body leave in one write; no wait for an ACK.
        self.connection.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)

    def log_message(self, *args):
        pass

    def do_GET(self):
        url = urlsplit(self.path)
        if url.path == "/NetShapes.swf":
            return self.whole(self.movie, "application/x-shockwave-flash")
        if url.path != "/body":
            return self.whole(b"not here", "text/plain", 404)
        size = int(parse_qs(url.query).get("size", ["0"])[0])
        head = ("HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: %d\r\n"
                "Cache-Control: no-store\r\n\r\n" % size).encode()
        if size <= len(BLOCK):
            self.wfile.write(head + BLOCK[:size])
            return
        self.wfile.write(head)
        view, left = memoryview(BLOCK), size
        while left > 0:
            n = min(left, len(BLOCK))
            self.wfile.write(view[:n])
            left -= n

    def whole(self, body, kind, status=200):
        self.wfile.write(("HTTP/1.1 %d OK\r\nContent-Type: %s\r\nContent-Length: %d\r\n\r\n" %
                          (status, kind, len(body))).encode() + body)


class Server(ThreadingHTTPServer):
    daemon_threads = True
    request_queue_size = 256


def compile_movie(work, fps):
    out = os.path.join(work, "NetShapes.swf")
    subprocess.run(["haxe", "-cp", os.path.join(HERE, "movie"), "-swf-version", "10", "-D", "dontWaitStage",
                    "-swf-header", "320:240:%d:FFFFFF" % fps, "-main", "NetShapes", "-swf", out], check=True)
    return open(out, "rb").read()


def start_xvfb():
    for _ in range(20):
        display = ":%d" % random.randint(300, 900)
        x = subprocess.Popen(["Xvfb", display, "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        for _ in range(100):
            if x.poll() is not None:
                break
            if subprocess.run(["xdpyinfo", "-display", display], capture_output=True).returncode == 0:
                return x, display
            time.sleep(0.05)
        if x.poll() is None:
            x.kill()
        x.wait()
    sys.exit("no X server could be started")


def run_player(pennon, base, shape, env, work, wrap=()):
    _, count, size, at_once = SHAPES[shape]
    log_path = os.path.join(work, "player-%s.log" % shape)
    with open(log_path, "w") as log:
        p = subprocess.Popen([*wrap, pennon, "--no-gui", "-Pbase=" + base, "-Pcount=%d" % count, "-Psize=%d" % size,
                              "-Pat_once=%d" % at_once, base + "/NetShapes.swf"], stdout=log,
                             stderr=subprocess.STDOUT, env=env)
    result, until = None, time.monotonic() + 600
    try:
        while time.monotonic() < until and p.poll() is None:
            with open(log_path, errors="replace") as f:
                for line in f:
                    at = line.find("avm_trace: ")
                    if at < 0:
                        continue
                    words = line[at + len("avm_trace: "):].split()
                    if words and words[0] == "done":
                        result = (int(words[1]) / 1000.0, float(words[2]))
                    elif words and words[0] == "error":
                        sys.exit("the movie failed: " + line.strip())
            if result:
                break
            time.sleep(0.02)
    finally:
        if p.poll() is None:
            p.send_signal(signal.SIGTERM)
            try:
                p.wait(20)
            except subprocess.TimeoutExpired:
                p.kill()
                p.wait()
    if not result:
        sys.exit("the player gave no time for %s; its log: %s" % (shape, log_path))
    seconds, got = result
    if got != count * size:
        sys.exit("the player read %d bytes for %s, not %d" % (got, shape, count * size))
    return seconds


def run_curl(base, shape, work):
    _, count, size, at_once = SHAPES[shape]
    if count == 1:
        out = subprocess.run(["curl", "-s", "-o", "/dev/null", "-w", "%{time_total} %{size_download}",
                              base + "/body?size=%d&i=0" % size], capture_output=True, text=True, check=True)
        took, got = out.stdout.split()
        assert int(got) == size
        return float(took)
    config = os.path.join(work, "curl-%s.txt" % shape)
    with open(config, "w") as f:
        for i in range(count):
            f.write('url = "%s/body?size=%d&i=%d"\noutput = /dev/null\n' % (base, size, i))
    cmd = ["curl", "-s", "-K", config]
    if at_once > 1:
        cmd += ["--parallel", "--parallel-max", str(at_once)]
    t = time.perf_counter()
    subprocess.run(cmd, check=True, stderr=subprocess.DEVNULL)
    return time.perf_counter() - t


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("build")
    ap.add_argument("--rounds", type=int, default=5)
    ap.add_argument("--shapes", default=",".join(SHAPES))
    ap.add_argument("--wrap", default="")
    ap.add_argument("--fps", type=int, default=30)
    ap.add_argument("--count", type=int, default=0)
    args = ap.parse_args()
    pennon = os.path.join(os.path.abspath(args.build), "desktop", "pennon")
    shapes = args.shapes.split(",")
    if args.count:
        for s in shapes:
            label, _, size, at_once = SHAPES[s]
            SHAPES[s] = ("%s (%d loads)" % (label, args.count), args.count, size, at_once)
    work = tempfile.mkdtemp(prefix="desktop-speed-")
    x = None
    try:
        Handler.movie = compile_movie(work, args.fps)
        server = Server(("127.0.0.1", 0), Handler)
        threading.Thread(target=server.serve_forever, daemon=True).start()
        base = "http://127.0.0.1:%d" % server.server_address[1]
        x, display = start_xvfb()
        home = os.path.join(work, "home")
        env = dict(os.environ, DISPLAY=display, SDL_AUDIODRIVER="dummy", HOME=home,
                   XDG_CONFIG_HOME=os.path.join(home, "config"), XDG_CACHE_HOME=os.path.join(home, "cache"),
                   XDG_DATA_HOME=os.path.join(home, "data"), PENNON_CRASH_DIALOG="0")
        os.makedirs(home)
        best = {s: [float("inf"), float("inf")] for s in shapes}
        for r in range(args.rounds):
            for s in shapes:
                # Turns: the player first in even rounds, curl first in odd ones.
                order = ("player", "curl") if r % 2 == 0 else ("curl", "player")
                took = {}
                for who in order:
                    took[who] = run_player(pennon, base, s, env, work, args.wrap.split()) if who == "player" else run_curl(base, s, work)
                best[s][0] = min(best[s][0], took["player"])
                best[s][1] = min(best[s][1], took["curl"])
                print("round %d %-28s player %8.1f ms  curl %8.1f ms  ratio %.2f" %
                      (r + 1, SHAPES[s][0], took["player"] * 1e3, took["curl"] * 1e3, took["curl"] / took["player"]),
                      flush=True)
        print("\n| shape | player (best of %d) | curl (best of %d) | ratio (goal >= 0.8) |" % (args.rounds, args.rounds))
        print("| --- | --- | --- | --- |")
        for s in shapes:
            p, c = best[s]
            print("| %s | %.1f ms | %.1f ms | %.2fx |" % (SHAPES[s][0], p * 1e3, c * 1e3, c / p))
        server.shutdown()
    finally:
        if x:
            x.terminate()
            x.wait()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
