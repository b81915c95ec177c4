#!/usr/bin/env python3
"""A launcher of another version, as far as the socket and the lock go.

fake_launcher.py FOLDER VERSION MODE LINES
Holds the lock on FOLDER/launcher.lock, listens on FOLDER/launcher.sock,
answers "hello" with VERSION and appends every line it is sent after that to
the file LINES. MODE "quit" releases the lock and ends on a "quit" line;
"ignore" stays. It prints "ready" once it listens.
"""
import fcntl
import os
import socket
import sys

folder, version, mode, lines = sys.argv[1:5]
lock = open(os.path.join(folder, "launcher.lock"), "a+")
fcntl.flock(lock, fcntl.LOCK_EX | fcntl.LOCK_NB)
lock.truncate(0)
lock.write("%d 0\n" % os.getpid())
lock.flush()
path = os.path.join(folder, "launcher.sock")
if os.path.exists(path):
    os.unlink(path)
server = socket.socket(socket.AF_UNIX)
server.bind(path)
server.listen(8)
print("ready", flush=True)
while True:
    connection, _ = server.accept()
    stream = connection.makefile("rb")
    first = stream.readline().strip()
    if first == b"hello":
        connection.sendall(version.encode() + b"\n")
        line = stream.readline().strip()
    else:
        line = first
    with open(lines, "ab") as out:
        out.write(line + b"\n")
    connection.close()
    if line.startswith(b"quit") and mode == "quit":
        sys.exit(0)
