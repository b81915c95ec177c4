/*
 * Turns a laid-out line and its boxes into section titles and a flat list of character rows. For
 * the rows, layout_characters walks the boxes, skips those drawable_as_text refuses, and looks up
 * a font for each unit of the rest. The rows own nothing: they point at fonts and formats held by
 * the layout.
 */
#include "core/debug_ui/layout_rows.hpp"

#include <fmt/format.h>

#include "core/debug_ui/quoted_text.hpp"

namespace pennon_debug_ui {

namespace {

constexpr std::uint16_t kLayoutBulletUnit = 0x2022;

const pennon_text::TextFormat* layout_box_format(const pennon_text::LayoutBox& box) {
    if (const auto* text = box.text()) return text->format.get();
    if (const auto* bullet = box.bullet()) return bullet->format.get();
    return nullptr;
}

const pennon_font::Font* layout_font_with_glyph(const pennon_text::FontSet& set, char32_t c) {
    // The main font is used without a null check, so callers must pass a set that layout_fonts
    // returned. It wins over the fallbacks, which are tried in order.
    if (set.main()->get_glyph_for_char(c)) return set.main();
    for (const auto* fallback : set.fallbacks())
        if (fallback && fallback->get_glyph_for_char(c)) return fallback;
    return nullptr;
}

}  // namespace

std::string layout_line_title(const pennon_text::LayoutLine& line, pennon_wstr::WStr text) {
    return fmt::format("Line {:02} ({})", line.index, quoted_piece(text, line.start, line.end));
}

std::string layout_box_title(const pennon_text::LayoutBox& box, std::size_t number, pennon_wstr::WStr text) {
    // A bullet's range is empty.
    const std::string piece = box.text() ? quoted_piece(text, box.start(), box.end()) : json_quoted("");
    return fmt::format("{} {:02} ({})", box.kind_name(), number, piece);
}

const pennon_text::FontSet* layout_fonts(const pennon_text::LayoutBox& box) {
    // A set without a main font counts as no fonts at all.
    if (const auto* text = box.text()) return text->font_set && text->font_set->main() ? text->font_set.get() : nullptr;
    if (const auto* bullet = box.bullet())
        return bullet->font_set && bullet->font_set->main() ? bullet->font_set.get() : nullptr;
    return nullptr;
}

bool drawable_as_text(const pennon_text::LayoutBox& box, pennon_wstr::WStr text) {
    if (layout_fonts(box) == nullptr) return false;
    if (box.bullet()) return true;
    // The rows read every unit in the range, so both ends matter: in a text of 5 units, 2 to 5
    // passes and 2 to 6 does not.
    return box.start() <= box.end() && box.end() <= text.len();
}

std::vector<LayoutCharacter> layout_characters(const pennon_text::LayoutLine& line, pennon_wstr::WStr text) {
    std::vector<LayoutCharacter> rows;
    for (const auto& box : line.boxes) {
        if (!drawable_as_text(box, text)) continue;
        const auto& fonts = *layout_fonts(box);
        const auto* format = layout_box_format(box);
        const auto row = [&](std::size_t index, std::uint16_t code) {
            // A surrogate pair gives two rows, each with its own code and U+0000 as the character:
            // U+1F600 becomes 0xD83D and 0xDE00.
            const char32_t c = code >= 0xD800 && code <= 0xDFFF ? U'\0' : char32_t{code};
            rows.push_back({index, code, c, layout_font_with_glyph(fonts, c), &fonts, format});
        };
        if (box.bullet()) {
            // The range is empty, so the loop below would give a bullet no row.
            row(box.start(), kLayoutBulletUnit);
            continue;
        }
        for (std::size_t i = box.start(); i < box.end(); ++i) row(i, text.at(static_cast<std::uint32_t>(i)));
    }
    return rows;
}

}  // namespace pennon_debug_ui
