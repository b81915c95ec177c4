#!/usr/bin/env python3
# Writes library_movie_data.cpp from the assembled library movie:
#   pennon_avm1asm playerglobal.asm playerglobal.swf
#   make_data.py playerglobal.swf library_movie_data.cpp
import sys

data = open(sys.argv[1], "rb").read()
lines = []
for i in range(0, len(data), 16):
    lines.append("    " + " ".join(f"0x{b:02x}," for b in data[i:i + 16]))
body = "\n".join(lines)
open(sys.argv[2], "w").write(f"""// Made by make_data.py from playerglobal.asm (the assembler's output); do
// not edit by hand. LibraryMovie.TheBytesAreTheAssembledSource checks it.
#include "core/avm1/library_movie.hpp"

namespace pennon_core::avm1 {{

namespace {{
// clang-format off
constexpr unsigned char kBytes[] = {{
{body}
}};
// clang-format on
}}  // namespace

std::span<const std::uint8_t> library_movie_bytes() noexcept {{ return {{kBytes, sizeof kBytes}}; }}

}}  // namespace pennon_core::avm1
""")
