// The "Preview" tab's settings and the size a snapshot would have.
#include <array>

#include <fmt/format.h>
#include <imgui.h>

#include "core/debug_ui/gui_image.hpp"
#include "core/debug_ui/gui_text.hpp"
#include "core/debug_ui/panels.hpp"
#include "core/debug_ui/preview_render.hpp"
#include "core/debug_ui/preview_size.hpp"

namespace pennon_debug_ui {

namespace {
constexpr std::array<const char*, 8> kQualityNames = {"low", "medium",    "high",  "best",
                                                      "8x8", "8x8linear", "16x16", "16x16linear"};

void preview_row(const char* name) {
    ImGui::TableNextRow();
    ImGui::TableNextColumn();
    label(name);
    ImGui::TableNextColumn();
    // A column fitted to its content gives a control of its own width none.
    ImGui::SetNextItemWidth(ImGui::GetFontSize() * 10);
}
}  // namespace

void show_preview(pennon_core::DisplayObjectWindow& window, const pennon_display::DisplayObject& object,
                  pennon_core::UpdateContext& ctx, Messages& messages) {
    if (ImGui::BeginTable("##preview", 2, ImGuiTableFlags_SizingFixedFit)) {
        preview_row("Scale");
        ImGui::DragFloat("##scale", &window.preview_scale, 0.01f, 0.01f, 8.0f, "%.2fx", ImGuiSliderFlags_AlwaysClamp);
        preview_row("Quality");
        const char* shown =
            window.preview_quality ? kQualityNames[static_cast<std::size_t>(*window.preview_quality)] : "Stage Quality";
        if (ImGui::BeginCombo("##quality", shown)) {
            if (ImGui::Selectable("Stage", !window.preview_quality)) window.preview_quality.reset();
            for (std::size_t i = 0; i < kQualityNames.size(); ++i) {
                const auto q = static_cast<pennon_render::StageQuality>(i);
                if (ImGui::Selectable(kQualityNames[i], window.preview_quality == q)) window.preview_quality = q;
            }
            ImGui::EndCombo();
        }
        preview_row("Max Size");
        const std::uint32_t lo = 1, hi = 16384;
        ImGui::DragScalar("##max_size", ImGuiDataType_U32, &window.preview_max_size, 16.0f, &lo, &hi, "%upx",
                          ImGuiSliderFlags_AlwaysClamp);
        ImGui::EndTable();
    }
    if (const auto size = size_and_scale_for(object, window.preview_scale, window.preview_max_size))
        label(fmt::format("Resulting size: {} x {} px", size->width, size->height));
    else dimmed_label("Resulting size: (object has no bounds)");
    if (ImGui::Button("Render")) render_preview(window, object, ctx);
    bool clear = false;
    if (window.rendered_preview) {
        ImGui::SameLine();
        if (ImGui::Button("Save as PNG...")) save_preview_as_png(*window.rendered_preview, object, messages);
        ImGui::SameLine();
        clear = ImGui::Button("Clear");
    }
    // The texture goes with the snapshot: a frame that does not draw it drops it.
    if (clear) window.rendered_preview.reset();
    if (const auto& shot = window.rendered_preview)
        show_gui_image(preview_texture_name(object),
                       GuiImage{shot->width, shot->height, {shot->pixels.data(), shot->pixels.size()}}, shot->version);
    else dimmed_label("(not rendered - click \"Render\" to capture a snapshot)");
}

}  // namespace pennon_debug_ui
