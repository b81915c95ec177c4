// "Glyph Info": the typed characters looked up in the font, each with its
// glyph's advance and the kerning to the next one.
#include <string_view>
#include <vector>

#include <fmt/format.h>
#include <imgui.h>

#include "core/debug_ui/font_window_parts.hpp"
#include "core/debug_ui/gui_text.hpp"
#include "swf/value_types.hpp"
#include "wstr/utf8_check.hpp"
#include "wstr/utf8_encode.hpp"

namespace pennon_debug_ui {

namespace {

// The scalar values of the text; an ill-formed sequence stands as U+FFFD.
std::vector<char32_t> typed_chars(std::string_view text) {
    std::vector<char32_t> out;
    for (std::size_t at = 0; at < text.size();) {
        const auto step = pennon_wstr::utf8_step(text, at);
        // No valid sequence starts here. One replacement character is emitted and the bytes that
        // the step reports are skipped, which keeps the loop moving.
        if (step.valid == 0) {
            out.push_back(U'\uFFFD');
            at += step.skip;
            continue;
        }
        const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[at + i]); };
        // The shift leaves just the lead byte's payload bits: 0x1f for two bytes, 0x0f for three,
        // 0x07 for four. For C3 A9 the lead gives 3, and the next line makes 3 << 6 | 0x29 = 0xE9,
        // "é".
        char32_t c = step.valid == 1 ? byte(0) : byte(0) & (0x7f >> step.valid);
        for (std::size_t i = 1; i < step.valid; ++i) c = c << 6 | (byte(i) & 0x3f);
        out.push_back(c);
        at += step.valid;
    }
    return out;
}

// Font units shown as pixels, as twips would be.
std::string glyph_pixels(std::int32_t units) { return fmt::format("{}", swf::Twips{units}.to_pixels()); }

}  // namespace

void show_glyph_info(pennon_core::FontWindow& window, const pennon_font::Font& font) {
    if (!ImGui::CollapsingHeader("Glyph Info")) return;
    string_input("##glyph_info", "Type characters to inspect...", window.glyph_info_input);
    const auto chars = typed_chars(window.glyph_info_input);
    // With nothing typed there is no table at all, not even its headings.
    if (chars.empty()) return;
    if (!ImGui::BeginTable("##glyph_info_grid", 4, ImGuiTableFlags_RowBg | ImGuiTableFlags_SizingFixedFit)) return;
    ImGui::TableNextRow();
    for (const char* heading : {"Char", "Has Glyph", "Advance", "Kerning to Next"}) {
        ImGui::TableNextColumn();
        label(heading);
    }
    for (std::size_t i = 0; i < chars.size(); ++i) {
        ImGui::TableNextRow();
        ImGui::TableNextColumn();
        std::string shown;
        pennon_wstr::push_utf8_char(shown, chars[i]);
        label(shown);
        // May find nothing. The row is still drawn, with "No" and a dash for the advance, so every
        // typed character keeps its place.
        const auto glyph = font.get_glyph_for_char(chars[i]);
        ImGui::TableNextColumn();
        label(glyph ? "Yes" : "No");
        ImGui::TableNextColumn();
        if (glyph) label(glyph_pixels(glyph->advance));
        else dimmed_label("-");
        ImGui::TableNextColumn();
        // Kerning belongs to a pair, so the last character has none. Typing "AV" gives the A row
        // the A–V offset and the V row a dash. The lookup is made even if a glyph is missing.
        if (i + 1 < chars.size()) label(glyph_pixels(font.get_kerning_offset(chars[i], chars[i + 1])));
        else dimmed_label("-");
    }
    ImGui::EndTable();
}

}  // namespace pennon_debug_ui
