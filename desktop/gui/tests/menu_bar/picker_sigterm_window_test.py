#!/usr/bin/env python3
"""SIGTERM while the GTK file picker is open, on the X server, window manager
(openbox) and session bus this runs under (xvfb-run, dbus-run-session): the
player ends with status 0 each time, whether the signal comes as the picker is
being opened, once it is on screen, once it has the focus, or as it closes.
Each round starts a player of its own and opens File > Open File by mouse
(tesseract finds the two on the first player; the rest click the same spots).

Usage: picker_sigterm_window_test.py PENNON MOVIE [ROUNDS]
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
ROUNDS = int(sys.argv[3]) if len(sys.argv) > 3 else 20
WORK = tempfile.mkdtemp(prefix="picker-sigterm-")
TITLE = os.path.basename(MOVIE)
PICKER = "Open a single file"
BAND = 24  # the menu bar's height, in pixels at scale 1


def soon(check, what):
    """Polls often: some moments to stop the player at last only a few
    frames."""
    return until(check, what, every=0.02)


def active_window():
    return subprocess.run(["xdotool", "getactivewindow"], capture_output=True, text=True).stdout.strip()


class Player:
    count = 0

    def __init__(self):
        Player.count += 1
        self.home = os.path.join(WORK, f"p{Player.count}")
        config = os.path.join(self.home, "config")
        os.makedirs(os.path.join(config, "pennon"))
        env = dict(os.environ, HOME=self.home, XDG_CONFIG_HOME=config,
                   XDG_CACHE_HOME=os.path.join(self.home, "cache"), XDG_DATA_HOME=os.path.join(self.home, "data"),
                   SDL_AUDIODRIVER="dummy", LANG="en_US.UTF-8", LC_ALL="en_US.UTF-8", LANGUAGE="")
        self.log = os.path.join(self.home, "log")
        # The movie's own 400x300: a quarter of the pixels each frame of each start.
        self.proc = subprocess.Popen([PENNON, MOVIE], env=env,
                                     cwd=self.home, stdout=open(self.log, "w"), stderr=subprocess.STDOUT)
        until(lambda: self.said("custom menu set"), "the movie to start")
        self.window = until(lambda: (windows_named(TITLE) or [None])[0], "the window")
        values = dict(line.split("=", 1) for line in xdotool("getwindowgeometry", "--shell", self.window).split())
        self.width, self.height = int(values["WIDTH"]), int(values["HEIGHT"])

    def said(self, line):
        if self.proc.poll() is not None:
            fail(f"the player ended early ({self.proc.returncode})", self.log)
        with open(self.log, encoding="utf-8", errors="replace") as f:
            return line in f.read()

    def words(self, area):
        """The words in an area of the window (left, top, right, bottom):
        light text on the dark theme, made black on white and enlarged."""
        left, top, right, bottom = area
        shot = os.path.join(self.home, "shot.ppm")
        # The window itself: the manager's frame puts it elsewhere on the screen.
        subprocess.run(["import", "-window", self.window, "-crop", f"{right - left}x{bottom - top}+{left}+{top}",
                        "+repage", "-depth", "8", shot], check=True)
        big = os.path.join(self.home, "big.png")
        subprocess.run(["convert", shot, "-colorspace", "Gray", "-threshold", "55%", "-negate", "-resize", "300%",
                        big], check=True)
        return [dict(w, x=int(w["x"]), y=int(w["y"])) for w in read_words(big, "eng", 11, 3, left, top)]

    def find(self, text, area):
        return until(lambda: next((w for w in self.words(area) if w["text"].startswith(text)), None),
                     f"\"{text}\" on the screen")

    def click(self, x, y):
        xdotool("mousemove", "--window", self.window, str(x), str(y), "click", "1")

    def open_picker(self, spots):
        """Clicks File, then Open File in its menu."""
        file_spot, item_spot = spots
        self.click(*file_spot)
        self.click(*item_spot)


def find_spots():
    """Where File and its Open File item are, read off the first player."""
    p = Player()
    name = p.find("File", (0, 0, p.width, BAND))
    p.click(name["x"], name["y"])
    area = (max(name["x"] - 40, 0), BAND, name["x"] + 320, BAND + 320)
    p.find("Exit", area)
    item = p.find("File", area)
    p.click(item["x"], item["y"])
    soon(lambda: windows_named(PICKER), f"the \"{PICKER}\" window")
    stop(p, "found the menu")
    return (name["x"], name["y"]), (item["x"], item["y"])


def stop(p, moment):
    p.proc.terminate()
    try:
        status = p.proc.wait(timeout=60)
    except subprocess.TimeoutExpired:
        p.proc.kill()
        fail(f"the player didn't end on SIGTERM ({moment})", p.log)
    if status != 0:
        fail(f"the player ended with {status} on SIGTERM ({moment})", p.log)
    # The picker goes with its process.
    soon(lambda: not windows_named(PICKER), f"the \"{PICKER}\" window to go")
    shutil.rmtree(p.home, ignore_errors=True)


def opened(p, spots):
    """Opens the picker and waits for its window; the menu is clicked again
    when the item's click came before the menu was drawn."""
    for _ in range(5):
        p.open_picker(spots)
        end = time.monotonic() + 20
        while time.monotonic() < end:
            found = windows_named(PICKER)
            if found:
                return found[0]
            if p.proc.poll() is not None:
                fail(f"the player ended early ({p.proc.returncode})", p.log)
            time.sleep(0.02)
        # Still no picker: whatever menu is open is closed before the next try.
        xdotool("key", "--window", p.window, "Escape")
    fail(f"the \"{PICKER}\" window never opened", p.log)


def while_opening(spots):
    p = Player()
    p.open_picker(spots)
    stop(p, "the picker being opened")


def once_shown(spots):
    p = Player()
    opened(p, spots)
    stop(p, "the picker just shown")


def once_focused(spots):
    p = Player()
    picker = opened(p, spots)
    soon(lambda: active_window() == picker, "the picker to have the focus")
    stop(p, "the picker focused")


def while_closing(spots):
    p = Player()
    picker = opened(p, spots)
    soon(lambda: active_window() == picker, "the picker to have the focus")
    xdotool("key", "--window", picker, "Escape")
    stop(p, "the picker closing")


def main():
    for tool in ("openbox", "xdotool", "xprop", "tesseract", "import"):
        if not shutil.which(tool):
            fail(f"{tool} is missing: scripts/install-deps.sh installs it")
    manager = subprocess.Popen(["openbox", "--sm-disable"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    # The manager announces itself on the root window before it takes requests.
    until(lambda: "_NET_SUPPORTING_WM_CHECK(WINDOW)" in subprocess.run(
        ["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], capture_output=True, text=True).stdout, "openbox")
    try:
        spots = find_spots()
        for round_ in range(ROUNDS):
            for moment in (while_opening, once_shown, once_focused, while_closing):
                moment(spots)
            print(f"round {round_ + 1}: a clean exit at each moment", flush=True)
    finally:
        manager.terminate()
        manager.wait(timeout=30)
        shutil.rmtree(WORK, ignore_errors=True)
    print("ok")


main()
