#include "core/debug_ui/text_format_view.hpp"

#include <imgui.h>

#include "core/debug_ui/gui_text.hpp"
#include "core/debug_ui/text_format_rows.hpp"

namespace pennon_debug_ui {

void show_text_format(const pennon_text::TextFormat& format, bool hide_unset) {
    const auto rows = text_format_rows(format);
    // The table's id joins the enclosing scope's, so two grids in two places never share layout.
    if (!ImGui::BeginTable("##text_format", 2, ImGuiTableFlags_RowBg | ImGuiTableFlags_SizingFixedFit)) return;
    for (const auto& row : rows) {
        if (hide_unset && !row.value) continue;
        ImGui::TableNextRow();
        ImGui::TableNextColumn();
        label(row.label);
        ImGui::TableNextColumn();
        if (!row.value) dimmed_label("None");
        else if (row.value->empty()) dimmed_label("Empty");
        else label(*row.value);
    }
    ImGui::EndTable();
}

}  // namespace pennon_debug_ui
