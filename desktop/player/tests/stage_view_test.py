#!/usr/bin/python3
"""The movie in windows of other sizes than its own, as a user sees it on the
X server this runs under (xvfb-run): for each scale mode and alignment and
windows smaller, larger, wider and taller than the movie, the screenshot's
stage area must be the headless harness's frame put through the stage's view
matrix (within 2 per channel away from the picture's edges), what lies outside
the stage the letterbox bars or the stage's colour, and a click on the centre
of a drawn cell must reach that cell (its trace) at the point the stage's view
maps the window pixel to, within the snap to whole pixels (an exact-fit stage
stretches its axes apart). A 400 x 150 movie opens in
the window's smallest height, 200, with the movie centred in it.

Usage: stage_view_test.py PENNON HARNESS FIXTURES COMPANION SECTION
SECTION: cpu (the CPU renderer), gpu (the all-GPU path), shell (with the GUI's
tab bar above the movie) or gl (the OpenGL choice)."""
import math
import os
import shutil
import subprocess
import sys
import tempfile
import time

import numpy as np

pennon, harness, fixtures, companion, section = sys.argv[1:6]
work = tempfile.mkdtemp()
TAB_BAR = 24
# The menu bar above the movie (and above the tab bar when there is one).
MENU_BAR = 24
MODES = ("show-all", "exact-fit", "no-border", "no-scale")
ALIGNS = {"center": "", "top": "T", "bottom": "B", "left": "L", "right": "R", "top_left": "TL",
          "top_right": "TR", "bottom_left": "BL", "bottom_right": "BR"}
SMALLER, LARGER, WIDER, TALLER = (340, 230), (900, 700), (1000, 320), (420, 760)


running = []


def fail(message, log=None):
    for proc in running:
        proc.kill()
    print("FAILED:", message)
    if log and os.path.exists(log):
        print("".join(open(log, errors="replace").readlines()[-30:]))
    sys.exit(1)


def png_pixels(path):
    """An image's pixels as a height x width x 3 array."""
    size = subprocess.run(["identify", "-format", "%w %h", path], capture_output=True, text=True, check=True)
    w, h = map(int, size.stdout.split())
    raw = subprocess.run(["convert", path, "-depth", "8", "rgb:-"], capture_output=True, check=True).stdout
    return np.frombuffer(raw, np.uint8).reshape(h, w, 3).astype(np.int16)


def harness_frame(movie):
    out = os.path.join(work, "harness-" + os.path.basename(movie))
    subprocess.run([harness, movie, "3", out], capture_output=True, check=True)
    return png_pixels(os.path.join(out, "frame_0003.png"))


def view(vw, vh, mw, mh, mode, align):
    """Scale and offset of the movie in a viewport (the stage's matrices)."""
    if mode == "exact-fit":
        sx, sy = vw / mw, vh / mh
    elif mode == "no-border":
        sx = sy = vh / mh if mw / mh > vw / vh else vw / mw
    elif mode == "no-scale":
        sx = sy = 1.0
    else:
        sx = sy = vh / mh if vw / vh > mw / mh else vw / mw
    mx, my = vw - mw * sx, vh - mh * sy
    tx = 0 if "L" in align else mx if "R" in align else mx / 2
    ty = 0 if "T" in align else my if "B" in align else my / 2
    return sx, sy, tx, ty


def interior(frame, r=3):
    """Pixels whose neighbourhood of radius r has one colour."""
    h, w, _ = frame.shape
    pad = np.pad(frame, ((r, r), (r, r), (0, 0)), mode="edge")
    same = np.ones((h, w), bool)
    for dy in range(-r, r + 1):
        for dx in range(-r, r + 1):
            same &= (pad[r + dy:r + dy + h, r + dx:r + dx + w] == frame).all(axis=2)
    return same


def expected(frame, inner, vw, vh, mode, align, bars):
    """The viewport's picture, and where it is compared: the frame sampled
    through the view at every device pixel's centre, away from its edges and
    from the stage's border; outside the stage the bars or the stage colour."""
    mh, mw, _ = frame.shape
    sx, sy, tx, ty = view(vw, vh, mw, mh, mode, align)
    u = (np.arange(vw) + 0.5 - tx) / sx
    v = (np.arange(vh) + 0.5 - ty) / sy
    inside_x, inside_y = (u >= 0) & (u < mw), (v >= 0) & (v < mh)
    ui, vi = np.clip(u, 0, mw - 1).astype(int), np.clip(v, 0, mh - 1).astype(int)
    picture = frame[vi][:, ui]
    check = inner[vi][:, ui].copy()
    inside = inside_y[:, None] & inside_x[None, :]
    outside_colour = np.array([0, 0, 0] if bars else [255, 255, 255], np.int16)
    picture[~inside] = outside_colour
    # Three device pixels either side of the stage's border are not compared.
    near = np.zeros((vh, vw), bool)
    for edge, length, axis in ((tx, vw, 1), (tx + mw * sx, vw, 1), (ty, vh, 0), (ty + mh * sy, vh, 0)):
        lo, hi = max(int(edge) - 3, 0), min(int(edge) + 4, length)
        if lo < hi:
            if axis == 1:
                near[:, lo:hi] = True
            else:
                near[lo:hi, :] = True
    check = np.where(inside, check, True) & ~near
    return picture, check, (sx, sy, tx, ty)


class Player:
    def __init__(self, movie, args, env, band):
        self.movie, self.band = movie, band
        self.log = os.path.join(work, "log")
        self.home = os.path.join(work, "home")
        shutil.rmtree(self.home, ignore_errors=True)
        os.makedirs(self.home)
        e = dict(os.environ, HOME=self.home, XDG_CONFIG_HOME=self.home + "/config",
                 XDG_CACHE_HOME=self.home + "/cache", XDG_DATA_HOME=self.home + "/data", SDL_AUDIODRIVER="dummy",
                 PENNON_CRASH_DIALOG="0", **env)
        with open(self.log, "w") as out:
            self.proc = subprocess.Popen([pennon, movie] + args, stdout=out, stderr=subprocess.STDOUT, env=e)
        running.append(self.proc)
        self.wait_line("ready")
        found = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--name", os.path.basename(movie)],
                               capture_output=True, text=True, check=True)
        self.window = found.stdout.split()[0]
        # At the screen's corner, so the largest sizes are still on the screen.
        subprocess.run(["xdotool", "windowmove", "--sync", self.window, "0", "0"], check=True)

    def traces(self, text):
        """How many times the movie traced the line."""
        return sum(1 for line in open(self.log, errors="replace") if line.rstrip("\n").endswith("avm_trace: " + text))

    def wait_line(self, text, count=1, seconds=60):
        until = time.monotonic() + seconds
        while time.monotonic() < until:
            if self.traces(text) >= count:
                return
            if self.proc.poll() is not None:
                fail(f"the player ended before tracing \"{text}\"", self.log)
            time.sleep(0.005)
        fail(f"no trace \"{text}\"", self.log)

    def expect_log(self, text):
        if not any(text in line for line in open(self.log, errors="replace")):
            fail(f"no line with \"{text}\"", self.log)

    def geometry(self):
        out = subprocess.run(["xdotool", "getwindowgeometry", "--shell", self.window], capture_output=True,
                             text=True, check=True).stdout
        g = dict(line.split("=") for line in out.split())
        return int(g["X"]), int(g["Y"]), int(g["WIDTH"]), int(g["HEIGHT"])

    def resize(self, w, h):
        if self.geometry()[2:] == (w, h):
            return
        subprocess.run(["xdotool", "windowsize", self.window, str(w), str(h)], check=True)
        until = time.monotonic() + 20
        while self.geometry()[2:] != (w, h):
            if time.monotonic() > until:
                fail(f"the window didn't take the size {w}x{h}: {self.geometry()[2:]}")
            time.sleep(0.005)

    def shot(self):
        x, y, w, h = self.geometry()
        path = os.path.join(work, "screen.png")
        subprocess.run(["import", "-window", "root", "-crop", f"{w}x{h - self.band}+{x}+{y + self.band}", "+repage",
                        path], check=True)
        return png_pixels(path)

    def click(self, x, y):
        subprocess.run(["xdotool", "mousemove", "--window", self.window, str(x), str(y), "click", "1"], check=True)

    def last_press(self):
        """The root's mouse position at the last press, as the movie traced it."""
        lines = [line for line in open(self.log, errors="replace") if "avm_trace: down " in line]
        if not lines:
            fail("no press traced", self.log)
        return tuple(float(v) for v in lines[-1].split("avm_trace: down ")[1].split())

    def stop(self):
        self.proc.terminate()
        status = self.proc.wait(60)
        running.remove(self.proc)
        if status != 0:
            fail(f"the player ended with {status} on SIGTERM", self.log)


frames = {}
clicks = 0


def check_size(player, size, mode, align_word, bars):
    """The picture at one window size against the harness's, then a click."""
    global clicks
    frame, inner = frames[player.movie]
    mh, mw, _ = frame.shape
    player.resize(*size)
    vw, vh = size[0], size[1] - player.band
    want, where, (sx, sy, tx, ty) = expected(frame, inner, vw, vh, mode, ALIGNS[align_word], bars)
    compared = int(where.sum())
    if compared < vw * vh // 3:
        fail(f"only {compared} pixels to compare at {size}")
    worst = bad = None
    # The screen may lag the new size by a few pictures.
    for _ in range(150):
        got = player.shot()
        if got.shape != want.shape:
            fail(f"a screenshot of {got.shape[1]}x{got.shape[0]} for a viewport of {vw}x{vh}")
        diff = np.abs(got - want).max(axis=2)[where]
        worst, bad = int(diff.max()), int((diff > 2).sum())
        if bad == 0:
            break
    label = f"{os.path.basename(player.movie)} {mode} {align_word} {size[0]}x{size[1]}"
    if bad != 0:
        subprocess.run(["cp", os.path.join(work, "screen.png"), "/tmp/stage_view_failed.png"])
        fail(f"{label}: {bad} of {compared} pixels differ by more than 2 (at most {worst}); "
             f"scale {sx:.3f},{sy:.3f} offset {tx:.1f},{ty:.1f}")
    # The next cell in turn with a part of its drawing in the viewport; the
    # click goes to the centre of that part.
    ch = mh / 2
    for k in range(8):
        i = (clicks + k) % 8
        left, right = max(sx * ((i % 4) * 100 + 6) + tx, 4), min(sx * ((i % 4) * 100 + 94) + tx, vw - 4)
        top, bottom = max(sy * ((i // 4) * ch + 6) + ty, 4), min(sy * ((i // 4) * ch + ch - 6) + ty, vh - 4)
        if right - left >= 8 and bottom - top >= 8:
            cx, cy = (left + right) / 2, (top + bottom) / 2
            break
    else:
        fail(f"{label}: no cell in the window")
    clicks += 1
    before = player.traces(f"click cell{i}")
    player.click(int(cx), int(cy) + player.band)
    player.wait_line(f"click cell{i}", before + 1)
    # The press read back through the view lands on the pixel clicked snapped
    # to whole pixels counted from the stage's corner (which sits between
    # pixels where a margin is uneven), within a twip of the stage and one of
    # the view's offset; a pixel halfway between two snaps may take either.
    px, py = int(cx), int(cy)
    mx, my = player.last_press()
    for axis, back, pixel, corner, scale in (("x", mx * sx + tx, px, tx, sx), ("y", my * sy + ty, py, ty, sy)):
        along = pixel - corner
        halfway = abs(along - math.floor(along) - 0.5) < 0.02
        snaps = (math.floor(along), math.ceil(along)) if halfway else (math.floor(along + 0.5),)
        if min(abs(back - corner - snap) for snap in snaps) > 0.08 * scale + 0.06:
            fail(f"{label}: a press at {px},{py} read {mx},{my} in the movie: {axis} {back - pixel:+.2f} px off")
    print(f"{label}: scale {sx:.3f},{sy:.3f} offset {tx:.1f},{ty:.1f}: {compared} pixels within {worst}, "
          f"a click at {px},{py} reached cell{i} at {mx},{my}")


def run(movie, mode, align_word, sizes, env=None, extra=(), band=MENU_BAR, logged=()):
    if movie not in frames:
        frame = harness_frame(movie)
        frames[movie] = (frame, interior(frame))
    first = sizes[0]
    args = ["--scale", mode, "--align", align_word, "--width", str(first[0]), "--height", str(first[1] - band)]
    player = Player(movie, args + list(extra), env or {}, band)
    for text in logged:
        player.expect_log(text)
    # The desktop draws letterbox bars around a centred show-all movie.
    bars = mode == "show-all" and align_word == "center"
    for size in sizes:
        check_size(player, size, mode, align_word, bars)
    player.stop()


def default_window(env=None):
    """A 400 x 150 movie opens 400 x 200 high, its cells 13 px below the bar."""
    movie = os.path.join(fixtures, "StageViewShort.swf")
    frame = harness_frame(movie)
    frames[movie] = (frame, interior(frame))
    player = Player(movie, [], env or {}, MENU_BAR)
    size = player.geometry()[2:]
    if size != (400, 200):
        fail(f"the 400x150 movie's window is {size[0]}x{size[1]}, not 400x200")
    check_size(player, size, "show-all", "center", True)
    player.stop()


movie = os.path.join(fixtures, "StageView.swf")
sizes = [SMALLER, LARGER, WIDER, TALLER]
start = time.monotonic()
try:
    if section in ("cpu", "gpu"):
        env = {"PENNON_RENDERER": "gpu"} if section == "gpu" else {}
        extra = ["-g", "vulkan"]
        logged = ["Using graphics API vulkan on llvmpipe"]
        if section == "gpu":
            logged.append("drawing with the old all-GPU path")
        for mode in MODES:
            run(movie, mode, "center", sizes, env, extra, logged=logged)
        # Every alignment under the scale modes that leave or crop a margin.
        scaled = ("show-all", "no-border", "no-scale")
        for k, word in enumerate(w for w in ALIGNS if w != "center"):
            run(movie, scaled[k % 3], word, [WIDER, TALLER], env, extra, logged=logged)
        default_window(env)
    elif section == "shell":
        # A companion in a tab: the GUI's tab bar sits above the movie.
        extra = ["--companion", "file://" + companion, "--companion-name", "Chat"]
        for mode, word in (("show-all", "center"), ("exact-fit", "center"), ("show-all", "bottom_right"),
                           ("no-scale", "top_left")):
            run(movie, mode, word, sizes, {}, extra, MENU_BAR + TAB_BAR)
    elif section == "gl":
        # No OpenGL here: the choice is told and the window drawn with Vulkan.
        run(movie, "show-all", "center", [LARGER, WIDER], {}, ["-g", "gl"],
            logged=["Graphics API gl isn't available here; using another", "Using graphics API vulkan"])
    else:
        fail(f"no section {section}")
finally:
    for proc in running:
        proc.kill()
    shutil.rmtree(work, ignore_errors=True)
print(f"ok ({time.monotonic() - start:.0f} s)")
