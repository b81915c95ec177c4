#!/usr/bin/env python3
"""The movie's network question in the real player window on the X server
this runs under (xvfb-run, Vulkan on lavapipe): a movie opens two sockets to a
server this test runs, the player asks each time, tesseract reads the
question from screenshots and xdotool answers it: Allow lets the first
connect, Cancel refuses the second. In US English and, under
LANG=de_DE.UTF-8, in German only.

Usage: dialog_window_test.py PENNON MOVIE
"""
import os
import random
import re
import socket
import subprocess
import sys
import tempfile
import threading

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from window_test_support import fail, read_words, until, windows_named, xdotool  # noqa: E402

PENNON, MOVIE = sys.argv[1], sys.argv[2]
WORK = tempfile.mkdtemp(prefix="dialogs-")
TITLE = os.path.basename(MOVIE)


def ocr_friendly_port():
    """A free port whose digits the reader tells apart: it takes 1 for 4 or
    7 and 0 for 9 now and then, so those digits are left out."""
    rng = random.Random()
    for _ in range(200):
        port = int(rng.choice("235") + "".join(rng.choice("023568") for _ in range(4)))
        probe = socket.socket()
        try:
            probe.bind(("127.0.0.1", port))
            return port
        except OSError:
            continue
        finally:
            probe.close()
    return 0


class Server:
    """Accepts every connection and keeps count."""

    def __init__(self):
        self.sock = socket.socket()
        self.sock.bind(("127.0.0.1", ocr_friendly_port()))
        self.sock.listen(8)
        self.port = self.sock.getsockname()[1]
        self.accepted = 0
        threading.Thread(target=self.run, daemon=True).start()

    def run(self):
        while True:
            try:
                conn, _ = self.sock.accept()
            except OSError:
                return
            self.accepted += 1
            conn.close()


class Player:
    def __init__(self, name, lang, port):
        self.home = os.path.join(WORK, name)
        self.config = os.path.join(self.home, "config")
        os.makedirs(os.path.join(self.config, "pennon"))
        env = dict(os.environ, HOME=self.home, XDG_CONFIG_HOME=self.config,
                   XDG_CACHE_HOME=os.path.join(self.home, "cache"), XDG_DATA_HOME=os.path.join(self.home, "data"),
                   SDL_AUDIODRIVER="dummy", LANG=lang, LC_ALL=lang, LANGUAGE="")
        self.log = os.path.join(self.home, "log")
        self.last_read = None
        self.proc = subprocess.Popen([PENNON, "--tcp-connections", "ask", f"-Pport={port}", MOVIE], env=env,
                                     stdout=open(self.log, "w"), stderr=subprocess.STDOUT)
        until(lambda: self.said("dialog movie ready"), "the movie to start")
        self.window = until(self.find_window, "the window")
        geometry = xdotool("getwindowgeometry", "--shell", self.window)
        values = dict(line.split("=", 1) for line in geometry.split())
        self.x, self.y = int(values["X"]), int(values["Y"])
        self.width, self.height = int(values["WIDTH"]), int(values["HEIGHT"])

    def find_window(self):
        found = windows_named(TITLE)
        return found[0] if found else None

    def said(self, line):
        if self.proc.poll() is not None:
            fail(f"the player ended early ({self.proc.returncode})", self.log)
        with open(self.log, encoding="utf-8", errors="replace") as f:
            return line in f.read()

    def words(self, lang):
        """The window's words in window coordinates, read from the screenshot as
        it is and inverted, so that light and dark themes both read, and once
        more larger."""
        shot = os.path.join(self.home, "shot.ppm")
        subprocess.run(["import", "-window", "root", "-crop", f"{self.width}x{self.height}+{self.x}+{self.y}",
                        "+repage", "-depth", "8", shot], check=True)
        with open(shot, "rb") as f:
            pixels = f.read()
        # Tesseract takes most of the run; the same pixels read as before.
        if self.last_read and self.last_read[0] == (lang, pixels):
            return self.last_read[1]
        out = []
        # A third, larger reading: at twice the size the reader now and then
        # takes a 0 for a 9 in the port.
        for negate, scale in (([], 2), (["-negate"], 2), (["-negate"], 3)):
            big = os.path.join(self.home, "big.png")
            subprocess.run(["convert", shot, "-colorspace", "Gray", *negate, "-resize", f"{scale * 100}%", big],
                           check=True)
            out += read_words(big, lang, 11, scale)
        self.last_read = ((lang, pixels), out)
        return out

    def read_until(self, lang, text):
        return until(lambda: (lambda w: w if any(x["text"] == text for x in w) else None)(self.words(lang)),
                     f"\"{text}\" on the screen")

    def gone(self, lang, text):
        until(lambda: not any(x["text"] == text for x in self.words(lang)), f"\"{text}\" to go")

    def click_word(self, words, text):
        # The lowest one: the question's own text may hold the word too.
        word = max((w for w in words if w["text"] == text), key=lambda w: w["y"])
        xdotool("mousemove", "--window", self.window, str(int(word["x"])), str(int(word["y"])), "click", "1")
        xdotool("mousemove", "--window", self.window, "2", "2")

    def stop(self):
        self.proc.terminate()
        if self.proc.wait(timeout=60) != 0:
            fail(f"the player ended with {self.proc.returncode} on SIGTERM", self.log)


def run(name, lang, ocr, texts, absent):
    title_word, allow, cancel = texts
    server = Server()
    p = Player(name, lang, server.port)
    words = p.read_until(ocr, title_word)
    read = " ".join(w["text"] for w in words)
    print(f"{name} read:", read)
    for other in absent:
        if other in read.split():
            fail(f"\"{other}\" shows in the {name} run: {read}")
    # OCR may take the last "1" for "41", and German OCR a dot for a comma:
    # the address's start is enough.
    if not re.search(r"127[.,]0[.,]0[.,]", read):
        fail(f"the host is not shown: {read}")
    # The port as plain digits, with no mark drawn around them.
    if not any(w["text"].strip("()") == str(server.port) for w in words):
        fail(f"the port {server.port} is not read as it is: {read}")
    p.click_word(words, allow)
    until(lambda: p.said("socket 1 connected"), "the allowed socket to connect")
    # The movie hears of the connection as the handshake ends, which may be
    # before the server's thread has taken it.
    until(lambda: server.accepted >= 1, "the server to take the allowed connection")
    if server.accepted != 1:
        fail(f"the server saw {server.accepted} connections after Allow")
    # The second attempt asks again: nothing is remembered.
    words = p.read_until(ocr, cancel)
    p.click_word(words, cancel)
    until(lambda: p.said("socket 2 refused"), "the cancelled socket to be refused")
    p.gone(ocr, title_word)
    if server.accepted != 1:
        fail("a cancelled socket reached the server")
    p.stop()


run("en", "en_US.UTF-8", "eng", ("Requesting", "Allow", "Cancel"), ["Netzwerkzugriff", "Abbrechen"])
run("de", "de_DE.UTF-8", "deu", ("Netzwerkzugriff", "Erlauben", "Abbrechen"), ["Requesting", "Cancel"])
print("ok")
