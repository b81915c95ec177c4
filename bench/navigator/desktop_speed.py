#!/usr/bin/env python3
"""Network speed through the desktop player beside curl, from one local server.

    desktop_speed.py BUILD_DIR [BUILD_DIR ...] [--rounds N] [--shapes big,crowd,one_by_one,fifty]
                     [--server python|raw] [--wrap "perf record -g"] [--fps 30] [--count N]
                     [--kept-curl]

Serves movie/NetShapes.hx (compiled here by haxe) and its bodies over HTTP/1.1
with kept connections on loopback, plays it in each BUILD_DIR/desktop/pennon
under Xvfb (--no-gui) once per shape and round, and runs curl on the same URLs
in turn with them (the player's bodies checked afterwards against the
server's bytes, a byte sampled every 4 KiB): one 200 MB body; 20 x 10 MB at once (curl --parallel);
10,000 x 1 KB one at a time (one curl over one kept connection); 10,000 x 1 KB,
50 at once. The player's time is the movie's own (getTimer from the first
load() to the last complete event); curl's is its process's wall time (its
transfer time alone for the single body). Each round takes its turns in
another order. Prints every round and a table of the bests and medians
(ratio: curl's time over the player's, the goal at least 0.8) with the load
average over the runs. A player that ends otherwise than well on SIGTERM ends
the run with an error.
--server python answers with http.server's threads (~0.2 ms a request of
its own); --server raw with a plain socket thread a connection (~20 us), so
that the clients' own time per request shows, and prints the median wait
between an answer's last byte and the next request on its connection.
--wrap runs the players under another command, a profiler say; --fps sets the
movie's frame rate (30 by default), --count the number of loads of each shape.
--kept-curl adds a second curl that keeps each body in memory (a file in
/dev/shm, removed after its turn), as the player does: curl to /dev/null
never pays for fresh pages, which on a busy machine cost more than the copy."""
import argparse
import os
import random
import shutil
import signal
import statistics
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


class RawServer:
    """HTTP/1.1 GETs on kept connections, a thread each, with no parsing
    beyond the request line: a request costs the server ~20 us, so that the
    client's own time shows. Notes each connection's wait from an answer's
    last byte to the next request's first."""

    def __init__(self, movie):
        self.movie = movie
        self.waits = []
        self.sock = socket.socket()
        self.sock.bind(("127.0.0.1", 0))
        self.sock.listen(256)
        self.server_address = self.sock.getsockname()
        threading.Thread(target=self.accept, daemon=True).start()

    def accept(self):
        while True:
            try:
                c, _ = self.sock.accept()
            except OSError:
                return
            threading.Thread(target=self.serve, args=(c,), daemon=True).start()

    def serve(self, c):
        c.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        buf, answered = b"", None
        with c:
            while True:
                while b"\r\n\r\n" not in buf:
                    try:
                        got = c.recv(65536)
                    except OSError:
                        return
                    if not got:
                        return
                    if answered is not None:
                        self.waits.append(time.perf_counter() - answered)
                        answered = None
                    buf += got
                head, _, buf = buf.partition(b"\r\n\r\n")
                target = head.split(b"\r\n", 1)[0].split(b" ")[1].decode()
                url = urlsplit(target)
                try:
                    if url.path == "/NetShapes.swf":
                        self.whole(c, self.movie, "application/x-shockwave-flash")
                    elif url.path != "/body":
                        self.whole(c, b"not here", "text/plain", 404)
                    else:
                        self.body(c, int(parse_qs(url.query).get("size", ["0"])[0]))
                except OSError:
                    return
                answered = time.perf_counter()

    @staticmethod
    def whole(c, body, kind, status=200):
        c.sendall(("HTTP/1.1 %d OK\r\nContent-Type: %s\r\nContent-Length: %d\r\n\r\n" %
                   (status, kind, len(body))).encode() + body)

    @staticmethod
    def body(c, size):
        head = ("HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: %d\r\n"
                "Cache-Control: no-store\r\n\r\n" % size).encode()
        if size <= len(BLOCK):
            c.sendall(head + BLOCK[:size])
            return
        c.sendall(head)
        view, left = memoryview(BLOCK), size
        while left > 0:
            n = min(left, len(BLOCK))
            c.sendall(view[:n])
            left -= n

    def take_waits(self):
        waits, self.waits = self.waits, []
        return waits

    def shutdown(self):
        self.sock.close()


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


def sampled_sum(count, size):
    """NetShapes' sum of the bodies the server sends: a byte every 4 KiB,
    weighted by its place."""
    total = 0
    for i in range(count):
        s, k = 0, 0
        while k * 4096 < size:
            span = min(4096, size - k * 4096)
            pos = k * 4096 + (k * 97 + i * 13) % span
            s = (s + BLOCK[pos % len(BLOCK)] * (k % 251 + 1)) & 0xFFFFFF
            k += 1
        total = (total + s) & 0xFFFFFF
    return total


def run_player(pennon, base, shape, env, work, wrap=()):
    _, count, size, at_once = SHAPES[shape]
    log_path = os.path.join(work, "player-%s.log" % shape)
    with open(log_path, "w") as log:
        p = subprocess.Popen([*wrap, pennon, "--no-gui", "-Pbase=" + base, "-Pcount=%d" % count, "-Psize=%d" % size,
                              "-Pat_once=%d" % at_once, base + "/NetShapes.swf"], stdout=log,
                             stderr=subprocess.STDOUT, env=env)
    result, summed, until = None, None, time.monotonic() + 600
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
                    elif words and words[0] == "sum":
                        summed = int(words[1])
                    elif words and words[0] == "error":
                        sys.exit("the movie failed: " + line.strip())
            if result and summed is not None:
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
    # SIGTERM must end the player well: a crash at exit is a fault too.
    if p.returncode not in (0, -signal.SIGTERM, -signal.SIGKILL):
        sys.exit("the player ended with status %d after %s; its log: %s" % (p.returncode, shape, log_path))
    if not result:
        sys.exit("the player gave no time for %s; its log: %s" % (shape, log_path))
    seconds, got = result
    if got != count * size:
        sys.exit("the player read %d bytes for %s, not %d" % (got, shape, count * size))
    if summed != sampled_sum(count, size):
        sys.exit("the player's bodies for %s are not the server's (sampled sum %d, not %d); its log: %s" %
                 (shape, summed, sampled_sum(count, size), log_path))
    return seconds


def run_curl(base, shape, work, kept=None):
    """curl's time for a shape; with `kept` (a folder in memory) each body is
    written to a file there, removed afterwards."""
    _, count, size, at_once = SHAPES[shape]
    out_of = (lambda i: "/dev/null") if kept is None else (lambda i: os.path.join(kept, "body-%d" % i))
    try:
        if count == 1:
            out = subprocess.run(["curl", "-s", "-o", out_of(0), "-w", "%{time_total} %{size_download}",
                                  base + "/body?size=%d&i=0" % size], capture_output=True, text=True, check=True)
            took, got = out.stdout.split()
            assert int(got) == size
            return float(took)
        config = os.path.join(work, "curl-%s.txt" % shape)
        with open(config, "w") as f:
            for i in range(count):
                f.write('url = "%s/body?size=%d&i=%d"\noutput = "%s"\n' % (base, size, i, out_of(i)))
        cmd = ["curl", "-s", "-K", config]
        if at_once > 1:
            cmd += ["--parallel", "--parallel-max", str(at_once)]
        t = time.perf_counter()
        subprocess.run(cmd, check=True, stderr=subprocess.DEVNULL)
        return time.perf_counter() - t
    finally:
        if kept is not None:
            for name in os.listdir(kept):
                os.unlink(os.path.join(kept, name))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("builds", nargs="+", metavar="build")
    ap.add_argument("--rounds", type=int, default=5)
    ap.add_argument("--shapes", default=",".join(SHAPES))
    ap.add_argument("--server", choices=("python", "raw"), default="python")
    ap.add_argument("--wrap", default="")
    ap.add_argument("--fps", type=int, default=30)
    ap.add_argument("--count", type=int, default=0)
    ap.add_argument("--kept-curl", action="store_true")
    args = ap.parse_args()
    players = [(os.path.basename(os.path.normpath(b)) or b, os.path.join(os.path.abspath(b), "desktop", "pennon"))
               for b in args.builds]
    if len({name for name, _ in players}) != len(players):
        players = [("%s (%d)" % (name, i + 1), path) for i, (name, path) in enumerate(players)]
    shapes = args.shapes.split(",")
    if args.count:
        for s in shapes:
            label, _, size, at_once = SHAPES[s]
            SHAPES[s] = ("%s (%d loads)" % (label, args.count), args.count, size, at_once)
    work = tempfile.mkdtemp(prefix="desktop-speed-")
    kept = tempfile.mkdtemp(prefix="desktop-speed-kept-", dir="/dev/shm") if args.kept_curl else None
    x = None
    try:
        movie = compile_movie(work, args.fps)
        if args.server == "raw":
            server = RawServer(movie)
        else:
            Handler.movie = movie
            server = Server(("127.0.0.1", 0), Handler)
            threading.Thread(target=server.serve_forever, daemon=True).start()
        base = "http://127.0.0.1:%d" % server.server_address[1]
        x, display = start_xvfb()
        home = os.path.join(work, "home")
        env = dict(os.environ, DISPLAY=display, SDL_AUDIODRIVER="dummy", HOME=home,
                   XDG_CONFIG_HOME=os.path.join(home, "config"), XDG_CACHE_HOME=os.path.join(home, "cache"),
                   XDG_DATA_HOME=os.path.join(home, "data"), PENNON_CRASH_DIALOG="0")
        os.makedirs(home)
        who_all = [name for name, _ in players] + ["curl"] + (["kept curl"] if kept else [])
        took = {s: {who: [] for who in who_all} for s in shapes}
        waits = {s: {who: [] for who in who_all} for s in shapes}
        loads = []
        for r in range(args.rounds):
            for s in shapes:
                # Turns: each round starts one further along the list.
                order = who_all[r % len(who_all):] + who_all[:r % len(who_all)]
                line = []
                for who in order:
                    loads.append(os.getloadavg()[0])
                    if who == "curl":
                        t = run_curl(base, s, work)
                    elif who == "kept curl":
                        t = run_curl(base, s, work, kept)
                    else:
                        t = run_player(dict(players)[who], base, s, env, work, args.wrap.split())
                    took[s][who].append(t)
                    if args.server == "raw":
                        w = server.take_waits()
                        if w:
                            waits[s][who].append(statistics.median(w))
                for who in who_all:
                    t = took[s][who][-1]
                    line.append("%s %8.1f ms" % (who, t * 1e3) +
                                ("" if who == "curl" else " (%.2f)" % (took[s]["curl"][-1] / t)))
                print("round %d %-28s %s" % (r + 1, SHAPES[s][0], "  ".join(line)), flush=True)
        print("\nload average over the runs %.0f-%.0f (1 min), %d cores" % (min(loads), max(loads), os.cpu_count()))
        anchors = ["curl"] + (["kept curl"] if kept else [])
        print("\n| shape | %s | %s |" % (" | ".join("%s best (median)" % who for who in [n for n, _ in players] + anchors),
                                         " | ".join("ratio to %s best/best (median/median)" % a for a in anchors)))
        print("| --- |%s" % (" --- |" * (len(players) + 2 * len(anchors))))
        for s in shapes:
            best = {who: min(took[s][who]) for who in who_all}
            med = {who: statistics.median(took[s][who]) for who in who_all}
            cells = ["%.1f (%.1f) ms" % (best[who] * 1e3, med[who] * 1e3) for who in [n for n, _ in players] + anchors]
            ratios = [" / ".join("%.2f (%.2f)" % (best[a] / best[n], med[a] / med[n]) for n, _ in players)
                      for a in anchors]
            print("| %s | %s | %s |" % (SHAPES[s][0], " | ".join(cells), " | ".join(ratios)))
        if args.server == "raw":
            print("\nmedian wait from an answer's last byte to the next request on its connection (us):")
            for s in shapes:
                print("  %-28s %s" % (SHAPES[s][0], "  ".join(
                    "%s %.0f" % (who, statistics.median(waits[s][who]) * 1e6) for who in who_all if waits[s][who])))
        server.shutdown()
    finally:
        if x:
            x.terminate()
            x.wait()
        shutil.rmtree(work, ignore_errors=True)
        if kept:
            shutil.rmtree(kept, ignore_errors=True)


if __name__ == "__main__":
    main()
