#include "core/debug_ui/object_button.hpp"

#include "core/debug_ui/display_handle.hpp"
#include "core/debug_ui/gui_text.hpp"
#include "core/debug_ui/number_text.hpp"
#include "core/debug_ui/summary_name.hpp"

namespace pennon_debug_ui {

void open_display_object_button(pennon_core::UpdateContext& ctx, std::vector<pennon_core::Message>& messages,
                                const pennon_display::DisplayObject& object,
                                std::optional<pennon_core::DisplayObjectHandle>& hovered) {
    // A row out of sight keeps its height and skips its text: long trees stay cheap.
    const float height = ImGui::GetFrameHeight();
    if (!ImGui::IsRectVisible(ImVec2(1.0f, height))) {
        ImGui::Dummy(ImVec2(1.0f, height));
        return;
    }
    const bool clicked = text_button(summary_name(object), object.erase().header());
    if (ImGui::IsItemHovered()) hovered = make_display_handle(ctx, object);
    if (clicked)
        messages.emplace_back(pennon_core::debug_message::OpenDisplayObjectWindow{make_display_handle(ctx, object)});
}

void bounds_label(const pennon_core::TwipsRect& rect, std::optional<pennon_core::TwipsRect>& hovered) {
    if (rect_is_invalid(rect)) {
        dimmed_label("Invalid");
        return;
    }
    label(rect_text(rect));
    if (ImGui::IsItemHovered()) hovered = rect;
    else hovered.reset();
}

}  // namespace pennon_debug_ui
