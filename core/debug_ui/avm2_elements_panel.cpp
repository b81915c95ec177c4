// The AVM2 object window's Elements panel: one row per index of the array,
// holes included. Only the rows in sight are laid out (the others keep
// their height), so a sparse array of any length costs a screenful a frame.
#include <algorithm>

#include <fmt/format.h>
#include <imgui.h>

#include "core/avm2/array_object.hpp"
#include "core/debug/avm2_value_widget.hpp"
#include "core/debug_ui/avm2_object_window.hpp"
#include "core/debug_ui/gui_text.hpp"

namespace pennon_debug_ui {

namespace {

// Every row as tall as its tallest cell can be (a string's framed field),
// so the rows the clipper skips take the height of those it draws: rows of
// the font's height scrolled short of the end and over the cap's note.
float element_row_height() { return std::max(18.0f, ImGui::GetFrameHeight() + 2.0f * ImGui::GetStyle().CellPadding.y); }

}  // namespace

std::string elements_cap_note(std::uint64_t listed, std::uint64_t length) {
    return fmt::format("Only indices 0 to {} of {} are listed: a scroll area holds no more rows.", listed - 1, length);
}

ElementsLayout show_avm2_elements(pennon_core::UpdateContext& ctx, pennon_core::avm2::Object array,
                                  Avm2Messages& messages) {
    ElementsLayout layout;
    const auto storage = pennon_core::avm2::array_data(array).array.borrow();
    const std::uint64_t length = storage->length();
    layout.listed = std::min(length, kMaxListedElements);
    if (!ImGui::BeginTable("##avm2_elements", 2, ImGuiTableFlags_RowBg | ImGuiTableFlags_Resizable)) return layout;
    // As wide as the greatest index listed: a fixed width cut the long ones.
    const std::string widest = fmt::format("{}", layout.listed > 0 ? layout.listed - 1 : 0);
    const float index_width = std::max(ImGui::CalcTextSize(widest.c_str()).x, ImGui::CalcTextSize("Index").x);
    ImGui::TableSetupColumn("Index", ImGuiTableColumnFlags_WidthFixed, index_width);
    ImGui::TableSetupColumn("Value", ImGuiTableColumnFlags_WidthStretch);
    ImGui::TableNextRow(ImGuiTableRowFlags_Headers, 20.0f);
    ImGui::TableNextColumn();
    label("Index");
    ImGui::TableNextColumn();
    label("Value");
    const float row_height = element_row_height();
    ImGuiListClipper clipper;
    clipper.Begin(static_cast<int>(layout.listed), row_height);
    while (clipper.Step()) {
        const auto start = static_cast<std::uint64_t>(clipper.DisplayStart);
        const auto end = static_cast<std::uint64_t>(clipper.DisplayEnd);
        layout.laid_out += end - start;
        layout.end = std::max(layout.end, end);
        for (std::uint64_t i = start; i < end; ++i) {
            ImGui::TableNextRow(ImGuiTableRowFlags_None, row_height);
            ImGui::TableNextColumn();
            label(fmt::format("{}", i));
            ImGui::TableNextColumn();
            ImGui::PushID(static_cast<int>(i));
            if (const auto value = storage->get(i)) pennon_core::ValueWidget::make(ctx, *value).show(messages);
            else dimmed_label("(Empty)");
            ImGui::PopID();
        }
    }
    ImGui::EndTable();
    if (layout.listed < length) dimmed_label(elements_cap_note(layout.listed, length));
    return layout;
}

}  // namespace pennon_debug_ui
