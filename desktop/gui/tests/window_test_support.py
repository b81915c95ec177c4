"""What the window tests share: failing with the player's log, waiting on a
condition, and xdotool on the X server they run under."""
import subprocess
import sys
import time


def fail(message, log=None):
    if log:
        with open(log, encoding="utf-8", errors="replace") as f:
            sys.stdout.write(f.read())
    print(message)
    sys.exit(1)


def until(check, what, seconds=90):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        got = check()
        if got:
            return got
        time.sleep(0.05)
    fail(f"gave up waiting for {what}")


def xdotool(*args):
    return subprocess.run(["xdotool", *args], check=True, capture_output=True, text=True).stdout


def windows_named(name):
    return subprocess.run(["xdotool", "search", "--onlyvisible", "--name", name], capture_output=True,
                          text=True).stdout.split()
