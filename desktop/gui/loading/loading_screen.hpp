#pragma once
// The loading spinner: a faint ring with a bright arc turning once every 1.2 s,
// centred in the window below its top band, drawn while the window waits for
// its movie.
#include <array>

struct ImGuiContext;

namespace pennon_gui {

namespace loading {

struct Point {
    float x = 0, y = 0;
};

struct Spinner {
    Point centre;
    float radius = 0;       // of the spinner's square, in points
    float stroke = 0;       // stroke width
    float ring_radius = 0;  // of the ring and the arc
    std::array<Point, 32> arc;
};

inline constexpr double kTurnSeconds = 1.2;

// The spinner for a content rectangle in points, the band above the movie in
// physical pixels, the input's pixels per point, the GUI zoom and the GUI time.
Spinner spinner_at(Point content_min, Point content_max, double height_offset, float pixels_per_point, float zoom,
                   double time);

}  // namespace loading

// Draws the spinner on the context's foreground layer and asks for another frame.
void show_loading_screen(ImGuiContext* context, double height_offset);

}  // namespace pennon_gui
