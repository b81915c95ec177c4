#!/usr/bin/env python3
"""Leaving and entering full screen in the real window, under a window
manager (openbox) on the X server this runs under: full screen is the
manager's to grant, so a bare X server never answers the window's request.
Started with --fullscreen the window covers the screen and its right-click
menu offers "Exit Full Screen"; choosing it gives the window back its own
size, the menu then no longer offers it, and F11 covers the screen again.

Usage: fullscreen_window_test.py PENNON MOVIE
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from window_test_support import fail, read_words, until, windows_named, xdotool  # noqa: E402

PENNON, MOVIE = sys.argv[1], sys.argv[2]
WORK = tempfile.mkdtemp(prefix="fullscreen-")
TITLE = os.path.basename(MOVIE)


def screen_size():
    out = xdotool("getdisplaygeometry").split()
    return int(out[0]), int(out[1])


class Window:
    def __init__(self, log):
        self.log = log
        self.id = until(self.find, "the window")

    def find(self):
        found = windows_named(TITLE)
        return found[0] if found else None

    def geometry(self):
        values = dict(line.split("=", 1) for line in xdotool("getwindowgeometry", "--shell", self.id).split())
        return int(values["X"]), int(values["Y"]), int(values["WIDTH"]), int(values["HEIGHT"])

    def covers(self, screen):
        x, y, w, h = self.geometry()
        return (x, y, w, h) == (0, 0, screen[0], screen[1])

    def words(self):
        """The words in the window's bottom-right corner, where the menu opens."""
        x, y, w, h = self.geometry()
        cw, ch = min(w, 280), min(h, 220)
        left, top = w - cw, h - ch
        shot = os.path.join(WORK, "shot.png")
        big = os.path.join(WORK, "big.png")
        subprocess.run(["import", "-window", "root", "-crop", f"{cw}x{ch}+{x + left}+{y + top}", "+repage", shot],
                       check=True)
        subprocess.run(["convert", shot, "-colorspace", "Gray", "-negate", "-resize", "300%", big], check=True)
        return read_words(big, "eng", 6, 3, left, top)

    def open_menu(self):
        _, _, w, h = self.geometry()
        xdotool("mousemove", "--window", self.id, str(w - 8), str(h - 8), "click", "3")
        xdotool("mousemove", "--window", self.id, "4", "4")

    def menu(self, anchor):
        # A click that lands while the window is still settling from a change of
        # size opens nothing: click again when the menu hasn't come for a while.
        last_click = [time.monotonic()]

        def shown():
            words = self.words()
            if any(x["text"] == anchor for x in words):
                return words
            if time.monotonic() - last_click[0] > 10:
                self.open_menu()
                last_click[0] = time.monotonic()
            return None

        return until(shown, f"the menu's \"{anchor}\"")

    def close_menu(self, anchor):
        xdotool("key", "--window", self.id, "Escape")
        until(lambda: not any(x["text"] == anchor for x in self.words()), f"\"{anchor}\" to go")


def main():
    for tool in ("openbox", "xdotool", "tesseract", "import"):
        if not shutil.which(tool):
            fail(f"{tool} is missing: scripts/install-deps.sh installs it")
    manager = subprocess.Popen(["openbox", "--sm-disable"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    # The manager announces itself on the root window before it takes requests.
    until(lambda: "_NET_SUPPORTING_WM_CHECK(WINDOW)" in subprocess.run(
        ["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], capture_output=True, text=True).stdout, "openbox")
    home = os.path.join(WORK, "home")
    os.makedirs(home)
    env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=os.path.join(home, "config"),
               XDG_CACHE_HOME=os.path.join(home, "cache"), XDG_DATA_HOME=os.path.join(home, "data"),
               SDL_AUDIODRIVER="dummy", LANG="en_US.UTF-8", LC_ALL="en_US.UTF-8", LANGUAGE="")
    log = os.path.join(WORK, "log")
    player = subprocess.Popen([PENNON, "--fullscreen", MOVIE], env=env, stdout=open(log, "w"),
                              stderr=subprocess.STDOUT)
    try:
        with_player(player, log)
    finally:
        if player.poll() is None:
            player.terminate()
            player.wait(timeout=60)
        manager.terminate()
        manager.wait(timeout=30)
    shutil.rmtree(WORK, ignore_errors=True)
    print("full screen: left from the menu, entered again with F11")


def with_player(player, log):
    def said(line):
        if player.poll() is not None:
            fail(f"the player ended early ({player.returncode})", log)
        with open(log, encoding="utf-8", errors="replace") as f:
            return line in f.read()

    until(lambda: said("menu movie ready"), "the movie to start")
    screen = screen_size()
    window = Window(log)
    until(lambda: window.covers(screen), "the window to cover the screen")

    window.open_menu()
    words = window.menu("Exit")
    exit_word = next(w for w in words if w["text"] == "Exit")
    xdotool("mousemove", "--window", window.id, str(int(exit_word["x"])), str(int(exit_word["y"])), "click", "1")
    until(lambda: not window.covers(screen), "the window to leave full screen", 30)
    _, _, w, h = window.geometry()
    if w >= screen[0] or h >= screen[1]:
        fail(f"out of full screen the window is {w}x{h} on a {screen[0]}x{screen[1]} screen", log)

    # Out of full screen the menu no longer offers to leave it.
    window.open_menu()
    words = window.menu("Smooth")
    if any(x["text"] == "Exit" for x in words):
        fail("Exit Full Screen shows in a window", log)
    window.close_menu("Smooth")

    xdotool("key", "--window", window.id, "F11")
    until(lambda: window.covers(screen), "F11 to cover the screen again", 30)
    if player.poll() is not None:
        fail(f"the player ended early ({player.returncode})", log)


if __name__ == "__main__":
    main()
