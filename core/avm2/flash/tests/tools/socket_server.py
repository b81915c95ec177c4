#!/usr/bin/env python3
"""A TCP server on 127.0.0.1 for the Socket tests and benchmark. Prints its
port, serves one connection, then exits.

  socket_server.py echo RECORD   every byte received is sent back and
                                 appended to the file RECORD
  socket_server.py push N CHUNK  sends N bytes (byte i is i % 251) in writes
                                 of CHUNK bytes, then closes
"""
import socket
import sys


def main():
    mode = sys.argv[1]
    srv = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    srv.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    srv.bind(("127.0.0.1", 0))
    srv.listen(1)
    print(srv.getsockname()[1], flush=True)
    conn, _ = srv.accept()
    if mode == "echo":
        with open(sys.argv[2], "wb") as record:
            while True:
                data = conn.recv(65536)
                if not data:
                    break
                record.write(data)
                record.flush()
                conn.sendall(data)
    else:
        total, chunk = int(sys.argv[2]), int(sys.argv[3])
        pattern = bytes(i % 251 for i in range(251 * ((chunk + 250) // 251 + 1)))
        sent = 0
        while sent < total:
            n = min(chunk, total - sent)
            start = sent % 251
            conn.sendall(pattern[start:start + n])
            sent += n
        conn.shutdown(socket.SHUT_WR)
        # Wait for the reader to close its end.
        while conn.recv(65536):
            pass
    conn.close()


if __name__ == "__main__":
    main()
