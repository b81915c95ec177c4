#!/usr/bin/env python3
"""The navigator tests' servers on loopback: plain HTTP, HTTPS with a trustme
CA (one certificate for localhost, one for another name), and a small proxy
(CONNECT tunnels, absolute-form requests forwarded to the HTTP server).
Under /as3/: the script loads' answers and an AMF0 remoting gateway. Under
/flaky/: bodies naming their path, whose first requests fail or stall.

Prints "ports HTTP HTTPS WRONG_NAME PROXY", then one line per request:
"REQ <method> <path> <headers as JSON>" or "PROXY <what>", and "STALLED <key>"
once a /stall/ body has stopped; /as3/ requests add "AS3 <what came as JSON>" and the gateway "AMF <the packet as JSON>". Ends when its
standard input closes (the test went away) or after --lifetime seconds."""
import argparse
import hashlib
import json
import os
import random
import select
import socket
import ssl
import struct
import sys
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import parse_qs, quote, urlencode, urlsplit

import trustme

# The net tests' AMF0 reader and writer, written from the format.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "core", "net", "tests",
                                "tools"))
import amf0  # noqa: E402

LOCK = threading.Lock()
SEEN = {}
HOLD_LIMIT = 60.0


def log(line):
    with LOCK:
        sys.stdout.write(line + "\n")
        sys.stdout.flush()


def first_time(key):
    with LOCK:
        n = SEEN.get(key, 0)
        SEEN[key] = n + 1
        return n == 0


_BODIES = {}
RULES = {}


def body_of(size, seed=1):
    key = (size, seed)
    with LOCK:
        if key not in _BODIES:
            _BODIES[key] = random.Random(seed).randbytes(size)
        return _BODIES[key]


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    files = "."
    # The headers and a small body go out as two writes: with Nagle's wait for
    # the first one's delayed ACK, each small answer on a kept connection
    # would take some 40 ms.
    disable_nagle_algorithm = True

    def log_message(self, *args):
        pass

    def record(self):
        log("REQ %s %s %s" % (self.command, self.path, json.dumps([[k, v] for k, v in self.headers.items()])))

    def answer(self, status, body=b"", headers=(), length=True):
        self.send_response(status)
        for k, v in headers:
            self.send_header(k, v)
        if length:
            self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        if body:
            self.wfile.write(body)

    def reset(self):
        """Ends the connection with a reset alone: the server's own end would
        send a FIN first (shutdown), which the client may read as the end."""
        self.connection.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
        os.close(self.connection.detach())
        self.close_connection = True

    def hold(self):
        """Waits until the client closes its side, within HOLD_LIMIT."""
        self.wfile.flush()
        end = time.monotonic() + HOLD_LIMIT
        sock = self.connection
        while time.monotonic() < end:
            r, _, _ = select.select([sock], [], [], 0.5)
            if r:
                try:
                    if not sock.recv(65536):
                        break
                except OSError:
                    break
        self.close_connection = True

    def do_POST(self):
        self.do_GET()

    FATES = ("bad-status", "bad-kept", "bad-code", "close", "reset", "stall-close", "slow", "ok")

    def flaky(self, path, q):
        """A body that names its own path; the first request of each path
        fails, stalls or closes as drawn from its seed (stalls end within
        0.3 s, a held one when the client goes). Logs "FLAKY <path> <fate>"."""
        # Listed kinds may also be held until their copy wins the race.
        fates = self.FATES + (("hold",) if path.endswith(".txt") else ())
        with LOCK:
            n = SEEN.get("flaky " + path, 0)
            SEEN["flaky " + path] = n + 1
            fate = random.Random(path + q.get("seed", "")).choice(fates) if n == 0 else "ok"
            sys.stdout.write("FLAKY %s %s\n" % (path, fate))
            sys.stdout.flush()
        pause = random.Random(path).uniform(0.0, 0.3)
        if fate == "bad-status":
            self.wfile.write(b"HTTX/1.1 200 OK\r\nContent-Length: 5\r\n\r\nwrong")
            self.close_connection = True
            return
        if fate == "bad-kept":
            # A status line of another protocol on a connection kept open.
            self.wfile.write(b"HTTX/1.1 200 OK\r\nContent-Length: 5\r\n\r\nwrong")
            return
        if fate == "bad-code":
            self.wfile.write(b"HTTP/1.1 2x0 OK\r\nContent-Length: 5\r\n\r\nwrong")
            return
        if fate in ("close", "stall-close"):
            if fate == "stall-close":
                time.sleep(pause)
            self.close_connection = True
            return
        if fate == "hold":
            return self.hold()
        if fate == "reset":
            return self.reset()
        if fate == "slow":
            time.sleep(pause)
        size = int(q.get("size", "1000"))
        head = ("%s\n" % path).encode()
        body = (head + hashlib.sha256(head).digest() * (size // 32 + 1))[:max(size, len(head))]
        self.answer(200, body, [("Content-Type", "application/octet-stream")])

    def do_GET(self):
        self.record()
        url = urlsplit(self.path)
        q = {k: v[0] for k, v in parse_qs(url.query, keep_blank_values=True).items()}
        path = url.path
        key = q.get("key", path)
        if self.command == "POST":
            n = int(self.headers.get("Content-Length", "0"))
            posted = self.rfile.read(n)
        else:
            posted = b""

        if path == "/echo":
            body = json.dumps({"headers": [[k, v] for k, v in self.headers.items()],
                               "method": self.command, "body": posted.decode("latin-1")}).encode()
            return self.answer(200, body, [("Content-Type", "application/json")])
        if path == "/set-cookie":
            return self.answer(200, b"ok", [("Set-Cookie", q.get("c", "a=1") + "; Path=/")])
        if path == "/redirect":
            return self.answer(int(q.get("code", "302")), b"", [("Location", q["to"])])
        if path == "/loop":
            return self.answer(302, b"", [("Location", "/loop?n=%d" % (int(q.get("n", "0")) + 1))])
        if path.startswith("/status/"):
            code = int(path.split("/")[2])
            return self.answer(code, b"status %d" % code, [("Content-Type", "text/plain; charset=ISO-8859-1")])
        if path == "/503then200":
            if first_time(key):
                return self.answer(503, b"busy")
            return self.answer(200, b"fine")
        if path == "/charset":
            return self.answer(200, b"x", [("Content-Type", q.get("ct", ""))])
        if path == "/chunked" or path == "/chunked-cut":
            self.send_response(200)
            self.send_header("Transfer-Encoding", "chunked")
            self.end_headers()
            for i in range(int(q.get("n", "3"))):
                piece = b"chunk %d\n" % i
                self.wfile.write(b"%x\r\n%s\r\n" % (len(piece), piece))
            if path == "/chunked":
                self.wfile.write(b"0\r\n\r\n")
            self.wfile.flush()
            self.close_connection = path == "/chunked-cut"
            return
        if path == "/cut":
            self.send_response(200)
            self.send_header("Content-Length", q.get("len", "1000"))
            self.end_headers()
            self.wfile.write(b"x" * int(q.get("send", "500")))
            self.wfile.flush()
            self.close_connection = True
            return
        if path.startswith("/headers/"):
            n = int(path.split("/")[2])
            self.send_response(200)
            for i in range(n):
                self.send_header("X-H-%d" % i, "v")
            self.send_header("Content-Length", "2")
            self.end_headers()
            self.wfile.write(b"ok")
            return
        if path.startswith("/hold/"):
            if first_time(key):
                return self.hold()
            return self.answer(200, b"second", [("Content-Type", "text/plain")])
        if path.startswith("/reset/"):
            if first_time(key):
                return self.reset()
            return self.answer(200, b"after the reset")
        if path.startswith("/flaky/"):
            return self.flaky(path, q)
        if path == "/rule":
            with LOCK:
                RULES[q["name"]] = q
            return self.answer(200, b"set", [("Cache-Control", "no-store")])
        if path.startswith("/cache/"):
            return self.cached(path[len("/cache/"):])
        if path.startswith("/stall/"):
            return self.stall(q, key)
        if path.startswith("/big"):
            size = int(q.get("size", "1000000"))
            # `open`: no Content-Length, the body ended by closing the
            # connection ("close") or sent in chunks ("chunked"); `cut`: the
            # connection closes (is reset, for "close") after that many bytes.
            framing = q.get("open", "")
            chunked = framing == "chunked"
            cut = int(q.get("cut", str(size)))
            self.send_response(200)
            if framing == "close":
                self.send_header("Connection", "close")
                self.close_connection = True
            elif chunked:
                self.send_header("Transfer-Encoding", "chunked")
            else:
                self.send_header("Content-Length", str(size))
            self.end_headers()
            # `seed`: another mebibyte, so that bodies mixed up show.
            block = body_of(1 << 20, int(q.get("seed", "1")))
            # `gap`: seconds between the mebibytes, so that each comes on its own.
            gap = float(q.get("gap", "0"))
            left = min(size, cut)
            while left > 0:
                n = min(left, len(block))
                self.wfile.write(b"%x\r\n%s\r\n" % (n, block[:n]) if chunked else block[:n])
                left -= n
                if gap and left > 0:
                    self.wfile.flush()
                    time.sleep(gap)
            if cut < size:
                # A body ended by the close is cut short only by a reset.
                if framing == "close":
                    return self.reset()
                self.wfile.flush()
                self.close_connection = True
            elif chunked:
                self.wfile.write(b"0\r\n\r\n")
            return
        if path.startswith("/files/"):
            return self.file(os.path.join(self.files, path[len("/files/"):]))
        # The server's policy file, when the test put one among the files.
        if path == "/crossdomain.xml":
            return self.file(os.path.join(self.files, "crossdomain.xml"))
        if path == "/as3/load":
            return self.as3_load(url.query, q, posted)
        if path == "/as3/gateway":
            return self.gateway(posted)
        return self.answer(404, b"not here")

    def as3_load(self, query, q, posted):
        """Logs what a script's load sent, and answers in the form it asks
        for: text, bytes or variables, each telling what came."""
        # Variables come in the order the script's object lists them: their
        # pairs are logged sorted, as they came.
        kind_sent = self.headers.get("Content-Type")
        what = {"method": self.command, "query": sorted(query.split("&")),
                "probe": self.headers.get("X-Pennon-Probe"), "type": kind_sent}
        if kind_sent == "application/x-www-form-urlencoded":
            what["form"] = sorted(posted.decode("latin-1").split("&"))
        else:
            what["body"] = list(posted)
        log("AS3 " + json.dumps(what))
        kind = q.get("as", "text")
        if kind == "binary":
            # The posted bytes reversed, or 0, 1, ... n-1.
            data = bytes(reversed(posted)) if posted else bytes(range(int(q.get("n", "4"))))
            return self.answer(200, data, [("Content-Type", "application/octet-stream")])
        if kind == "variables":
            got = {k: v[0] for k, v in parse_qs(posted.decode("utf-8"), keep_blank_values=True).items()}
            got.update({k: v for k, v in q.items() if k != "as"})
            pairs = [("method", self.command)] + sorted(("got_" + k, v) for k, v in got.items())
            return self.answer(200, urlencode(pairs, quote_via=quote).encode(), [("Content-Type", "text/plain")])
        text = "%s %d bytes [%s]" % (self.command, len(posted), posted.decode("utf-8"))
        if q.get("n"):
            text += " n=" + q["n"]
        return self.answer(200, text.encode("utf-8"), [("Content-Type", "text/plain; charset=UTF-8")])

    def gateway(self, posted):
        """An AMF0 remoting gateway: math.add sums its numbers (arrays'
        too), greet.hello greets its one argument; anything else fails."""
        try:
            packet = amf0.read_packet(posted)
        except ValueError as e:
            log("AMF unreadable " + str(e))
            return self.answer(400, b"not AMF0")
        log("AMF " + json.dumps(packet, sort_keys=True))
        replies = []
        for m in packet["messages"]:
            args = m["body"] if isinstance(m["body"], list) else [m["body"]]
            if m["target"] == "math.add":
                # A script's Array comes as an ECMA array.
                total = sum(sum(a) if isinstance(a, list) else sum(a["$ecma"].values()) if isinstance(a, dict) else a
                            for a in args)
                replies.append((m["response"] + "/onResult", "", total))
            elif m["target"] == "greet.hello":
                greeting = "Hello, %s!" % args[0]
                replies.append((m["response"] + "/onResult", "", {"greeting": greeting, "length": len(greeting)}))
            else:
                replies.append((m["response"] + "/onStatus", "", {"code": "NoSuchService", "level": "error"}))
        self.answer(200, amf0.write_packet(replies), [("Content-Type", "application/x-amf")])

    def cached(self, name):
        """An answer by the rule set for `name`: its validators, Cache-Control,
        type and size; a 304 for matching conditions."""
        with LOCK:
            rule = dict(RULES.get(name, {}))
        size = int(rule.get("size", "1000"))
        data = body_of(size, int(rule.get("seed", "3")))
        headers = []
        if rule.get("type") == "swf":
            data = b"FWS\x0a" + data[4:]
            headers.append(("Content-Type", "application/x-shockwave-flash"))
        else:
            headers.append(("Content-Type", rule.get("type", "text/xml; charset=UTF-8")))
        for key, header in (("etag", "ETag"), ("lm", "Last-Modified"), ("cc", "Cache-Control"), ("vary", "Vary")):
            if key in rule:
                headers.append((header, rule[key]))
        inm = self.headers.get("If-None-Match")
        ims = self.headers.get("If-Modified-Since")
        if (inm is not None and inm == rule.get("etag")) or (ims is not None and ims == rule.get("lm")):
            self.send_response(304)
            for k, v in headers:
                if k != "Content-Type":
                    self.send_header(k, v)
            self.end_headers()
            return
        if rule.get("chunked") == "1":
            self.send_response(200)
            for k, v in headers:
                self.send_header(k, v)
            self.send_header("Transfer-Encoding", "chunked")
            self.end_headers()
            for i in range(0, len(data), 65536):
                piece = data[i:i + 65536]
                self.wfile.write(b"%x\r\n%s\r\n" % (len(piece), piece))
            self.wfile.write(b"0\r\n\r\n")
            return
        self.answer(200, data, headers)

    def stall(self, q, key):
        """A body that stops after `after` bytes on the first request of its key."""
        size = int(q.get("size", "3000000"))
        after = int(q.get("after", str(1 << 20)))
        first = first_time(key)
        chunked = q.get("short") == "1"
        data = body_of(size, 7)
        if not first and chunked:
            data = data[:after - 1]
        headers = []
        if q.get("noval") != "1":
            tag = '"v1"' if first or q.get("change") != "1" else '"v2"'
            headers.append(("ETag", tag))
        rng = self.headers.get("Range")
        status = 200
        start = 0
        if rng and rng.startswith("bytes=") and not first:
            start = int(rng[6:].split("-")[0])
            status = 206
            headers.append(("Content-Range", "bytes %d-%d/%d" % (start, size - 1, size)))
        self.send_response(status)
        for k, v in headers:
            self.send_header(k, v)
        if chunked:
            self.send_header("Transfer-Encoding", "chunked")
        else:
            self.send_header("Content-Length", str(len(data) - start))
        self.send_header("Accept-Ranges", "bytes")
        self.end_headers()

        def put(b):
            if chunked:
                self.wfile.write(b"%x\r\n%s\r\n" % (len(b), b))
            else:
                self.wfile.write(b)
        if first:
            for i in range(0, after, 65536):
                put(data[i:min(after, i + 65536)])
            self.wfile.flush()
            log("STALLED %s" % key)
            return self.hold()
        for i in range(start, len(data), 65536):
            put(data[i:i + 65536])
        if chunked:
            self.wfile.write(b"0\r\n\r\n")

    def file(self, full):
        try:
            with open(full, "rb") as f:
                data = f.read()
        except OSError:
            return self.answer(404, b"no such file")
        etag = '"%s"' % hashlib.sha256(data).hexdigest()[:16]
        kind = "application/x-shockwave-flash" if full.endswith(".swf") else "application/octet-stream"
        if full.endswith(".xml") or full.endswith(".txt"):
            kind = "text/plain; charset=UTF-8"
        self.answer(200, data, [("ETag", etag), ("Content-Type", kind),
                                ("Last-Modified", "Mon, 01 Jan 2024 00:00:00 GMT")])


class Server(ThreadingHTTPServer):
    daemon_threads = True
    allow_reuse_address = True
    request_queue_size = 1024


def tls_server(handler, cert, port=0):
    server = Server(("127.0.0.1", port), handler)
    ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    cert.configure_cert(ctx)
    server.socket = ctx.wrap_socket(server.socket, server_side=True)
    return server


def pipe(a, b):
    try:
        while True:
            data = a.recv(65536)
            if not data:
                break
            b.sendall(data)
    except OSError:
        pass
    finally:
        for s in (a, b):
            try:
                s.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass


def proxy_client(conn, http_port):
    try:
        head = b""
        while b"\r\n\r\n" not in head:
            data = conn.recv(65536)
            if not data:
                conn.close()
                return
            head += data
        line = head.split(b"\r\n", 1)[0].decode("latin-1")
        method, target = line.split(" ")[:2]
        if method == "CONNECT":
            host, port = target.rsplit(":", 1)
            log("PROXY CONNECT %s" % target)
            up = socket.create_connection(("127.0.0.1", int(port)))
            conn.sendall(b"HTTP/1.1 200 Connection established\r\n\r\n")
        else:
            # An absolute-form request: every host is the local HTTP server.
            log("PROXY %s %s" % (method, target))
            parts = urlsplit(target)
            rest = head.split(b"\r\n", 1)[1]
            path = parts.path + ("?" + parts.query if parts.query else "")
            up = socket.create_connection(("127.0.0.1", http_port))
            up.sendall(("%s %s HTTP/1.1\r\n" % (method, path)).encode() + rest)
        threading.Thread(target=pipe, args=(up, conn), daemon=True).start()
        pipe(conn, up)
    except OSError:
        conn.close()


def proxy_server(http_port):
    s = socket.socket()
    s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    s.bind(("127.0.0.1", 0))
    s.listen(64)

    def run():
        while True:
            conn, _ = s.accept()
            threading.Thread(target=proxy_client, args=(conn, http_port), daemon=True).start()
    threading.Thread(target=run, daemon=True).start()
    return s.getsockname()[1]


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--dir", default=".")
    ap.add_argument("--ca-out", required=True)
    ap.add_argument("--lifetime", type=float, default=900)
    a = ap.parse_args()
    Handler.files = a.dir
    ca = trustme.CA()
    ca.cert_pem.write_to_path(a.ca_out)
    good = ca.issue_cert("localhost", "127.0.0.1")
    wrong = ca.issue_cert("other.test")

    http = Server(("127.0.0.1", 0), Handler)
    https = tls_server(Handler, good)
    wrong_name = tls_server(Handler, wrong)
    for s in (http, https, wrong_name):
        threading.Thread(target=s.serve_forever, daemon=True).start()
    proxy = proxy_server(http.server_address[1])
    log("ports %d %d %d %d" % (http.server_address[1], https.server_address[1], wrong_name.server_address[1], proxy))

    def watch_stdin():
        sys.stdin.read()
        os._exit(0)
    threading.Thread(target=watch_stdin, daemon=True).start()
    time.sleep(a.lifetime)
    os._exit(0)


if __name__ == "__main__":
    main()
