#pragma once
// The name "Save Font" suggests for a font file: the font's name made fit
// for the save panel, and the extension the file's own first bytes call for.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace pennon_debug_ui {

// "ttc" for a collection, "otf" for OpenType with CFF outlines, "woff" and
// "woff2" for web fonts, "ttf" for TrueType outlines and anything else.
std::string_view font_file_extension(std::span<const std::uint8_t> bytes);
std::string suggested_font_file_name(std::string_view font_name, std::span<const std::uint8_t> bytes);

}  // namespace pennon_debug_ui
