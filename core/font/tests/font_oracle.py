"""What fontTools reads from a font file, for the font tests to compare with.

Usage: font_oracle.py FONT FACE_INDEX CODEPOINT...
Prints:
  upem N
  metrics ASCENDER DESCENDER LINE_GAP   (the vertical metrics rule below)
  glyph CP GID ADVANCE XMIN YMIN XMAX YMAX   (control-point box, y up; no box: "none")
  missing CP
  kern LEFT_GID RIGHT_GID VALUE   (every pair of every horizontal format 0 subtable)
"""
import sys

from fontTools.pens.boundsPen import ControlBoundsPen
from fontTools.ttLib import TTFont


def main():
    path, index = sys.argv[1], int(sys.argv[2])
    font = TTFont(path, fontNumber=index, lazy=True)
    print("upem", font["head"].unitsPerEm)
    hhea = font["hhea"]
    os2 = font["OS/2"] if "OS/2" in font else None
    # OS/2 typographic values when the font asks for them, else 'hhea' with
    # zeros falling back to OS/2 typographic, then Windows values.
    if os2 is not None and os2.version >= 4 and os2.fsSelection & 0x80:
        asc, desc, gap = os2.sTypoAscender, os2.sTypoDescender, os2.sTypoLineGap
    else:
        asc, desc, gap = hhea.ascent, hhea.descent, hhea.lineGap
        if asc == 0 and os2 is not None:
            asc = os2.sTypoAscender or os2.usWinAscent
        if desc == 0 and os2 is not None:
            desc = os2.sTypoDescender or -os2.usWinDescent
    print("metrics", asc, desc, gap)
    cmap = font.getBestCmap()
    glyphs = font.getGlyphSet()
    hmtx = font["hmtx"]
    for cp in (int(c) for c in sys.argv[3:]):
        name = cmap.get(cp)
        if name is None:
            print("missing", cp)
            continue
        pen = ControlBoundsPen(glyphs)
        glyphs[name].draw(pen)
        box = pen.bounds
        gid = font.getGlyphID(name)
        adv = hmtx[name][0]
        if box is None:
            print("glyph", cp, gid, adv, "none")
        else:
            print("glyph", cp, gid, adv, *(int(round(v)) for v in box))
    if "kern" in font:
        for table in font["kern"].kernTables:
            if table.format != 0 or not (table.coverage & 1):
                continue
            for (left, right), value in table.kernTable.items():
                print("kern", font.getGlyphID(left), font.getGlyphID(right), value)


main()
