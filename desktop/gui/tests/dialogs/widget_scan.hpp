#pragma once
// Test support: finding a dialog's widgets as a pointer would, by hovering
// the points of a window one frame each and noting which item the toolkit
// says is hovered, then clicking them where they were found.
#include "desktop/gui/tests/gui_frames.hpp"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace pennon_gui::testing {

struct FoundItem {
    ImGuiID id = 0;
    ImVec2 min, max;  // the hovering points' box
    ImVec2 centre() const { return ImVec2((min.x + max.x) / 2, (min.y + max.y) / 2); }
};

struct ScreenRect {
    ImVec2 min, max;
};

// A window drawn in the last frame, by its name ("###id" for a dialog).
inline std::optional<ScreenRect> window_rect(const char* name) {
    ImGuiWindow* w = ImGui::FindWindowByName(name);
    if (w == nullptr || !w->WasActive) return std::nullopt;
    return ScreenRect{w->Pos, ImVec2(w->Pos.x + w->Size.x, w->Pos.y + w->Size.y)};
}

struct WidgetScan {
    GuiFrames& frames;
    std::function<void()> draw;

    void frame() { frames.frame({}, draw); }
    void move(ImVec2 at) {
        frames.glue->on_event(mouse(SDL_MOUSEMOTION, static_cast<int>(at.x), static_cast<int>(at.y)));
        frame();
    }
    void click(ImVec2 at) {
        const int x = static_cast<int>(at.x), y = static_cast<int>(at.y);
        frames.glue->on_event(mouse(SDL_MOUSEMOTION, x, y));
        frame();
        frames.glue->on_event(mouse(SDL_MOUSEBUTTONDOWN, x, y));
        frame();
        frames.glue->on_event(mouse(SDL_MOUSEBUTTONUP, x, y));
        frame();
    }
    // The items hovered within `area`, top to bottom, then left to right.
    std::vector<FoundItem> items(ScreenRect area, float step_x = 14, float step_y = 6) {
        std::map<ImGuiID, FoundItem> found;
        for (float y = area.min.y + 1; y < area.max.y; y += step_y)
            for (float x = area.min.x + 1; x < area.max.x; x += step_x) {
                move(ImVec2(x, y));
                const ImGuiID id = ImGui::GetCurrentContext()->HoveredId;
                if (id == 0) continue;
                auto [it, fresh] = found.try_emplace(id, FoundItem{id, ImVec2(x, y), ImVec2(x, y)});
                if (!fresh) {
                    it->second.min = ImVec2(std::min(it->second.min.x, x), std::min(it->second.min.y, y));
                    it->second.max = ImVec2(std::max(it->second.max.x, x), std::max(it->second.max.y, y));
                }
            }
        std::vector<FoundItem> out;
        for (auto& [id, item] : found) out.push_back(item);
        std::sort(out.begin(), out.end(), [](const FoundItem& a, const FoundItem& b) {
            return a.min.y != b.min.y ? a.min.y < b.min.y : a.min.x < b.min.x;
        });
        return out;
    }
    // The items of a window below its title bar.
    std::vector<FoundItem> items_of(const char* window_name) {
        // A new window is laid out over its first frames.
        for (int i = 0; i < 3; ++i) frame();
        const auto rect = window_rect(window_name);
        if (!rect) return {};
        ImGuiWindow* w = ImGui::FindWindowByName(window_name);
        auto found = items(ScreenRect{ImVec2(rect->min.x, rect->min.y + w->TitleBarHeight()), rect->max});
        // A scroll bar is the window's, not one of its items.
        const ImGuiID bars[] = {ImGui::GetWindowScrollbarID(w, ImGuiAxis_X),
                                ImGui::GetWindowScrollbarID(w, ImGuiAxis_Y)};
        std::erase_if(found, [&](const FoundItem& f) { return f.id == bars[0] || f.id == bars[1]; });
        return found;
    }
    std::size_t last_entries = 0;
    // Opens the drop-down at `at` and clicks its `index`th entry; false when
    // the list did not open or has fewer entries.
    bool choose(ImVec2 at, std::size_t index) {
        click(at);
        const auto entries = items_of("##Combo_00");
        last_entries = entries.size();
        if (entries.size() <= index) return false;
        click(entries[index].centre());
        return true;
    }
};

}  // namespace pennon_gui::testing
