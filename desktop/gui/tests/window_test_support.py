"""What the window tests share: failing with the player's log, waiting on a
condition, xdotool on the X server they run under, and tesseract's reading
of a screenshot."""
import atexit
import ctypes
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


class _Tesseract:
    """Tesseract's library in this process, one engine a language started
    once: a start is most of what the command costs for a small picture."""

    def __init__(self):
        # Its OpenMP workers spin while they wait for work; the limit is read
        # as the library loads.
        os.environ["OMP_THREAD_LIMIT"] = "1"
        self.lept = ctypes.CDLL("liblept.so.5")
        self.lept.pixRead.restype = ctypes.c_void_p
        self.lept.pixRead.argtypes = [ctypes.c_char_p]
        self.lept.pixDestroy.argtypes = [ctypes.POINTER(ctypes.c_void_p)]
        lib = self.lib = ctypes.CDLL("libtesseract.so.5")
        lib.TessBaseAPICreate.restype = ctypes.c_void_p
        lib.TessBaseAPIInit3.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_char_p]
        lib.TessBaseAPISetVariable.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_char_p]
        lib.TessBaseAPISetPageSegMode.argtypes = [ctypes.c_void_p, ctypes.c_int]
        lib.TessBaseAPISetImage2.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
        lib.TessBaseAPIGetTsvText.argtypes = [ctypes.c_void_p, ctypes.c_int]
        lib.TessBaseAPIGetTsvText.restype = ctypes.c_void_p
        lib.TessDeleteText.argtypes = [ctypes.c_void_p]
        for name in ("TessBaseAPIClear", "TessBaseAPIEnd", "TessBaseAPIDelete"):
            getattr(lib, name).argtypes = [ctypes.c_void_p]
        self.engines = {}
        atexit.register(self.close)

    def engine(self, lang):
        if lang not in self.engines:
            api = self.lib.TessBaseAPICreate()
            if self.lib.TessBaseAPIInit3(api, None, lang.encode()) != 0:
                fail(f"tesseract has no \"{lang}\": scripts/install-deps.sh installs it")
            # The command's notes ("Estimating resolution as ...") went to a stderr nobody read.
            self.lib.TessBaseAPISetVariable(api, b"debug_file", b"/dev/null")
            self.engines[lang] = api
        return self.engines[lang]

    def tsv(self, image, lang, psm):
        """The rows `tesseract IMAGE - -l LANG --psm PSM tsv` prints, without
        its header."""
        api = self.engine(lang)
        pix = ctypes.c_void_p(self.lept.pixRead(image.encode()))
        if not pix:
            fail(f"no picture in {image}")
        self.lib.TessBaseAPISetPageSegMode(api, psm)
        self.lib.TessBaseAPISetImage2(api, pix)
        text = self.lib.TessBaseAPIGetTsvText(api, 0)
        rows = ctypes.string_at(text).decode("utf-8", errors="replace") if text else ""
        if text:
            self.lib.TessDeleteText(text)
        self.lib.TessBaseAPIClear(api)
        self.lept.pixDestroy(ctypes.byref(pix))
        return rows

    def close(self):
        for api in self.engines.values():
            self.lib.TessBaseAPIEnd(api)
            self.lib.TessBaseAPIDelete(api)
        self.engines.clear()


_TESSERACT = None


def read_words(image, lang, psm, scale, left=0, top=0):
    """The words tesseract reads in `image`, a window area at (left, top)
    enlarged `scale` times: each with its text, its box (left, top, right,
    bottom) and its centre (x, y), in window coordinates."""
    global _TESSERACT
    if _TESSERACT is None:
        _TESSERACT = _Tesseract()
    out = []
    for row in _TESSERACT.tsv(image, lang, psm).splitlines():
        cells = row.split("\t")
        if len(cells) == 12 and cells[11].strip():
            x, y, w, h = (int(v) / scale for v in cells[6:10])
            out.append({"text": cells[11].strip(), "left": left + x, "top": top + y, "right": left + x + w,
                        "bottom": top + y + h, "x": left + x + w / 2, "y": top + y + h / 2})
    return out
