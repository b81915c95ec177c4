// The font window's identity grid and its "Font Metrics" section.
#include <fmt/format.h>
#include <imgui.h>

#include "core/debug_ui/font_window_parts.hpp"
#include "core/debug_ui/gui_text.hpp"

namespace pennon_debug_ui {

namespace {

using pennon_font::FontType;
using pennon_font::GlyphSource;

// Returning from each case leaves the empty string for values outside the enumeration, which shows
// as a blank cell.
const char* font_type_label(FontType type) {
    switch (type) {
        case FontType::Embedded: return "Embedded";
        case FontType::EmbeddedCFF: return "EmbeddedCFF";
        case FontType::Device: return "Device";
    }
    return "";
}

const char* font_yes_no(bool b) { return b ? "Yes" : "No"; }

}  // namespace

// Call it between BeginTable and EndTable of a two-column table, as it moves the table's cursor
// itself. Both cells go through label, so a font name with "%" or "##" in it appears as written.
void font_grid_row(std::string_view name, std::string_view value) {
    ImGui::TableNextRow();
    ImGui::TableNextColumn();
    label(name);
    ImGui::TableNextColumn();
    label(value);
}

void show_font_info(const pennon_font::Font& font) {
    // Returning here without EndTable is right: ImGui pairs EndTable only with a BeginTable that
    // returned true.
    if (!ImGui::BeginTable("##font_info", 2, ImGuiTableFlags_RowBg | ImGuiTableFlags_SizingFixedFit)) return;
    font_grid_row("Name", font.descriptor.name);
    font_grid_row("Font Type", font_type_label(font.type));
    font_grid_row("Bold", font_yes_no(font.descriptor.is_bold));
    font_grid_row("Italic", font_yes_no(font.descriptor.is_italic));
    font_grid_row("Has Layout", font_yes_no(font.has_layout));
    // Worked out from the glyph source rather than from a flag, so it agrees with the "Glyph
    // Source" section, which reports no glyphs for the same Empty value.
    font_grid_row("Has Glyphs", font_yes_no(font.glyph_source() != GlyphSource::Empty));
    font_grid_row("Has Kerning Info", font_yes_no(font.has_kerning_info()));
    ImGui::EndTable();
}

// With the header closed the metrics are not even asked for. With it open, a font without glyphs
// shows the values of a default FontMetrics.
void show_font_metrics(const pennon_font::Font& font) {
    if (!ImGui::CollapsingHeader("Font Metrics")) return;
    // A font without glyphs has no metrics of its own.
    const pennon_font::FontMetrics metrics =
        font.glyph_source() == GlyphSource::Empty ? pennon_font::FontMetrics{} : font.metrics();
    if (!ImGui::BeginTable("##font_metrics", 2, ImGuiTableFlags_RowBg | ImGuiTableFlags_SizingFixedFit)) return;
    // Two decimals are forced for the scale, so 1024 reads "1024.00"; the other rows use the
    // default format of their type.
    font_grid_row("Scale", fmt::format("{:.2f}", metrics.scale));
    font_grid_row("Ascent", fmt::format("{}", metrics.ascent));
    font_grid_row("Descent", fmt::format("{}", metrics.descent));
    font_grid_row("Leading", fmt::format("{}", metrics.leading));
    ImGui::EndTable();
}

}  // namespace pennon_debug_ui
