#!/usr/bin/python3
"""The debug windows' saves through the real GTK save panel, on the X server
and session bus this runs under (xvfb-run, dbus-run-session). The GUI test
host (DebugSaveHost in the GUI window tests) presses a window's save button
and says "pennon-save: panel CASE"; this reads the panel over the
accessibility bus as a screen reader would, checks the name it suggests,
puts the case's folder before it and presses Save. The files are then
checked with outside tools: ImageMagick for the PNGs, Python's zlib and
lzma and the headless harness for the SWFs, the system's font files for the
fonts.

Usage: debug_save_window_test.py HOST FIXTURES HARNESS
"""
import filecmp
import lzma
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import zlib

import pyatspi

HOST, FIXTURES, HARNESS = (os.path.abspath(a) for a in sys.argv[1:4])
WORK = tempfile.mkdtemp(prefix="debug-save-")
LOG = os.path.join(WORK, "host.log")
FAILURES = []


def fail(message):
    with open(LOG, encoding="utf-8", errors="replace") as f:
        sys.stdout.write(f.read())
    print(message)
    sys.exit(1)


def check(ok, message):
    if not ok:
        FAILURES.append(message)
        print("FAILED:", message)


def until(found, what, seconds=90):
    """Asks again until there is an answer: the accessibility tree changes
    while it is read, and an object that went away meanwhile raises."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        try:
            result = found()
        except Exception:
            result = None
        if result:
            return result
        time.sleep(0.1)
    fail(f"gave up waiting for {what}")


# The movie window's two compressed forms of the haxe movie, written by
# Python as the outside compressor.
def write_compressed_forms():
    raw = open(os.path.join(FIXTURES, "DebugMovie.swf"), "rb").read()
    assert raw[:3] == b"FWS"
    body = raw[8:]
    with open(os.path.join(WORK, "Zlib.swf"), "wb") as f:
        f.write(b"CWS" + raw[3:8] + zlib.compress(body))
    packed = lzma.compress(body, format=lzma.FORMAT_ALONE)
    with open(os.path.join(WORK, "Lzma.swf"), "wb") as f:
        f.write(b"ZWS" + raw[3:8] + struct.pack("<I", len(packed) - 13) + packed[:5] + packed[13:])


# The accessibility side.
def walk(node, depth=0):
    if node is None or depth > 40:
        return
    yield node
    for i in range(node.childCount):
        try:
            child = node.getChildAtIndex(i)
        except Exception:
            continue
        yield from walk(child, depth + 1)


def save_panel():
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is None:
            continue
        for j in range(app.childCount):
            top = app.getChildAtIndex(j)
            if top is not None and top.name == "Save" and top.getRole() in (
                    pyatspi.ROLE_FILE_CHOOSER, pyatspi.ROLE_DIALOG) and top.getState().contains(
                        pyatspi.STATE_SHOWING):
                return top
    return None


def text_of(node):
    t = node.queryText()
    return t.getText(0, t.characterCount)


def name_field(panel):
    for n in walk(panel):
        state = n.getState()
        if n.getRole() == pyatspi.ROLE_TEXT and state.contains(pyatspi.STATE_EDITABLE) and state.contains(
                pyatspi.STATE_SHOWING) and text_of(n):
            return n
    return None


def save_button(panel):
    for n in walk(panel):
        if n.getRole() == pyatspi.ROLE_PUSH_BUTTON and n.name == "Save":
            return n
    return None


def answer_panel(case):
    """Gives the suggested name; the file goes to the case's "saved" folder."""
    panel = until(save_panel, f"the save panel of {case}")
    field = until(lambda: name_field(panel), f"the name field of {case}'s panel")
    suggested = text_of(field)
    folder = os.path.join(WORK, case, "saved")
    os.makedirs(folder, exist_ok=True)
    field.queryEditableText().setTextContents(os.path.join(folder, suggested))
    until(lambda: text_of(field) == os.path.join(folder, suggested), "the typed path")
    until(lambda: save_button(panel), "the Save button").queryAction().doAction(0)
    until(lambda: os.path.exists(os.path.join(folder, suggested)), f"{case}'s file")
    until(lambda: save_panel() is None, f"{case}'s panel to close")
    return suggested, os.path.join(folder, suggested)


# The checks.
def rgba(path):
    """ImageMagick's reading of a picture: its size and 8-bit RGBA rows."""
    size = subprocess.run(["identify", "-format", "%w %h", path], capture_output=True, text=True,
                          check=True).stdout.split()
    pixels = subprocess.run(["convert", path, "-depth", "8", "rgba:-"], capture_output=True, check=True).stdout
    return (int(size[0]), int(size[1])), pixels


def f32(x):
    return struct.unpack("f", struct.pack("f", x))[0]


def straight(pixels):
    """Premultiplied RGBA made straight as the windows' PNGs are: each colour
    divided by alpha / 255 in single precision, truncated."""
    out = bytearray(pixels)
    for i in range(0, len(out), 4):
        a = out[i + 3]
        if a == 0:
            continue
        scale = f32(a / 255)
        for c in range(3):
            out[i + c] = min(255, int(f32(out[i + c] / scale)))
    return bytes(out)


def premultiplied(pixels):
    out = bytearray(pixels)
    for i in range(0, len(out), 4):
        a = out[i + 3]
        for c in range(3):
            out[i + c] = (out[i + c] * a + 127) // 255
    return bytes(out)


def stored(case, name):
    folder = os.path.join(WORK, case)
    w, h = (int(v) for v in open(os.path.join(folder, name + ".size")).read().split())
    return (w, h), open(os.path.join(folder, name + ".rgba"), "rb").read()


def check_png_holds(case, path, reference):
    """The PNG holds the premultiplied pixels kept for it: in straight alpha,
    and the same again once premultiplied."""
    size, pixels = rgba(path)
    want_size, want = stored(case, reference)
    check(size == want_size, f"{case}: a PNG of {size} for {want_size}")
    for name, got, expected in (("straight", pixels, straight(want)), ("premultiplied", premultiplied(pixels), want)):
        differing = sum(1 for i in range(min(len(got), len(expected))) if got[i] != expected[i])
        check(len(got) == len(expected) and differing == 0,
              f"{case}: {differing} channels differ from the {reference} made {name} ({len(got)} and "
              f"{len(expected)} bytes)")
    # And by ImageMagick's compare, against a picture of the straight pixels.
    raw = os.path.join(WORK, case, reference + "-straight.rgba")
    with open(raw, "wb") as f:
        f.write(straight(want))
    picture = os.path.join(WORK, case, reference + "-straight.png")
    subprocess.run(["convert", "-size", f"{want_size[0]}x{want_size[1]}", "-depth", "8", "rgba:" + raw, picture],
                   check=True)
    compared = subprocess.run(["compare", "-metric", "AE", path, picture, "null:"], capture_output=True, text=True)
    check(compared.returncode == 0 and compared.stderr.strip() == "0",
          f"{case}: compare says {compared.stderr.strip()!r} against the {reference}")
    return size, pixels


def swf_parts(path):
    b = open(path, "rb").read()
    sig, version, length = b[:3], b[3], struct.unpack("<I", b[4:8])[0]
    if sig == b"CWS":
        body = zlib.decompress(b[8:])
    elif sig == b"ZWS":
        raw_len = struct.unpack("<I", b[8:12])[0]
        check(raw_len == len(b) - 17, f"{path}: LZMA length field {raw_len} for {len(b) - 17} bytes")
        body = lzma.decompress(b[12:17] + struct.pack("<q", -1) + b[17:], format=lzma.FORMAT_ALONE)
    else:
        body = b[8:]
    return sig, version, length, body


def harness_frames(movie, out):
    os.makedirs(out)
    subprocess.run([HARNESS, movie, "5", out], capture_output=True, check=True,
                   env=dict(os.environ, SDL_AUDIODRIVER="dummy"))
    return sorted(os.listdir(out))


def check_swf(case, suggested, path, original):
    check(suggested == os.path.basename(original), f"{case}: suggested {suggested!r}")
    saved, source = swf_parts(path), swf_parts(original)
    check(saved[:2] == source[:2], f"{case}: header {saved[:2]} for {source[:2]}")
    check(saved[2] == len(saved[3]) + 8, f"{case}: length field {saved[2]} for a body of {len(saved[3])}")
    check(saved[3] == source[3], f"{case}: the body differs ({len(saved[3])} and {len(source[3])} bytes)")
    a = harness_frames(path, os.path.join(WORK, case, "frames-saved"))
    b = harness_frames(original, os.path.join(WORK, case, "frames-original"))
    check(a == b and len(a) == 5, f"{case}: frames {a} and {b}")
    for frame in a:
        got = rgba(os.path.join(WORK, case, "frames-saved", frame))
        want = rgba(os.path.join(WORK, case, "frames-original", frame))
        check(got == want, f"{case}: {frame} differs")


def identity(case):
    return open(os.path.join(WORK, case, "identity")).read()


def check_case(case, suggested, path):
    print(f"{case}: saved {suggested!r}")
    # Written whole through a temporary file, renamed: nothing else is left.
    left = os.listdir(os.path.dirname(path))
    check(left == [suggested], f"{case}: the folder holds {left}")
    if case.startswith("preview-"):
        check(suggested == identity(case) + ".png", f"{case}: suggested {suggested!r}")
        size, pixels = check_png_holds(case, path, "snapshot")
        if case == "preview-hero":
            # The movie's 40-pixel red square at twice its size, edge to edge.
            check(size == (80, 80) and pixels == bytes([255, 0, 0, 255]) * 6400, f"{case}: not the red square")
        elif case == "preview-avm1":
            # The 20-pixel square of (0, 128, 255) at 1.5.
            check(size == (30, 30) and pixels == bytes([0, 128, 255, 255]) * 900, f"{case}: not the blue square")
        else:
            # The 30-pixel green square at 1.05: its partly covered edges are
            # kept in straight alpha, green at any coverage (less what the
            # conversion's truncation takes).
            edges = {pixels[i:i + 4] for i in range(0, len(pixels), 4) if 0 < pixels[i + 3] < 255}
            check(size == (32, 32) and edges and all(p[0] == 0 and p[1] >= 254 and p[2] == 0 for p in edges),
                  f"{case}: a PNG of {size} with the edges {sorted(edges)[:8]}")
    elif case.startswith("swf-"):
        check_swf(case, suggested, path, os.path.join(WORK, case[4:] + ".swf"))
    elif case == "bitmap-opaque":
        check(suggested == identity(case) + ".png", f"{case}: suggested {suggested!r}")
        # The movie filled it with 0x336699: ImageMagick's own picture of that.
        reference = os.path.join(WORK, case, "reference.png")
        subprocess.run(["convert", "-size", "3x2", "xc:#336699", reference], check=True)
        compared = subprocess.run(["compare", "-metric", "AE", path, reference, "null:"], capture_output=True,
                                  text=True)
        check(compared.returncode == 0 and compared.stderr.strip() == "0",
              f"{case}: compare says {compared.stderr.strip()!r}")
        check_png_holds(case, path, "pixels")
    elif case == "bitmap-translucent":
        check(suggested == identity(case) + ".png", f"{case}: suggested {suggested!r}")
        check_png_holds(case, path, "pixels")
    elif case == "bytes":
        check(suggested == identity(case) + ".bin", f"bytes: suggested {suggested!r}")
        got = open(path, "rb").read()
        check(got == bytes([1, 2, 3, 250, 255]), f"bytes: saved {got!r}")
    elif case.startswith("font-"):
        source = open(os.path.join(WORK, case, "source")).read()
        check(os.path.splitext(suggested)[1] == os.path.splitext(source)[1],
              f"{case}: suggested {suggested!r} for {source}")
        check(filecmp.cmp(path, source, shallow=False), f"{case}: the file differs from {source}")
    else:
        check(False, f"a case of no check: {case}")


def main():
    write_compressed_forms()
    env = dict(os.environ, PENNON_DEBUG_SAVE_WORK=WORK, PENNON_DEBUG_SAVE_FIXTURES=FIXTURES,
               SDL_AUDIODRIVER="dummy", GSETTINGS_BACKEND="memory")
    env.pop("NO_AT_BRIDGE", None)
    host = subprocess.Popen([HOST, "--gtest_filter=DebugSaveHost.*"], env=env, cwd=WORK,
                            stdout=open(LOG, "w"), stderr=subprocess.STDOUT)
    done = []
    while True:
        lines = open(LOG, encoding="utf-8", errors="replace").read().splitlines()
        asked = [l.split()[2] for l in lines if l.startswith("pennon-save: panel ")]
        if len(asked) > len(done):
            case = asked[len(done)]
            suggested, path = answer_panel(case)
            done.append((case, suggested, path))
            continue
        if host.poll() is not None:
            break
        # The host's next line: a case or its end.
        until(lambda: host.poll() is not None or len(
            [l for l in open(LOG, encoding="utf-8", errors="replace").read().splitlines()
             if l.startswith("pennon-save: panel ")]) > len(done), "the host's next save", seconds=240)
    if host.returncode != 0:
        fail(f"the host ended with {host.returncode}")
    wanted = ["preview-hero", "preview-edges", "preview-avm1", "swf-Avm1", "swf-Zlib", "swf-Lzma", "bitmap-opaque", "bitmap-translucent", "bytes", "font-0", "font-1",
              "font-2"]
    if [c for c, _, _ in done] != wanted:
        fail(f"saved {[c for c, _, _ in done]}, wanted {wanted}")
    for case, suggested, path in done:
        check_case(case, suggested, path)
    if FAILURES:
        fail(f"{len(FAILURES)} checks failed")
    # PENNON_DEBUG_SAVE_KEEP=1 keeps the files for a look.
    if not os.environ.get("PENNON_DEBUG_SAVE_KEEP"):
        shutil.rmtree(WORK)
    print("ok")


main()
