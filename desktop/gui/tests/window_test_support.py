"""What the window tests share: failing with the player's log, waiting on a
condition, xdotool on the X server they run under, and tesseract's reading
of a screenshot."""
import os
import subprocess
import sys
import time


def fail(message, log=None):
    if log:
        with open(log, encoding="utf-8", errors="replace") as f:
            sys.stdout.write(f.read())
    print(message)
    sys.exit(1)


def until(check, what, seconds=90, every=0.05):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        got = check()
        if got:
            return got
        time.sleep(every)
    fail(f"gave up waiting for {what}")


def xdotool(*args):
    return subprocess.run(["xdotool", *args], check=True, capture_output=True, text=True).stdout


def windows_named(name):
    return subprocess.run(["xdotool", "search", "--onlyvisible", "--name", name], capture_output=True,
                          text=True).stdout.split()


def read_words(image, lang, psm, scale, left=0, top=0):
    """The words tesseract reads in `image`, a window area at (left, top)
    enlarged `scale` times: each with its text, its box (left, top, right,
    bottom) and its centre (x, y), in window coordinates."""
    tsv = subprocess.run(["tesseract", image, "-", "-l", lang, "--psm", str(psm), "tsv"], capture_output=True,
                         text=True, env=dict(os.environ, OMP_THREAD_LIMIT="1")).stdout
    out = []
    for row in tsv.splitlines()[1:]:
        cells = row.split("\t")
        if len(cells) == 12 and cells[11].strip():
            x, y, w, h = (int(v) / scale for v in cells[6:10])
            out.append({"text": cells[11].strip(), "left": left + x, "top": top + y, "right": left + x + w,
                        "bottom": top + y + h, "x": left + x + w / 2, "y": top + y + h / 2})
    return out
