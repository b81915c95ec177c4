/*
 * Walks the open windows held in DebugUi group by group, fetching objects anew from their handles
 * and dropping the entries whose window was closed. The drawing functions share one message list,
 * which starts with the queued requests. It is applied only after the loops, because applying a
 * message may change the very maps they iterate over.
 */
#include "core/debug_ui/show_windows.hpp"

#include <imgui.h>

#include "core/debug/identity_text.hpp"
#include "core/debug_ui/apply_message.hpp"
#include "core/debug_ui/avm1_windows.hpp"
#include "core/debug_ui/avm2_class_window.hpp"
#include "core/debug_ui/avm2_handle.hpp"
#include "core/debug_ui/avm2_object_window.hpp"
#include "core/debug_ui/display_handle.hpp"
#include "core/debug_ui/domain_list_window.hpp"
#include "core/debug_ui/font_windows.hpp"
#include "core/debug_ui/gui_text.hpp"
#include "core/debug_ui/movie_list_window.hpp"
#include "core/debug_ui/movie_window.hpp"
#include "core/debug_ui/panels.hpp"
#include "core/debug_ui/picker_window.hpp"
#include "core/debug_ui/summary_name.hpp"

namespace pennon_debug_ui {

std::string display_window_name(const pennon_display::DisplayObject& object) {
    // ImGui takes the window's ID from the "###" part, so a renamed object keeps its window's
    // place and size, and two objects of the same name stay apart.
    return window_name(summary_name(object), pennon_core::identity_text(object.gc().header()->payload()));
}

void show_debug_windows(ImGuiContext* gui, pennon_core::UpdateContext& ctx, pennon_core::DebugUi& ui,
                        double movie_offset) {
    // ImGui calls act on the current context, so this comes before any of them.
    ImGui::SetCurrentContext(gui);
    Messages messages;
    // The swap empties the queue, so a request queued while this frame is drawn waits for the next
    // one.
    messages.swap(ui.queued_messages);
    for (auto it = ui.display_objects.begin(); it != ui.display_objects.end();) {
        const auto object = fetch_display_object(ctx, it->first);
        auto& window = it->second;
        // Starts empty each frame, so a hover from the last frame does not linger.
        window.hovered_object.reset();
        bool keep_open = true;
        if (ImGui::Begin(display_window_name(object).c_str(), &keep_open, ImGuiWindowFlags_HorizontalScrollbar))
            show_display_object_window(window, object, ctx, messages);
        // ImGui wants End after every Begin, even one that returned false for a collapsed window.
        ImGui::End();
        if (keep_open) ++it;
        else it = ui.display_objects.erase(it);
    }
    show_avm1_windows(ctx, ui, messages);
    // AVM2 objects: each window its own activation, the machine set up first.
    if (!ui.avm2_objects.empty()) {
        // Without a machine these windows are neither drawn nor erased and stay open for a later
        // frame.
        if (auto* machine = debug_machine(ctx)) {
            for (auto it = ui.avm2_objects.begin(); it != ui.avm2_objects.end();) {
                const auto object = fetch_avm2_object(ctx, it->first);
                Avm2DebugActivation activation(*machine, ctx);
                if (show_avm2_object_window(it->second, activation, object, messages)) ++it;
                else it = ui.avm2_objects.erase(it);
            }
        }
    }
    show_class_windows(ctx, ui, messages);
    for (auto it = ui.movies.begin(); it != ui.movies.end();) {
        const auto movie = fetch_movie(ctx, it->first);
        bool keep_open = true;
        const std::string identity = movie_identity_text(movie);
        if (ImGui::Begin(window_name("SWF " + identity, identity).c_str(), &keep_open,
                         ImGuiWindowFlags_HorizontalScrollbar))
            show_movie_window(it->second, ctx, movie, messages);
        ImGui::End();
        if (keep_open) ++it;
        else it = ui.movies.erase(it);
    }
    show_font_windows(ctx, ui, messages);
    if (auto& list = ui.movie_list) {
        if (!show_movie_list(*list, ctx, messages)) list.reset();
    }
    show_domain_list(ctx, ui, messages);
    if (auto& picker = ui.display_object_search) {
        // Runs outside Begin's condition, so picking goes on while the picker window is collapsed.
        picking_step(*picker, ctx, movie_offset);
        bool keep_open = true;
        if (ImGui::Begin("Display Object Picker", &keep_open, ImGuiWindowFlags_HorizontalScrollbar))
            show_picker(*picker, ctx, messages);
        ImGui::End();
        if (!keep_open) picker.reset();
    }
    for (auto& message : messages) apply_message(ctx, ui, std::move(message));
}

}  // namespace pennon_debug_ui
