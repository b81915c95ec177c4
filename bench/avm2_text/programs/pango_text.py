# Lays a text out once with pango (DejaVu Sans 12, wrapping at a width in
# pixels when one is given, 0 for none) and prints "lines seconds".
import sys
import time

import gi

gi.require_version("Pango", "1.0")
gi.require_version("PangoCairo", "1.0")
from gi.repository import Pango, PangoCairo  # noqa: E402

text = open(sys.argv[1], encoding="utf-8").read()
width = int(sys.argv[2])
context = PangoCairo.FontMap.get_default().create_context()
t0 = time.perf_counter()
layout = Pango.Layout.new(context)
layout.set_font_description(Pango.FontDescription.from_string("DejaVu Sans 12"))
if width > 0:
    layout.set_width(width * Pango.SCALE)
    layout.set_wrap(Pango.WrapMode.WORD)
layout.set_text(text, -1)
lines = layout.get_line_count()
layout.get_pixel_size()
print("%d %.4f" % (lines, time.perf_counter() - t0))
