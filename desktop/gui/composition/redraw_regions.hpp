#pragma once
// Outlines of the regions a movie's renderer redrew, shown over the movie when
// PENNON_SHOW_REDRAW_REGIONS is exactly "1".
#include "render/backend.hpp"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

struct ImGuiContext;

namespace pennon_gui::redraw_regions {

// The switch, read once from the environment.
bool shown();
// The switch's reading of a value (none: the variable is unset).
bool shown_from(std::optional<std::string_view> value);

struct Area {
    float left = 0, top = 0, right = 0, bottom = 0;
};

// One movie's regions of its last frame in a pixel grid, and its area in GUI points.
struct Entry {
    enum class Kind : std::uint8_t { None, Whole, Rectangles };
    Kind kind = Kind::None;
    std::vector<pennon_render::PixelRegion> rectangles;
    std::uint32_t grid_width = 0, grid_height = 0;
    Area area;
};

// A renderer's report as an entry; none when it has nothing to report.
std::optional<Entry> entry_of(const pennon_render::RedrawRegions& regions, std::uint32_t grid_width,
                              std::uint32_t grid_height, Area area);

struct Outline {
    Area rect;
    float stroke = 0;
    std::uint32_t colour = 0;  // the toolkit's packed RGBA
};

// The outlines an entry draws: a 2-point yellow one around the whole area,
// or a 1-point red one around each rectangle mapped into the area.
std::vector<Outline> outlines(const Entry& entry);

// Draws the entries' outlines on a foreground layer of their own.
void show(ImGuiContext* context, const std::vector<Entry>& entries);

}  // namespace pennon_gui::redraw_regions
