"""What the mutant tests share: the shared game they edit, its decompressed
body, a movie made of an edited body, and the end of a failed run's log."""
import os
import sys
import zlib

SKIP = 77


def shared_game(games):
    """The shared asteroidase, or None where the games folder or the game is absent."""
    game = os.path.join(games, "asteroidase.swf")
    if not os.path.isfile(os.path.join(games, "games.tsv")) or not os.path.isfile(game):
        return None
    return game


def read_body(game):
    """(version byte, decompressed body) of a zlib-compressed movie, or (None, None)."""
    with open(game, "rb") as f:
        swf = f.read()
    if swf[:3] != b"CWS":
        return None, None
    return swf[3:4], zlib.decompress(swf[8:])


def movie(version, body):
    return b"FWS" + version + (len(body) + 8).to_bytes(4, "little") + bytes(body)


def print_log_tail(work):
    with open(os.path.join(work, "log"), "rb") as f:
        sys.stdout.write(f.read()[-4000:].decode("utf-8", "replace"))
