#pragma once
// What the layout view shows of a text layout, apart from the drawing: the
// titles of line and box sections and the character rows of a line.
#include <cstdint>
#include <string>
#include <vector>

#include "core/text/layout.hpp"

namespace pennon_debug_ui {

// "Line 07 (\"text\")": the number with at least two digits, the line's text quoted.
std::string layout_line_title(const pennon_text::LayoutLine& line, pennon_wstr::WStr text);
// "Text box 01 (\"text\")" or "Bullet box 00 (\"\")".
std::string layout_box_title(const pennon_text::LayoutBox& box, std::size_t number, pennon_wstr::WStr text);

// The box's fonts, when it has any.
const pennon_text::FontSet* layout_fonts(const pennon_text::LayoutBox& box);
// A text box inside the text, or a bullet, with fonts.
bool drawable_as_text(const pennon_text::LayoutBox& box, pennon_wstr::WStr text);

struct LayoutCharacter {
    std::size_t index = 0;
    std::uint16_t code = 0;
    // The unit as a character; U+0000 for a surrogate.
    char32_t character = 0;
    // The first of the box's fonts with a glyph for it.
    const pennon_font::Font* font = nullptr;
    // The box's fonts, `font` among them.
    const pennon_text::FontSet* fonts = nullptr;
    const pennon_text::TextFormat* format = nullptr;
};

// One row per unit of each box drawable as text, in order (a bullet is U+2022).
std::vector<LayoutCharacter> layout_characters(const pennon_text::LayoutLine& line, pennon_wstr::WStr text);

}  // namespace pennon_debug_ui
