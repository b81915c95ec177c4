#!/usr/bin/env python3
"""Python's codecs as the oracle of readMultiByte and writeMultiByte.

Writes OUT: per label, 2,000 random strings as lines
    label <TAB> utf-16 units (hex) <TAB> encoded bytes (hex) <TAB> decodes (0/1)
The bytes are Python's encoding with characters the codec cannot hold written
as decimal numeric references (xmlcharrefreplace); "decodes" is 1 when no
reference was needed, so the bytes decode back to the string. The strings
draw from ASCII, Latin-1, the windows-1252 punctuation, Greek, Cyrillic,
kana, CJK ideographs, Hangul and characters beyond the BMP.
"""
import random
import sys

# label -> Python codec. "utf-16" writes no byte-order mark in the player.
LABELS = [
    ("utf-8", "utf-8"),
    ("utf-16", "utf-16-le"),
    ("utf-16le", "utf-16-le"),
    ("utf-16be", "utf-16-be"),
    ("windows-1252", "cp1252"),
    ("shift_jis", "shift_jis"),
    ("gbk", "gbk"),
]

POOLS = [
    [chr(c) for c in range(0x20, 0x7F)],
    [chr(c) for c in range(0xA0, 0x100)],
    list("€‚ƒ„…†‡ˆ‰Š‹ŒŽ‘’“”•–—˜™š›œžŸ"),
    [chr(c) for c in range(0x391, 0x3AA) if c != 0x3A2] + [chr(c) for c in range(0x3B1, 0x3CA)],
    [chr(c) for c in range(0x410, 0x450)],
    [chr(c) for c in range(0x3041, 0x3094)] + [chr(c) for c in range(0x30A1, 0x30F7)],
    [chr(c) for c in range(0x4E00, 0x9FA6)],
    [chr(c) for c in range(0xAC00, 0xAC80)],
    ["\U0001F600", "\U0001F680", "\U00020000", "ā", "ő", "ŀ"],
]


def encoded(ch, codec):
    try:
        return ch.encode(codec)
    except UnicodeEncodeError:
        return None


def unmapped_alike(label, codec, ch):
    """Characters where Python's codec and the web's mapping are known to
    part are left out. The web's Shift_JIS is Microsoft's table without its
    one-way mappings: a character counts when Python's shift_jis and cp932
    agree and both give it back when decoding. The web's GBK holds the euro
    sign at 0x80, which Python's gbk lacks."""
    if label == "shift_jis":
        a, b = encoded(ch, "shift_jis"), encoded(ch, "cp932")
        if a != b:
            return False
        return a is None or (a.decode("shift_jis") == ch and a.decode("cp932") == ch)
    if label == "gbk":
        return ch != "\u20ac"
    if label == "windows-1252":
        # Python leaves five bytes of 0x80-0x9F unmapped; the web maps them
        # to the C1 controls.
        return not (0x80 <= ord(ch) < 0xA0)
    return True


def main():
    out_path = sys.argv[1]
    rng = random.Random(20261219)
    with open(out_path, "w", encoding="ascii") as out:
        for label, codec in LABELS:
            pools = [[c for c in pool if unmapped_alike(label, codec, c)] for pool in POOLS]
            pools = [p for p in pools if p]
            for _ in range(2000):
                n = rng.choice([0, 1, 2, 3, 5, 8, 13, 40])
                s = "".join(rng.choice(rng.choice(pools)) for _ in range(n))
                data = s.encode(codec, errors="xmlcharrefreplace")
                try:
                    s.encode(codec)
                    decodes = 1
                except UnicodeEncodeError:
                    decodes = 0
                units = s.encode("utf-16-be").hex()
                out.write(f"{label}\t{units}\t{data.hex()}\t{decodes}\n")


if __name__ == "__main__":
    main()
