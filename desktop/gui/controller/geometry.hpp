#pragma once
// The window's geometry around the movie: the band above it (the movie tabs),
// window positions in movie coordinates and back for the IME.
#include <cstdint>
#include <optional>
#include <utility>

namespace pennon_gui {

// Where a movie sits: its column's edges as fractions of the surface width,
// and the movie's own size in pixels.
struct Placement {
    double left = 0, right = 1;
    std::uint32_t width = 0, height = 0;
};

struct BandState {
    bool fullscreen = false;
    bool menu_bar_hidden = true;
    bool has_tabs = false;
};

inline constexpr std::uint32_t kBarLogicalHeight = 24;

// The band in logical pixels: the menu bar's 24 unless hidden or in full
// screen, and 24 for the tab bar.
std::uint32_t logical_band(const BandState& band);
// The band in physical pixels, a whole number.
double height_offset(const BandState& band, double scale_factor);

// A window position (physical pixels) in the movie's coordinates.
std::pair<double, double> window_to_movie_position(const std::optional<Placement>& placement, std::uint32_t width,
                                                   std::uint32_t height, double top, double x, double y);

struct ImeArea {
    std::int32_t x = 0, y = 0;
    std::uint32_t width = 0, height = 0;
};
// An area in the main movie's coordinates as the window's IME cursor area.
ImeArea ime_cursor_area(const std::optional<Placement>& placement, std::uint32_t width, std::uint32_t height,
                        double top, double x, double y, double area_width, double area_height);

}  // namespace pennon_gui
