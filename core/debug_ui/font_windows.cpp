/*
 * Draws a window for each entry of ui.fonts, which maps a font handle to its window state. That
 * map alone decides which windows exist: opening adds or resets an entry, closing erases it.
 */
#include "core/debug_ui/font_windows.hpp"

#include <imgui.h>

#include "core/debug_ui/font_handle.hpp"
#include "core/debug_ui/font_window.hpp"

namespace pennon_debug_ui {

void show_font_windows(pennon_core::UpdateContext& ctx, pennon_core::DebugUi& ui,
                       std::vector<pennon_core::Message>& messages) {
    for (auto it = ui.fonts.begin(); it != ui.fonts.end();) {
        const auto font = fetch_font(ctx, it->first);
        bool keep_open = true;
        if (ImGui::Begin(font_window_name(font.get()).c_str(), &keep_open, ImGuiWindowFlags_HorizontalScrollbar))
            show_font_window(it->second, *font, ctx, messages);
        // ImGui needs End after every Begin, even when Begin returned false for a collapsed
        // window.
        ImGui::End();
        // The loop steps by hand because erasing invalidates the iterator; erase hands back the
        // next entry.
        if (keep_open) ++it;
        else it = ui.fonts.erase(it);
    }
}

void open_font_window(pennon_core::DebugUi& ui, pennon_core::FontHandle handle) {
    auto it = ui.fonts.find(handle);
    // The handle is moved into the map only when no equal key was found.
    if (it != ui.fonts.end()) it->second = pennon_core::FontWindow{};
    else ui.fonts.emplace(std::move(handle), pennon_core::FontWindow{});
}

}  // namespace pennon_debug_ui
