// The "Position" tab: who the object is, where it sits in the movie, its
// depths and bounds, then its world and local matrices.
#include <string>

#include <fmt/format.h>
#include <imgui.h>

#include "core/avm1/script_values.hpp"
#include "core/debug/identity_text.hpp"
#include "core/debug_ui/avm1_object_button.hpp"
#include "core/debug_ui/avm2_object_button.hpp"
#include "core/debug_ui/character_text.hpp"
#include "core/debug_ui/gui_text.hpp"
#include "core/debug_ui/number_text.hpp"
#include "core/debug_ui/object_button.hpp"
#include "core/debug_ui/panels.hpp"
#include "core/debug_ui/summary_name.hpp"
#include "core/display/ops.hpp"
#include "wstr/utf8.hpp"

namespace pennon_debug_ui {

namespace {

// A text field over a copy: what is typed is dropped, the text is rebuilt next frame.
void position_text_field(const char* id, std::string text) {
    ImGui::PushID(id);
    ImGui::InputText("##field", text.data(), text.size() + 1, ImGuiInputTextFlags_ReadOnly);
    ImGui::PopID();
}

void position_row(const char* name) {
    ImGui::TableNextRow();
    ImGui::TableNextColumn();
    label(name);
    ImGui::TableNextColumn();
}

}  // namespace

void show_position(pennon_core::DisplayObjectWindow& window, const pennon_display::DisplayObject& object,
                   pennon_core::UpdateContext& ctx, Messages& messages) {
    const auto& base = object.base();
    if (ImGui::BeginTable("##position", 2, ImGuiTableFlags_SizingFixedFit)) {
        position_row("Name");
        position_text_field("name", instance_name_text(object));
        // The script objects' windows come with their own windows; the address names them here.
        if (base.avm1_object) {
            position_row("AVM1 Object");
            open_avm1_object_button(ctx, messages, pennon_core::avm1::object_of(base.avm1_object),
                                    pennon_core::identity_text(base.avm1_object.header()->payload()));
        }
        if (base.avm2_object) {
            position_row("AVM2 Object");
            open_avm2_object_button(ctx, messages, base.avm2_object);
        }
        position_row("Character");
        label(character_text(ctx, object));
        position_row("Movie");
        label(fmt::format("SWF {}", pennon_core::identity_text(&*base.movie)));
        position_row("AVM1 Path");
        position_text_field(
            "path", pennon_wstr::WStrToUtf8(pennon_display::path(object).as_wstr()).to_utf8_lossy().into_string());
        position_row("Depth");
        label(fmt::format("{}", base.depth));
        position_row("Clip Depth");
        label(fmt::format("{}", base.clip_depth));
        position_row("Self Bounds");
        std::optional<pennon_core::TwipsRect> ignored;
        bounds_label(pennon_display::self_bounds(object, pennon_display::BoundsMode::Content), ignored);
        position_row("Scroll Rect");
        const auto* rare = base.rare_or_null();
        if (rare && rare->scroll_rect) bounds_label(*rare->scroll_rect, ignored);
        else label("None");
        ImGui::EndTable();
    }
    show_matrix_properties(window, "World Matrix", object, pennon_display::local_to_global_matrix(object), true);
    show_matrix_properties(window, "Local Matrix", object, base.matrix, false);
}

void show_matrix_properties(pennon_core::DisplayObjectWindow& window, const char* title,
                            const pennon_display::DisplayObject& object, const pennon_render::Matrix& matrix,
                            bool world) {
    if (!ImGui::CollapsingHeader(title)) return;
    if (!ImGui::BeginTable(title, 2, ImGuiTableFlags_SizingFixedFit)) return;
    position_row("Bounds");
    std::optional<pennon_core::TwipsRect> local_hover;
    bounds_label(pennon_display::bounds_with_transform(object, matrix, pennon_display::BoundsMode::Content),
                 world ? window.hovered_bounds : local_hover);
    position_row("Position");
    label(fmt::format("{}, {}", pixels_text(matrix.tx), pixels_text(matrix.ty)));
    position_row("Rotation");
    label(fmt::format("{}, {}", shortest_float_text(matrix.b), shortest_float_text(matrix.c)));
    position_row("Scale");
    label(fmt::format("{}, {}", shortest_float_text(matrix.a), shortest_float_text(matrix.d)));
    ImGui::EndTable();
}

}  // namespace pennon_debug_ui
