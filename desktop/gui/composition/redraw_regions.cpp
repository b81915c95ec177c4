/*
 * Turns a renderer's report of redrawn regions into coloured outlines. `entry_of` keeps the report
 * together with its pixel grid and screen area, `outlines` scales it from grid to area, and `show`
 * draws the result. `show` doesn't consult the switch itself.
 */
#include "desktop/gui/composition/redraw_regions.hpp"

#include <imgui.h>

#include <cstdlib>

#include "base/switches.hpp"

namespace pennon_gui::redraw_regions {

// Unset, empty, "0" and "true" all read as off.
bool shown_from(std::optional<std::string_view> value) { return value && *value == "1"; }

bool shown() {
    // The initialiser runs on the first call alone, so changing the variable later in the process
    // has no effect.
    static const bool on = [] {
        const char* value = pennon::read_switch("PENNON_SHOW_REDRAW_REGIONS");
        return shown_from(value ? std::optional<std::string_view>(value) : std::nullopt);
    }();
    return on;
}

std::optional<Entry> entry_of(const pennon_render::RedrawRegions& regions, std::uint32_t grid_width,
                              std::uint32_t grid_height, Area area) {
    Entry entry;
    entry.grid_width = grid_width;
    entry.grid_height = grid_height;
    entry.area = area;
    // A whole redraw wins over rectangles reported with it; these are then not copied.
    if (regions.whole) {
        entry.kind = Entry::Kind::Whole;
    } else if (!regions.regions.empty()) {
        entry.kind = Entry::Kind::Rectangles;
        entry.rectangles = regions.regions;
    } else {
        return std::nullopt;
    }
    return entry;
}

std::vector<Outline> outlines(const Entry& entry) {
    std::vector<Outline> out;
    // A grid without width or height would make the scales below divide by zero.
    if (entry.grid_width == 0 || entry.grid_height == 0) return out;
    const Area& a = entry.area;
    if (entry.kind == Entry::Kind::Whole) {
        out.push_back({a, 2.0f, IM_COL32(255, 255, 0, 255)});
    } else if (entry.kind == Entry::Kind::Rectangles) {
        // GUI points for one grid pixel: an area 400 wide over a grid 800 wide gives 0.5, so with
        // the area's left edge at 10, a rectangle from x 100 to 300 is outlined from 60 to 160.
        const float sx = (a.right - a.left) / static_cast<float>(entry.grid_width);
        const float sy = (a.bottom - a.top) / static_cast<float>(entry.grid_height);
        for (const auto& r : entry.rectangles)
            out.push_back({{a.left + static_cast<float>(r.x_min) * sx, a.top + static_cast<float>(r.y_min) * sy,
                            a.left + static_cast<float>(r.x_max) * sx, a.top + static_cast<float>(r.y_max) * sy},
                           1.0f,
                           IM_COL32(255, 0, 0, 255)});
    }
    return out;
}

void show(ImGuiContext* context, const std::vector<Entry>& entries) {
    ImGui::SetCurrentContext(context);
    ImDrawList* painter = ImGui::GetForegroundDrawList();
    for (const auto& entry : entries)
        for (const auto& o : outlines(entry))
            painter->AddRect({o.rect.left, o.rect.top}, {o.rect.right, o.rect.bottom}, o.colour, 0.0f, 0, o.stroke);
}

}  // namespace pennon_gui::redraw_regions
