#!/usr/bin/env python3
"""The right-click menu in the real window on the X server this runs under
(xvfb-run, Vulkan on lavapipe): xdotool right-clicks near the window's
bottom-right corner, and tesseract reads the menu from screenshots: its rows
in order, inside the window, in US English and, under LANG=de_DE.UTF-8, in
German only. The movie's own rows come first; a chosen one runs its own
callback even where two share a caption, and a disabled one does nothing.
Escape and a press outside close it and the movie gets the right button's
release; Softer edges and Smooth Motion toggle and are saved to
"preferences.toml", the rest of the file left as it was.

Usage: context_menu_window_test.py PENNON MOVIE
"""
import os
import re
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from window_test_support import fail, read_words, until, windows_named, xdotool  # noqa: E402

PENNON, MOVIE = sys.argv[1], sys.argv[2]
WORK = tempfile.mkdtemp(prefix="ctxmenu-")
TITLE = os.path.basename(MOVIE)
BAND = 24  # the menu bar above the movie
SEEDED = "# written by hand: the menu's switches leave this alone\n\n"


class Player:
    def __init__(self, name, lang):
        self.home = os.path.join(WORK, name)
        self.config = os.path.join(self.home, "config")
        os.makedirs(os.path.join(self.config, "pennon"))
        self.prefs = os.path.join(self.config, "pennon", "preferences.toml")
        with open(self.prefs, "w", encoding="utf-8") as f:
            f.write(SEEDED)
        env = dict(os.environ, HOME=self.home, XDG_CONFIG_HOME=self.config,
                   XDG_CACHE_HOME=os.path.join(self.home, "cache"), XDG_DATA_HOME=os.path.join(self.home, "data"),
                   SDL_AUDIODRIVER="dummy", LANG=lang, LC_ALL=lang, LANGUAGE="")
        self.log = os.path.join(self.home, "log")
        self.last_read = None
        self.proc = subprocess.Popen([PENNON, MOVIE], env=env, stdout=open(self.log, "w"),
                                     stderr=subprocess.STDOUT)
        until(lambda: self.said("menu movie ready"), "the movie to start")
        self.window = until(self.find_window, "the window")
        self.measure()

    def measure(self):
        geometry = xdotool("getwindowgeometry", "--shell", self.window)
        values = dict(line.split("=", 1) for line in geometry.split())
        self.x, self.y = int(values["X"]), int(values["Y"])
        self.width, self.height = int(values["WIDTH"]), int(values["HEIGHT"])
        return self.width

    def find_window(self):
        found = windows_named(TITLE)
        return found[0] if found else None

    def said(self, line):
        if self.proc.poll() is not None:
            fail(f"the player ended early ({self.proc.returncode})", self.log)
        with open(self.log, encoding="utf-8", errors="replace") as f:
            return line in f.read()

    def count(self, pattern):
        with open(self.log, encoding="utf-8", errors="replace") as f:
            return len(re.findall(pattern, f.read()))

    def pointer(self, x, y, *then):
        xdotool("mousemove", "--window", self.window, str(x), str(y), *then)

    def open_menu(self):
        # Near the bottom-right corner, then the pointer out of the way of the
        # text (below the menu bar).
        self.pointer(self.width - 8, self.height - 8, "click", "3")
        self.pointer(4, BAND + 8)

    def words(self, lang):
        """The words read in the window's bottom-right corner, where the menu
        opens, in window coordinates."""
        shot = os.path.join(self.home, "shot.ppm")
        big = os.path.join(self.home, "big.png")
        w, h = min(self.width, 280), min(self.height, 220)
        left, top = self.width - w, self.height - h
        subprocess.run(["import", "-window", "root", "-crop", f"{w}x{h}+{self.x + left}+{self.y + top}",
                        "+repage", "-depth", "8", shot], check=True)
        with open(shot, "rb") as f:
            pixels = f.read()
        # Tesseract takes most of the run; the same pixels read as before.
        if self.last_read and self.last_read[0] == (lang, left, top, pixels):
            return self.last_read[1]
        # Light text on a dark menu: grey, inverted and enlarged for the reader.
        subprocess.run(["convert", shot, "-colorspace", "Gray", "-negate", "-resize", "300%", big], check=True)
        out = read_words(big, lang, 6, 3, left, top)
        self.last_read = ((lang, left, top, pixels), out)
        return out

    def menu_words(self, lang, anchor):
        # Each reading is a screenshot and a tesseract run: slow on a loaded
        # machine, so the bound is generous.
        return until(lambda: (lambda w: w if any(x["text"] == anchor for x in w) else None)(self.words(lang)),
                     f"the menu's \"{anchor}\"", seconds=180)

    def menu_gone(self, lang, anchor):
        until(lambda: not any(x["text"] == anchor for x in self.words(lang)), f"\"{anchor}\" to go")

    def click_word(self, words, text):
        word = next(w for w in words if w["text"] == text)
        self.pointer(int((word["left"] + word["right"]) / 2), int((word["top"] + word["bottom"]) / 2), "click", "1")

    def stop(self):
        self.proc.terminate()
        if self.proc.wait(timeout=60) != 0:
            fail(f"the player ended with {self.proc.returncode} on SIGTERM", self.log)


def text_of(words):
    return " ".join(w["text"] for w in words)


def in_order(text, parts):
    at = 0
    for part in parts:
        found = text.find(part, at)
        if found < 0:
            return False
        at = found + len(part)
    return True


def file_text(path):
    with open(path, encoding="utf-8") as f:
        return f.read()


def english():
    p = Player("en", "en_US.UTF-8")
    until(lambda: p.said("custom menu set"), "the movie's own menu")
    p.open_menu()
    words = p.menu_words("eng", "Report")
    text = text_of(words)
    print("read:", text)
    if not in_order(text, ["Smooth Motion", "Lower resolution", "when slow", "Softer edges", "(faster)",
                           "Report a problem"]):
        fail(f"the desktop's rows are not read in order: {text}")
    if "Exit" in text:
        fail("Exit Full Screen shows in a window")
    menu = words
    if max(w["right"] for w in menu) > p.width or max(w["bottom"] for w in menu) > p.height:
        fail("the menu reaches out of the window")
    if min(w["left"] for w in menu) > p.width - 40:
        fail("the menu was not moved inwards")
    # ("Not" is read as "Nor" at times: its second word anchors the row.)
    if not in_order(text, ["now", "Same", "Same", "Smooth Motion"]):
        fail(f"the movie's rows are not first, in their order: {text}")

    # Escape closes, and the movie gets the release the menu stood in for;
    # the Escape itself was the menu's: neither its press nor its release
    # reaches the movie, while a key pressed after it does.
    xdotool("key", "Escape")
    p.menu_gone("eng", "Report")
    until(lambda: p.count(r"right up \d+,\d+") == 1, "the right release after Escape")
    xdotool("key", "a")
    until(lambda: p.count(r"key up 65 char 97") == 1, "the key after the menu")
    if p.count(r"key (down|up) 27 ") != 0 or p.count(r"key down 65 char 97") != 1:
        fail("the Escape that closed the menu reached the movie")
    # A press outside, on the movie, closes it too.
    p.open_menu()
    p.menu_words("eng", "Report")
    p.pointer(20, BAND + 20, "click", "1")
    p.menu_gone("eng", "Report")
    until(lambda: p.count(r"right up \d+,\d+") == 2, "the right release after a press outside")

    # The switches: each click toggles one, saved to the preferences.
    for word, key in (("Softer", "softer_edges"), ("Smooth", "frame_interpolation")):
        before = file_text(p.prefs)
        p.open_menu()
        p.click_word(p.menu_words("eng", "Report"), word)
        p.menu_gone("eng", "Report")
        line = f"{key} = true\n"
        after = until(lambda: (lambda t: t if line in t else None)(file_text(p.prefs)), f"{key} saved")
        if after.replace(line, "", 1) != before or not after.startswith(SEEDED):
            fail(f"saving {key} changed more than its key:\n--- before\n{before}--- after\n{after}")
    # A switch's click is no player item: the movie chose nothing.
    if p.count(r"chosen same") != 0:
        fail("a desktop row ran a movie callback")
    # The movie's items by their place, not their caption: the second "Same"
    # runs the second callback; the disabled one runs nothing and keeps the
    # menu open.
    p.open_menu()
    words = p.menu_words("eng", "Report")
    same = sorted((w for w in words if w["text"] == "Same"), key=lambda w: w["top"])
    if len(same) != 2:
        fail(f"two \"Same\" rows are not read: {text_of(words)}")
    disabled = next(w for w in words if w["text"] == "now")
    p.click_word([disabled], "now")
    p.menu_words("eng", "Report")
    p.click_word([same[1]], "Same")
    p.menu_gone("eng", "Report")
    until(lambda: p.count(r"chosen same 2") == 1, "the second item's callback")
    if p.count(r"chosen same 1") != 0:
        fail("the first \"Same\" ran for the second")
    p.stop()


def german():
    p = Player("de", "de_DE.UTF-8")
    # A right click before the movie has set its menu may open none.
    until(lambda: p.said("custom menu set"), "the movie's own menu")
    p.open_menu()
    text = text_of(p.menu_words("deu", "melden"))
    print("read:", text)
    if not in_order(text, ["Bewegung", "Niedrigere", "Kanten", "Problem melden"]):
        fail(f"the German rows are not read in order: {text}")
    for english_word in ("Smooth", "Motion", "Lower", "Softer", "Report", "problem"):
        if english_word in text:
            fail(f"an English text under LANG=de_DE.UTF-8: {english_word}")
    p.stop()


english()
german()
print("ok")
