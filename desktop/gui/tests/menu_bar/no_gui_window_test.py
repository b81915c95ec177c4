#!/usr/bin/env python3
"""--no-gui in the real window: no menu bar above the movie. The window is the
movie's size, its top rows show the movie's own colour, and a click lands on
the stage where it is made.

Usage: no_gui_window_test.py PENNON MOVIE   (MOVIE: the context menu's movie,
400x300 filled with 0x203040, that traces "right up X,Y" in stage pixels)
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from window_test_support import fail, until, windows_named, xdotool  # noqa: E402

PENNON, MOVIE = sys.argv[1], sys.argv[2]
WORK = tempfile.mkdtemp(prefix="no-gui-")
TITLE = os.path.basename(MOVIE)


def pixel(window, x, y):
    """The colour shown at window position (x, y), as RRGGBB."""
    values = dict(line.split("=", 1) for line in xdotool("getwindowgeometry", "--shell", window).split())
    shot = os.path.join(WORK, "pixel.txt")
    subprocess.run(["import", "-window", "root", "-crop", f"1x1+{int(values['X']) + x}+{int(values['Y']) + y}",
                    "+repage", "-depth", "8", "txt:" + shot], check=True)
    with open(shot) as f:
        text = f.read()
    return text.split("#", 2)[2][:6].upper() if text.count("#") >= 2 else ""


def heard(said, line, seconds):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        if said(line):
            return True
        time.sleep(0.05)
    return False


def main():
    for tool in ("xdotool", "import"):
        if not shutil.which(tool):
            fail(f"{tool} is missing: scripts/install-deps.sh installs it")
    home = os.path.join(WORK, "home")
    os.makedirs(home)
    env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=os.path.join(home, "config"),
               XDG_CACHE_HOME=os.path.join(home, "cache"), XDG_DATA_HOME=os.path.join(home, "data"),
               SDL_AUDIODRIVER="dummy", LANG="en_US.UTF-8", LC_ALL="en_US.UTF-8", LANGUAGE="")
    log = os.path.join(WORK, "log")
    player = subprocess.Popen([PENNON, "--no-gui", MOVIE], env=env, stdout=open(log, "w"), stderr=subprocess.STDOUT)
    try:
        def said(line):
            if player.poll() is not None:
                fail(f"the player ended early ({player.returncode})", log)
            with open(log, encoding="utf-8", errors="replace") as f:
                return line in f.read()

        until(lambda: said("menu movie ready"), "the movie to start")
        window = until(lambda: (windows_named(TITLE) or [None])[0], "the window")

        def size():
            values = dict(line.split("=", 1) for line in xdotool("getwindowgeometry", "--shell", window).split())
            return int(values["WIDTH"]), int(values["HEIGHT"])

        until(lambda: size() == (400, 300), "the window to take the movie's 400x300 without a bar")
        # The movie's colour from the top row down: no bar drawn over it.
        for y in (2, 12, 150):
            until(lambda: pixel(window, 200, y) == "203040", f"the movie's colour at (200, {y})", 30)
        for x, y in ((100, 100), (30, 8)):
            # The right click opens the menu; closing it gives the movie the release.
            xdotool("mousemove", "--window", window, str(x), str(y), "click", "3")
            for _ in range(15):
                xdotool("key", "Escape")
                if heard(said, f"right up {x},{y}", 2):
                    break
            else:
                fail(f"the click at {x},{y} did not land on the stage there", log)
    finally:
        if player.poll() is None:
            player.terminate()
            player.wait(timeout=60)
    shutil.rmtree(WORK, ignore_errors=True)
    print("no-gui: no menu bar, clicks land where they are made")


if __name__ == "__main__":
    main()
