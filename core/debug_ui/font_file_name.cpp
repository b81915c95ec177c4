/*
 * Picks an extension from a font file's leading four-byte tag and appends it to the cleaned font
 * name.
 */
#include "core/debug_ui/font_file_name.hpp"

#include <cstring>

#include "core/debug_ui/safe_file_name.hpp"

namespace pennon_debug_ui {

std::string_view font_file_extension(std::span<const std::uint8_t> bytes) {
    // The tag comparison reads four bytes, so shorter data, empty included, must return before it.
    if (bytes.size() < 4) return "ttf";
    const auto tag = [&](const char* t) { return std::memcmp(bytes.data(), t, 4) == 0; };
    if (tag("ttcf")) return "ttc";
    if (tag("OTTO")) return "otf";
    if (tag("wOFF")) return "woff";
    if (tag("wOF2")) return "woff2";
    return "ttf";
}

std::string suggested_font_file_name(std::string_view font_name, std::span<const std::uint8_t> bytes) {
    std::string name = safe_file_name(font_name);
    name += '.';
    name += font_file_extension(bytes);
    return name;
}

}  // namespace pennon_debug_ui
