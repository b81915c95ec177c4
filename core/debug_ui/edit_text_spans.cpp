// The "Span List": each span of the rich text with its range, its format
// behind a hover and its piece of the text as drawn (asterisks for a
// password field).
#include <algorithm>

#include <fmt/format.h>
#include <imgui.h>

#include "core/debug_ui/edit_text_views.hpp"
#include "core/debug_ui/gui_text.hpp"
#include "core/debug_ui/text_format_hover.hpp"
#include "wstr/utf8.hpp"

namespace pennon_debug_ui {

void show_edit_text_spans(const pennon_text::EditTextData& field) {
    if (!ImGui::CollapsingHeader("Span List")) return;
    if (!ImGui::BeginTable("##spans", 3, ImGuiTableFlags_RowBg | ImGuiTableFlags_SizingFixedFit)) return;
    ImGui::TableSetupColumn("Span");
    ImGui::TableSetupColumn("Text Format");
    ImGui::TableSetupColumn("Text");
    ImGui::TableHeadersRow();
    const auto& spans = field.spans();
    const pennon_wstr::WStr text = spans.text().as_wstr();
    // An empty displayed text means there is no substitute to draw, so the real text is used. The
    // span offsets are applied to either one unchanged.
    const pennon_wstr::WStr shown = spans.displayed_text().is_empty() ? text : spans.displayed_text().as_wstr();
    std::size_t position = 0;
    for (const auto& span : spans.spans()) {
        const std::size_t start = std::min<std::size_t>(position, text.len());
        // Both ends are clamped to the text. With 10 units of text, a span of length 5 starting at
        // 8 is listed as 8–10 (5): the bracket keeps the stored length, so a span that overruns
        // can be spotted.
        const std::size_t end = std::min<std::size_t>(position + span.span_length, text.len());
        position = end;
        // Stops before slicing past the end of a displayed text shorter than the real one. It is a
        // break, not a return, because EndTable must still run.
        if (end > shown.len()) break;
        ImGui::TableNextRow();
        ImGui::TableNextColumn();
        label(fmt::format("{}\u2013{} ({})", start, end, span.span_length));
        ImGui::TableNextColumn();
        // The start offset becomes part of the ids, which tells apart the otherwise identical
        // hover widgets of different rows.
        ImGui::PushID(static_cast<int>(start));
        show_text_format_hover(span.get_text_format());
        ImGui::PopID();
        ImGui::TableNextColumn();
        label(pennon_wstr::WStrToUtf8(shown.slice(static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(end)))
                  .to_utf8_lossy()
                  .into_string());
    }
    ImGui::EndTable();
}

}  // namespace pennon_debug_ui
