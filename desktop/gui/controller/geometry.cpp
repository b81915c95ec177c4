/*
 * Converts between surface pixels and a movie's own coordinates, and measures the band above the
 * movies. geometry_scales finds the column's left edge and the movie pixels per surface pixel on
 * each axis; window_to_movie_position multiplies by those factors and ime_cursor_area divides by
 * them, so one undoes the other apart from rounding. The functions keep no state, and callers pass
 * `top`, the band's height in physical pixels.
 */
#include "desktop/gui/controller/geometry.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace pennon_gui {

namespace {
// Halves away from zero, as std::round.
double geometry_whole(double v) { return std::round(v); }

// The limits are tested before the cast because converting an out-of-range double to an integer is
// undefined. NaN gives 0, and -2.5 gives -3.
std::int32_t geometry_i32(double v) {
    if (std::isnan(v)) return 0;
    v = geometry_whole(v);
    if (v <= static_cast<double>(std::numeric_limits<std::int32_t>::min()))
        return std::numeric_limits<std::int32_t>::min();
    if (v >= static_cast<double>(std::numeric_limits<std::int32_t>::max()))
        return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(v);
}

std::uint32_t geometry_u32(double v) {
    if (std::isnan(v) || v <= 0) return 0;
    v = geometry_whole(v);
    if (v >= static_cast<double>(std::numeric_limits<std::uint32_t>::max()))
        return std::numeric_limits<std::uint32_t>::max();
    return static_cast<std::uint32_t>(v);
}

struct GeometryScales {
    double left_px = 0, x_scale = 1, y_scale = 1;
};

// A column from 0.5 to 1 of a 1600-pixel surface starts at 800 and is 800 wide; a 400-pixel movie
// in it has x_scale 0.5, so window x 1000 becomes 100. An empty column or a movie size of 0 leaves
// the factor at 1, so ime_cursor_area never divides by zero.
GeometryScales geometry_scales(const std::optional<Placement>& placement, std::uint32_t width, std::uint32_t height,
                               double top) {
    GeometryScales s;
    if (!placement) return s;
    const double w = width, h = height;
    s.left_px = placement->left * w;
    const double column = w * (placement->right - placement->left);
    const double area = std::max(h - top, 0.0);
    if (column > 0 && placement->width != 0) s.x_scale = placement->width / column;
    if (area > 0 && placement->height != 0) s.y_scale = placement->height / area;
    return s;
}
}  // namespace

std::uint32_t logical_band(const BandState& band) {
    std::uint32_t logical = (band.fullscreen || band.menu_bar_hidden) ? 0 : kBarLogicalHeight;
    if (band.has_tabs) logical += kBarLogicalHeight;
    return logical;
}

// Two bars at a scale of 1.25 give 48 * 1.25 = 60; one bar at 1.1 gives 26.4, rounded to 26.
double height_offset(const BandState& band, double scale_factor) {
    return geometry_whole(logical_band(band) * scale_factor);
}

std::pair<double, double> window_to_movie_position(const std::optional<Placement>& placement, std::uint32_t width,
                                                   std::uint32_t height, double top, double x, double y) {
    const auto s = geometry_scales(placement, width, height, top);
    return {(x - s.left_px) * s.x_scale, (y - top) * s.y_scale};
}

ImeArea ime_cursor_area(const std::optional<Placement>& placement, std::uint32_t width, std::uint32_t height,
                        double top, double x, double y, double area_width, double area_height) {
    const auto s = geometry_scales(placement, width, height, top);
    return {geometry_i32(s.left_px + x / s.x_scale), geometry_i32(top + y / s.y_scale),
            geometry_u32(area_width / s.x_scale), geometry_u32(area_height / s.y_scale)};
}

}  // namespace pennon_gui
