#!/usr/bin/env python3
"""A web-socket proxy for the game socket tests, on loopback, over TLS with a
trustme CA (a certificate for localhost, and one for another name on a
second port), and over plain ws on a third.

The path says what it does:
  /relay/PORT/      relays binary messages to and from 127.0.0.1:PORT
  /close/...        closes (code 1000) right after the handshake
  /close-reason/... closes with 1000 and a reason holding a line feed and 100 letters
  /silent/...       reads and never answers
  /text/...         sends the text message "héllo" and then relays nothing
  /404/             answers 404 instead of the upgrade
  /hangup/          (raw port) closes after reading the request

Prints "ports TLS WRONG_NAME PLAIN HANGUP", then "REQ <path> <headers as JSON>"
for every opening request and "MSG <path> <kind> <length>" for every message
it gets. Ends when its standard input closes."""
import asyncio
import http
import json
import socket
import ssl
import sys
import threading

import trustme
import websockets


def log(line):
    sys.stdout.write(line + "\n")
    sys.stdout.flush()


async def relay(ws, port):
    reader, writer = await asyncio.open_connection("127.0.0.1", port)

    async def up():
        async for message in ws:
            data = message.encode() if isinstance(message, str) else message
            log(f"MSG {ws.path} {'text' if isinstance(message, str) else 'binary'} {len(data)}")
            writer.write(data)
            await writer.drain()
        writer.close()

    async def down():
        while True:
            data = await reader.read(65536)
            if not data:
                break
            await ws.send(data)
        await ws.close()

    await asyncio.gather(up(), down(), return_exceptions=True)


async def handler(ws, path=None):
    path = ws.path
    kind = path.split("/")[1]
    if kind == "relay":
        await relay(ws, int(path.split("/")[2]))
    elif kind == "close":
        await ws.close(1000)
    elif kind == "close-reason":
        await ws.close(1000, "bye\n" + "x" * 100)
    elif kind == "text":
        await ws.send("héllo")
        await asyncio.sleep(3600)
    else:
        async for message in ws:
            data = message.encode() if isinstance(message, str) else message
            log(f"MSG {path} {'text' if isinstance(message, str) else 'binary'} {len(data)}")


async def process_request(path, headers):
    log("REQ " + path + " " + json.dumps(list(headers.raw_items())))
    if path == "/404/":
        return (http.HTTPStatus.NOT_FOUND, [("Content-Length", "9")], b"not here\n")
    return None


def hangup_server(sock):
    while True:
        conn, _ = sock.accept()
        conn.recv(65536)
        conn.close()


async def main():
    ca = trustme.CA()
    ca_path = sys.argv[1]
    ca.cert_pem.write_to_path(ca_path)
    good = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
    ca.issue_cert("localhost").configure_cert(good)
    wrong = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
    ca.issue_cert("other.test").configure_cert(wrong)
    common = dict(process_request=process_request, ping_interval=None, max_size=None)
    tls = await websockets.serve(handler, "127.0.0.1", 0, ssl=good, **common)
    wrong_name = await websockets.serve(handler, "127.0.0.1", 0, ssl=wrong, **common)
    plain = await websockets.serve(handler, "127.0.0.1", 0, **common)
    raw = socket.socket()
    raw.bind(("127.0.0.1", 0))
    raw.listen(16)
    threading.Thread(target=hangup_server, args=(raw,), daemon=True).start()
    ports = [s.sockets[0].getsockname()[1] for s in (tls, wrong_name, plain)] + [raw.getsockname()[1]]
    log("ports " + " ".join(str(p) for p in ports))
    loop = asyncio.get_running_loop()
    await loop.run_in_executor(None, sys.stdin.read)


asyncio.run(main())
