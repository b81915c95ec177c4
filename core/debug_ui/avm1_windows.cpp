/*
 * Walks the map of open AVM1 object windows once per frame, drawing each and erasing those the
 * user closed. An entry's handle gives both the object, fetched anew each time, and the window's
 * name, while the entry's value keeps the window's own state between frames.
 */
#include "core/debug_ui/avm1_windows.hpp"

#include <imgui.h>

#include "core/avm1/activation.hpp"
#include "core/avm1/player_side.hpp"
#include "core/debug/identity_text.hpp"
#include "core/debug_ui/avm1_handle.hpp"
#include "core/debug_ui/avm1_object_name.hpp"
#include "core/debug_ui/avm1_object_window.hpp"
#include "core/debug_ui/gui_text.hpp"
#include "core/display/ops.hpp"
#include "core/player/update_context.hpp"

namespace pennon_debug_ui {

std::string avm1_window_name(pennon_core::UpdateContext& ctx, const pennon_core::AVM1ObjectHandle& handle) {
    return window_name(avm1::object_name(fetch_avm1_object(ctx, handle)),
                       pennon_core::identity_text(handle.identity()));
}

void show_avm1_windows(pennon_core::UpdateContext& ctx, pennon_core::DebugUi& ui,
                       std::vector<pennon_core::Message>& messages) {
    // An AVM1 object is only made by the AVM1 side, so a player with objects has it.
    auto* side = dynamic_cast<pennon_core::avm1::PlayerAvm1Side*>(&ctx.avm1);
    const auto stage = pennon_display::stage_of(ctx);
    for (auto it = ui.avm1_objects.begin(); it != ui.avm1_objects.end();) {
        auto& window = it->second;
        // Cleared before the body runs, so last frame's hover is not kept when the window is
        // collapsed.
        window.hovered_display_object.reset();
        const auto object = fetch_avm1_object(ctx, it->first);
        bool keep_open = true;
        if (ImGui::Begin(avm1_window_name(ctx, it->first).c_str(), &keep_open, ImGuiWindowFlags_HorizontalScrollbar) &&
            side && stage) {
            side->with_outside_activation(ctx, "Debug", stage->erase(), [&](pennon_core::avm1::Activation& a) {
                show_avm1_object_window(window, object, a, ctx, messages);
            });
        }
        // Dear ImGui wants End after every Begin, even one that returned false.
        ImGui::End();
        // erase returns the next entry, so the loop header does not step.
        if (keep_open) ++it;
        else it = ui.avm1_objects.erase(it);
    }
}

}  // namespace pennon_debug_ui
