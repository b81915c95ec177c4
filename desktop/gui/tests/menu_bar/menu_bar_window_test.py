#!/usr/bin/env python3
"""The menu bar in the real player window on the X server this runs under
(xvfb-run, Vulkan on lavapipe): the bar along the window's top with the movie
below it, and each of its dialogs and debug windows opened by mouse. For each
item a player of its own starts; xdotool clicks the menu's name and then the
item, tesseract reads both from screenshots, and the window's title (or, for
the file picker, a window of its own) shows that it opened. Closing the movie
leaves a flat window with no spinner; a reload of a movie spoilt on disk
meanwhile shows the message dialog.

Usage: menu_bar_window_test.py PENNON MOVIE
"""
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from window_test_support import fail, read_words, until, windows_named, xdotool  # noqa: E402

PENNON, MOVIE = sys.argv[1], sys.argv[2]
WORK = tempfile.mkdtemp(prefix="menubar-")
TITLE = os.path.basename(MOVIE)
BAND = 24  # the bar's height above the movie, in pixels at scale 1
MOVIE_RGB = bytes.fromhex("203040")  # the movie's flat colour
# Pixels of the movie kept around what is drawn over it, so that tesseract
# sees each word with some space about it.
MARGIN = 8
# Readings by area and pixels: the same pixels read the same, in any player.
READINGS = {}


def first_off(line, row):
    """The first pixel where a line of P6 pixels leaves the movie's colour
    (row: that colour, as long), by halving the prefixes compared."""
    lo, hi = 0, len(line) // 3
    while lo < hi:
        mid = (lo + hi) // 2
        if line[:3 * (mid + 1)] == row[:3 * (mid + 1)]:
            lo = mid + 1
        else:
            hi = mid
    return lo


def drawn_box(pixels, width, height):
    """The box (left, top, right, bottom) of what is drawn over the movie in a
    P6 picture of width x height: where its pixels are not the movie's colour.
    None when every pixel is: no word can be read there."""
    body = pixels[len(pixels) - width * height * 3:]
    row = MOVIE_RGB * width
    stride = width * 3
    lines = [(y, body[y * stride:(y + 1) * stride]) for y in range(height)]
    drawn = [(y, line) for y, line in lines if line != row]
    if not drawn:
        return None
    left = min(first_off(line, row) for _, line in drawn)
    right = width - min(first_off(line[::-1], row[::-1]) for _, line in drawn)
    return left, drawn[0][0], right, drawn[-1][0] + 1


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
        self.proc = subprocess.Popen([PENNON, "--width", "800", "--height", "600", MOVIE], env=env,
                                     stdout=open(self.log, "w"), stderr=subprocess.STDOUT)
        until(lambda: self.said("custom menu set"), "the movie to start")
        self.window = until(lambda: (windows_named(TITLE) or [None])[0], "the window")
        values = dict(line.split("=", 1) for line in xdotool("getwindowgeometry", "--shell", self.window).split())
        self.x, self.y = int(values["X"]), int(values["Y"])
        self.width, self.height = int(values["WIDTH"]), int(values["HEIGHT"])

    def said(self, line):
        if self.proc.poll() is not None:
            fail(f"the player ended early ({self.proc.returncode})", self.log)
        with open(self.log, encoding="utf-8", errors="replace") as f:
            return line in f.read()

    def shot(self, name="shot.ppm"):
        path = os.path.join(self.home, name)
        subprocess.run(["import", "-window", "root", "-crop", f"{self.width}x{self.height}+{self.x}+{self.y}",
                        "+repage", "-depth", "8", path], check=True)
        return path

    def words(self, area=None):
        """The words in an area of the window (left, top, right, bottom; all of
        it below the bar when not given), in window coordinates: light text on
        the dark theme, made black on white and enlarged."""
        left, top, right, bottom = area or (0, BAND, self.width, self.height)
        left, top = max(left, 0), max(top, 0)
        right, bottom = min(right, self.width), min(bottom, self.height)
        shot = os.path.join(self.home, "shot.ppm")
        subprocess.run(["import", "-window", "root", "-crop",
                        f"{right - left}x{bottom - top}+{self.x + left}+{self.y + top}", "+repage", "-depth", "8",
                        shot], check=True)
        with open(shot, "rb") as f:
            pixels = f.read()
        key = (left, top, pixels)
        if key in READINGS:
            return READINGS[key]
        # Only what is drawn over the movie is read (the flat movie around it
        # holds no words): the OCR's time follows the pixels it reads.
        box = drawn_box(pixels, right - left, bottom - top)
        out = []
        if box:
            x0, y0 = max(box[0] - MARGIN, 0), max(box[1] - MARGIN, 0)
            x1, y1 = min(box[2] + MARGIN, right - left), min(box[3] + MARGIN, bottom - top)
            big = os.path.join(self.home, "big.png")
            subprocess.run(["convert", shot, "-crop", f"{x1 - x0}x{y1 - y0}+{x0}+{y0}", "+repage", "-colorspace",
                            "Gray", "-threshold", "55%", "-negate", "-resize", "300%", big], check=True)
            out = read_words(big, "eng", 11, 3, left + x0, top + y0)
        READINGS[key] = out
        return out

    def look(self, text, area=None, exact=False):
        for w in self.words(area):
            if w["text"] == text if exact else w["text"].startswith(text):
                return w
        return None

    def find(self, text, area=None, exact=False):
        return until(lambda: self.look(text, area, exact), f"\"{text}\" on the screen")

    def click(self, word):
        xdotool("mousemove", "--window", self.window, str(int(word["x"])), str(int(word["y"])), "click", "1")
        # Out of the way of the texts, over the movie.
        xdotool("mousemove", "--window", self.window, str(self.width - 4), str(self.height - 4))

    def choose(self, menu, item, sibling):
        """Opens the menu by its name on the bar, clicks the item and waits
        for the menu to close (a sibling of the item gone)."""
        name = self.find(menu, (0, 0, self.width, BAND))
        self.click(name)
        # The menu opens below its name.
        area = (int(name["x"]) - 40, BAND, int(name["x"]) + 320, BAND + 320)
        self.find(sibling, area)
        self.click(self.find(item, area))
        until(lambda: not self.look(sibling, area), f"the menu of \"{item}\" to close")

    def stop(self):
        self.proc.terminate()
        if self.proc.wait(timeout=60) != 0:
            fail(f"the player ended with {self.proc.returncode} on SIGTERM", self.log)


def bar_and_movie():
    """The bar's names read along the top; the movie (a flat 0x203040) fills
    the window below the band and none of it is drawn in the band."""
    p = Player()
    if (p.width, p.height) != (800, 600 + BAND):
        fail(f"the window is {p.width}x{p.height}, not the movie's 800x600 with the bar above it")
    names = ["File", "View", "Controls", "Bookmarks", "Debug", "Help"]
    xs = [p.find(n, (0, 0, p.width, BAND))["x"] for n in names]
    if xs != sorted(xs):
        fail(f"the menus are not read left to right: {list(zip(names, xs))}")
    shot = p.shot("whole.ppm")

    def colour(x, y):
        return subprocess.run(["convert", shot, "-format", f"%[hex:u.p{{{x},{y}}}]", "info:"], capture_output=True,
                              text=True, check=True).stdout.strip().upper()
    for x, y in ((400, BAND), (400, p.height - 1), (799, 400), (0, 400)):
        if colour(x, y) != "203040":
            fail(f"the movie's colour is not at {x},{y}: {colour(x, y)}")
    if colour(790, BAND - 2) == "203040":
        fail("the movie is drawn in the bar's band")
    p.stop()


# (menu, item, a word of the same menu that the dialog doesn't hold, what
# shows that it opened: words of the window drawn, or a window of its own by
# its name)
CASES = [
    ("File", "Preferences", "Exit", ("words", ["Preferences"])),
    ("File", "Exp", "Exit", ("words", ["Bundle"])),
    ("File", "File", "Exit", ("window", "Open a single file")),
    ("Bookmarks", "Manage", "Add", ("words", ["bookmarks"])),
    ("Bookmarks", "Add", "Manage", ("words", ["Bookmark"])),
    ("Controls", "controls", "Suspend", ("words", ["Mute"])),
    ("Help", "About", "Report", ("words", ["Version", "Licenses"])),
    ("Debug", "Stage", "Search", ("words", ["Stage"])),
    ("Debug", "Known", "Search", ("words", ["Movie", "List"])),
    ("Debug", "Domains", "Search", ("words", ["Domain", "List"])),
    ("Debug", "Search", "Domains", ("words", ["Picker"])),
]


def opens(menu, item, sibling, shown):
    p = Player()
    kind, what = shown
    if kind == "window" and windows_named(what):
        fail(f"\"{what}\" is open before the click")
    before = {w["text"] for w in p.words()}
    if not before.isdisjoint(what if kind == "words" else []):
        fail(f"{what} read before {menu} > {item} was chosen")
    p.choose(menu, item, sibling)
    if kind == "window":
        picker = until(lambda: windows_named(what), f"the \"{what}\" window after {menu} > {item}")[0]
        # Cancelled before the player stops.
        subprocess.run(["xdotool", "windowfocus", "--sync", picker], capture_output=True)
        xdotool("key", "Escape")
        until(lambda: not windows_named(what), f"the \"{what}\" window to close")
    else:
        for word in what:
            p.find(word, exact=True)
    print(f"{menu} > {item}: opened")
    p.stop()


def reload_fails():
    """File > Reload of a movie spoilt on disk meanwhile: the window stays,
    with the message dialog that tells the load failed."""
    global MOVIE
    spoilt = os.path.join(WORK, TITLE)
    shutil.copy(MOVIE, spoilt)
    MOVIE = spoilt
    p = Player()
    with open(spoilt, "wb") as f:
        f.write(b"no movie")
    p.choose("File", "Reload", "Exit")
    for word in ("Failed", "Load", "OK"):
        p.find(word, exact=True)
    if p.proc.poll() is not None:
        fail("the player ended at the failed reload", p.log)
    print("File > Reload of a spoilt movie: the message dialog")
    p.stop()


def close_leaves_an_empty_window():
    """File > Close: the window stays, with no movie and nothing on its way,
    so below the bar it is one flat colour (no loading spinner turning),
    picture after picture."""
    p = Player()
    p.choose("File", "Close", "Exit")
    until(lambda: not windows_named(TITLE), "the window's title to lose the movie's name")
    for n in range(5):
        shot = p.shot(f"closed{n}.ppm")
        colours = subprocess.run(["convert", shot, "-crop", f"{p.width}x{p.height - BAND}+0+{BAND}", "+repage",
                                  "-unique-colors", "-format", "%w", "info:"], capture_output=True, text=True,
                                 check=True).stdout.strip()
        if colours != "1":
            fail(f"picture {n} after File > Close holds {colours} colours below the bar, not one", p.log)
    if p.proc.poll() is not None:
        fail("the player ended at File > Close", p.log)
    print("File > Close: an empty window")
    p.stop()


try:
    bar_and_movie()
    for case in CASES:
        opens(*case)
    close_leaves_an_empty_window()
    reload_fails()
finally:
    shutil.rmtree(WORK, ignore_errors=True)
print("ok")
