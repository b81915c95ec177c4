#include "core/debug_ui/picker_window.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include <imgui.h>

#include "core/debug_ui/display_handle.hpp"
#include "core/debug_ui/gui_text.hpp"
#include "core/debug_ui/highlights.hpp"
#include "core/debug_ui/object_button.hpp"
#include "core/display/child_container.hpp"
#include "core/display/interactive.hpp"
#include "core/display/kinds.hpp"
#include "core/display/ops.hpp"
#include "core/player/gc_root.hpp"
#include "swf/value_types.hpp"

namespace pennon_debug_ui {

namespace {

using pennon_display::DisplayObject;

std::int32_t picker_twips(double pixels) { return swf::Twips::from_pixels(pixels).get(); }

std::uint8_t picker_byte(float c) { return static_cast<std::uint8_t>(std::clamp(c * 255.0f, 0.0f, 255.0f)); }

bool mouse_enabled(const DisplayObject& object) {
    const auto interactive = pennon_display::InteractiveObject::from(object);
    return interactive && interactive->base().has_interactive(pennon_display::interactive_flag::MOUSE_ENABLED);
}

void picker_children(pennon_core::DisplayObjectSearchWindow& picker, pennon_core::UpdateContext& ctx,
                     pennon_display::Point point, const DisplayObject& object,
                     std::vector<pennon_core::DisplayObjectTree>& out) {
    const auto* children = pennon_display::container_of(object);
    if (!children) return;
    const auto list = children->render_list();
    for (const auto& child : *list) create_result_tree(picker, ctx, point, child, out);
}

void show_object_tree(pennon_core::DisplayObjectSearchWindow& picker, pennon_core::UpdateContext& ctx,
                      const pennon_core::DisplayObjectTree& node, std::vector<pennon_core::Message>& messages);

void show_item(pennon_core::DisplayObjectSearchWindow& picker, pennon_core::UpdateContext& ctx,
               const pennon_core::DisplayObjectTree& node, std::vector<pennon_core::Message>& messages) {
    const auto object = fetch_display_object(ctx, node.object);
    const float side = ImGui::GetFrameHeight();
    ImGui::ColorButton("##color", ImVec4(node.color[0], node.color[1], node.color[2], 1.0f),
                       ImGuiColorEditFlags_NoTooltip | ImGuiColorEditFlags_NoAlpha, ImVec2(side, side));
    ImGui::SameLine();
    open_display_object_button(ctx, messages, object, picker.hovered_object);
    if (!object.base().has(pennon_display::flag::VISIBLE)) {
        ImGui::SameLine();
        dimmed_label("(Hidden)");
    }
}

void show_object_tree(pennon_core::DisplayObjectSearchWindow& picker, pennon_core::UpdateContext& ctx,
                      const pennon_core::DisplayObjectTree& node, std::vector<pennon_core::Message>& messages) {
    const void* address = node.object.identity();
    ImGui::PushID(address);
    if (!node.children.empty()) {
        const bool open =
            ImGui::TreeNodeEx("##node", ImGuiTreeNodeFlags_DefaultOpen | ImGuiTreeNodeFlags_AllowItemOverlap);
        ImGui::SameLine();
        show_item(picker, ctx, node, messages);
        if (open) {
            for (const auto& child : node.children) show_object_tree(picker, ctx, child, messages);
            ImGui::TreePop();
        }
    } else {
        ImGui::Indent();
        show_item(picker, ctx, node, messages);
        ImGui::Unindent();
    }
    ImGui::PopID();
}

}  // namespace

pennon_display::Point stage_point_of(const pennon_render::Matrix& view, float x, float y, float pixels_per_point,
                                     double movie_offset) {
    const pennon_display::Point window{
        swf::Twips{picker_twips(static_cast<double>(x) * pixels_per_point)},
        swf::Twips{picker_twips(static_cast<double>(y) * pixels_per_point - movie_offset)}};
    const auto inverse = pennon_display::invert(view);
    if (!inverse) return pennon_display::Point{swf::Twips{0}, swf::Twips{0}};
    return *inverse * window;
}

void create_result_tree(pennon_core::DisplayObjectSearchWindow& picker, pennon_core::UpdateContext& ctx,
                        pennon_display::Point point, const DisplayObject& object,
                        std::vector<pennon_core::DisplayObjectTree>& out) {
    if (!picker.include_hidden && !object.base().has(pennon_display::flag::VISIBLE)) return;
    bool may_be_found = true;
    if (picker.only_mouse_enabled) {
        if (!object.is_interactive()) return;
        may_be_found = mouse_enabled(object);
    }
    if (may_be_found && pennon_display::rect_contains(debug_rect_bounds(object), point)) {
        auto handle = make_display_handle(ctx, object);
        const auto color =
            pennon_core::kHighlightPalette[picker.result_colors.size() % pennon_core::kHighlightPalette.size()];
        picker.result_colors[handle] =
            swf::Color{picker_byte(color[0]), picker_byte(color[1]), picker_byte(color[2]), 255};
        pennon_core::DisplayObjectTree node{std::move(handle), color, {}};
        picker_children(picker, ctx, point, object, node.children);
        out.push_back(std::move(node));
        return;
    }
    picker_children(picker, ctx, point, object, out);
}

void picking_step(pennon_core::DisplayObjectSearchWindow& picker, pennon_core::UpdateContext& ctx,
                  double movie_offset) {
    picker.hovered_object.reset();
    if (!picker.picking) return;
    picker.results.clear();
    picker.result_colors.clear();
    const ImGuiIO& io = ImGui::GetIO();
    const auto stage = pennon_display::stage_of(ctx);
    if (stage && ImGui::IsMousePosValid()) {
        const auto point = stage_point_of(ctx.root.stage_settings.view_matrix, io.MousePos.x, io.MousePos.y,
                                          io.DisplayFramebufferScale.x, movie_offset);
        std::vector<pennon_core::DisplayObjectTree> found;
        picker_children(picker, ctx, point, *stage, found);
        picker.results = std::move(found);
    }
    for (int button = 0; button < ImGuiMouseButton_COUNT; ++button)
        if (ImGui::IsMouseReleased(button)) picker.picking = false;
}

void show_picker(pennon_core::DisplayObjectSearchWindow& picker, pennon_core::UpdateContext& ctx,
                 std::vector<pennon_core::Message>& messages) {
    ImGui::Checkbox("Include Hidden", &picker.include_hidden);
    ImGui::SameLine();
    ImGui::Checkbox("Only Mouse Enabled Objects", &picker.only_mouse_enabled);
    if (picker.picking) label("Click somewhere to finish searching");
    else if (ImGui::Button("Start Searching")) picker.picking = true;
    if (picker.results.empty()) return;
    ImGui::Separator();
    label("Results");
    for (const auto& node : picker.results) show_object_tree(picker, ctx, node, messages);
}

}  // namespace pennon_debug_ui
