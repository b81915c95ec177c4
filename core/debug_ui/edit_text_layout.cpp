// The text field tab's "Layout" section: how the text was laid out, read
// from the field's current layout every frame; only open sections compute
// their rows.
#include <fmt/format.h>
#include <imgui.h>

#include "core/debug_ui/edit_text_views.hpp"
#include "core/debug_ui/font_button.hpp"
#include "core/debug_ui/gui_text.hpp"
#include "core/debug_ui/layout_rows.hpp"
#include "core/debug_ui/object_button.hpp"
#include "core/debug_ui/text_format_hover.hpp"
#include "swf/value_types.hpp"
#include "wstr/utf8.hpp"

namespace pennon_debug_ui {

namespace {

using pennon_text::LayoutBox;
using pennon_text::LayoutLine;

// Both horizontal edges come before the vertical ones; swapping the middle two would still compile
// and give a wrong rectangle.
pennon_core::TwipsRect layout_rect_twips(const pennon_text::LayoutRect& r) {
    return {swf::Twips{r.x_min}, swf::Twips{r.x_max}, swf::Twips{r.y_min}, swf::Twips{r.y_max}};
}

// Starts a row and stops in its second column, ready for the caller to draw the value there.
void layout_row(const char* name) {
    ImGui::TableNextRow();
    ImGui::TableNextColumn();
    label(name);
    ImGui::TableNextColumn();
}

// Rectangles here outline nothing: the hover goes nowhere.
void layout_bounds_row(const pennon_text::LayoutRect& r) {
    layout_row("Bounds");
    std::optional<pennon_core::TwipsRect> unread;
    bounds_label(layout_rect_twips(r), unread);
}

void layout_range_row(std::size_t start, std::size_t end) {
    layout_row("Range");
    label(fmt::format("{}\u2013{}", start, end));
}

// A twip is a twentieth of a pixel, so 250 twips give "12.50".
std::string layout_pixels(std::int32_t twips) { return fmt::format("{:.2f}", swf::Twips{twips}.to_pixels()); }

// A font of the library is its window's button; an empty font the layout
// made for itself has no window to open and is named as text.
void layout_font_cell(pennon_core::UpdateContext& ctx, std::vector<pennon_core::Message>& messages,
                      const pennon_text::FontSet& fonts, const pennon_font::Font& font) {
    // Must be tested before from_ptr below, which treats the address as a garbage-collected font;
    // a font owned by the set is not one.
    if (fonts.owns(&font)) {
        label(font_button_text(font.descriptor));
        return;
    }
    show_font(ctx, messages, pennon_gc::Gc<pennon_font::Font>::from_ptr(&font));
}

// Fills one row of five cells, in the order of the headers that show_edit_text_layout_characters
// sets up.
void character_row(const LayoutCharacter& c, pennon_core::UpdateContext& ctx,
                   std::vector<pennon_core::Message>& messages) {
    ImGui::TableNextRow();
    ImGui::TableNextColumn();
    label(fmt::format("{}", c.index));
    ImGui::TableNextColumn();
    label(fmt::format("0x{:x}", c.code));
    ImGui::TableNextColumn();
    std::string character;
    pennon_wstr::push_utf8_char(character, c.character);
    label(character);
    ImGui::TableNextColumn();
    // Rows of one font keep their buttons apart by the character's index.
    ImGui::PushID(static_cast<int>(c.index));
    // `fonts` is dereferenced whenever `font` is set, so a row with a font must also carry its
    // set. `format` below is dereferenced untested, so every row needs one.
    if (c.font) layout_font_cell(ctx, messages, *c.fonts, *c.font);
    else dimmed_label("None");
    ImGui::TableNextColumn();
    show_text_format_hover(*c.format);
    ImGui::PopID();
}

}  // namespace

// Draws the layout's overall size, then a collapsible header for each line. Details nest from
// here: a line's section holds its characters and its boxes, and a box's section holds its fonts.
void show_edit_text_layout(const pennon_text::EditTextData& field, pennon_core::UpdateContext& ctx,
                           std::vector<pennon_core::Message>& messages) {
    const auto& layout = field.layout();
    // Held in a local because the views passed down point into it; it has to live until the last
    // line is drawn.
    const pennon_wstr::WString text = field.text();
    if (ImGui::BeginTable("##layout", 2, ImGuiTableFlags_RowBg | ImGuiTableFlags_SizingFixedFit)) {
        layout_bounds_row(layout.bounds);
        layout_row("Text Size");
        label(fmt::format("{}, {}", layout_pixels(layout.text_width), layout_pixels(layout.text_height)));
        ImGui::EndTable();
    }
    for (const auto& line : layout.lines) {
        // Kept open by the line's number, whatever its text.
        ImGui::PushID(static_cast<int>(line.index));
        const std::string title = layout_line_title(line, text.as_wstr()) + "###line";
        if (ImGui::CollapsingHeader(title.c_str())) show_edit_text_layout_line(line, text.as_wstr(), ctx, messages);
        ImGui::PopID();
    }
}

// The Indent at the top needs the Unindent at the end, so an early return in between would shift
// everything drawn afterwards.
void show_edit_text_layout_line(const LayoutLine& line, pennon_wstr::WStr text, pennon_core::UpdateContext& ctx,
                                std::vector<pennon_core::Message>& messages) {
    ImGui::Indent();
    if (ImGui::BeginTable("##line", 2, ImGuiTableFlags_RowBg | ImGuiTableFlags_SizingFixedFit)) {
        layout_bounds_row(line.bounds);
        layout_range_row(line.start, line.end);
        layout_row("Ascent");
        label(layout_pixels(line.ascent));
        layout_row("Descent");
        label(layout_pixels(line.descent));
        layout_row("Leading");
        label(layout_pixels(line.leading));
        ImGui::EndTable();
    }
    // The same label serves every line; the line's number pushed by show_edit_text_layout keeps
    // the ids apart.
    if (ImGui::CollapsingHeader("Characters")) show_edit_text_layout_characters(line, text, ctx, messages);
    for (std::size_t i = 0; i < line.boxes.size(); ++i) {
        const auto& box = line.boxes[i];
        ImGui::PushID(static_cast<int>(i));
        // The ### leaves the title out of the id, so a box is known by its place `i` and stays
        // open when its text changes.
        const std::string title = layout_box_title(box, i, text) + "###box";
        if (ImGui::CollapsingHeader(title.c_str())) show_edit_text_layout_box(box, text, ctx, messages);
        ImGui::PopID();
    }
    ImGui::Unindent();
}

void show_edit_text_layout_box(const LayoutBox& box, pennon_wstr::WStr text, pennon_core::UpdateContext& ctx,
                               std::vector<pennon_core::Message>& messages) {
    // EndTable may follow only a BeginTable that returned true, so a clipped table leaves here.
    if (!ImGui::BeginTable("##box", 2, ImGuiTableFlags_RowBg | ImGuiTableFlags_SizingFixedFit)) return;
    layout_bounds_row(box.bounds);
    layout_range_row(box.start(), box.end());
    // Boxes not drawn as text end after the range row. The font set and its main font are
    // dereferenced untested below, so a true result must mean that both exist.
    if (drawable_as_text(box, text)) {
        const auto& fonts = *layout_fonts(box);
        layout_row("Main Font");
        layout_font_cell(ctx, messages, fonts, *fonts.main());
        for (std::size_t i = 0; i < fonts.fallbacks().size(); ++i) {
            layout_row(fmt::format("Fallback Font {}", i).c_str());
            // Keeps the font buttons apart when the same font appears more than once.
            ImGui::PushID(static_cast<int>(i));
            // An empty slot still gets its numbered row with a blank cell, so the numbers match
            // the places in the fallback list.
            if (const auto* font = fonts.fallbacks()[i]) layout_font_cell(ctx, messages, fonts, *font);
            ImGui::PopID();
        }
        if (fonts.fallbacks().empty()) {
            layout_row("Fallback Fonts");
            dimmed_label("None");
        }
    }
    ImGui::EndTable();
}

// The rows are built anew by layout_characters on each call, which the caller makes only while the
// "Characters" section is open.
void show_edit_text_layout_characters(const LayoutLine& line, pennon_wstr::WStr text, pennon_core::UpdateContext& ctx,
                                      std::vector<pennon_core::Message>& messages) {
    if (!ImGui::BeginTable("##characters", 5, ImGuiTableFlags_RowBg | ImGuiTableFlags_SizingFixedFit)) return;
    // The five names must match the column count given to BeginTable, and must be set up before
    // TableHeadersRow, which draws them.
    for (const char* header : {"Index", "Code", "Char", "Font", "Text Format"}) ImGui::TableSetupColumn(header);
    ImGui::TableHeadersRow();
    for (const auto& c : layout_characters(line, text)) character_row(c, ctx, messages);
    ImGui::EndTable();
}

}  // namespace pennon_debug_ui
