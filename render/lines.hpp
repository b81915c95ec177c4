#pragma once
// Lines drawn as thin rotated rectangles for renderers without a one-pixel
// line primitive, and the per-edge measure seam finding runs over fill paths.
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>

#include "render/command_list.hpp"
#include "swf/value_types.hpp"

namespace pennon_render {

namespace lines {
// Appends one DrawRect one pixel wide along (x0, y0)-(x1, y1), in twips.
void emulate_line_as_rect(CommandHandler& handler, swf::Color color, Twips x0, Twips y0, Twips x1, Twips y1);
}  // namespace lines

namespace seam_push {

// Identifies an edge in twips; control is (0, 0) for straight edges.
struct EdgeKey {
    std::int32_t start_x = 0;
    std::int32_t start_y = 0;
    std::int32_t end_x = 0;
    std::int32_t end_y = 0;
    std::int32_t control_x = 0;
    std::int32_t control_y = 0;
    bool quadratic = false;
    friend auto operator<=>(const EdgeKey&, const EdgeKey&) = default;
};

struct Edge {
    swf::Point<Twips> start;
    // Absent for a straight edge.
    std::optional<swf::Point<Twips>> control;
    swf::Point<Twips> end;
};

struct MeasureState {
    // Signed area (positive for clockwise on screen) and approximate length, in pixels.
    double area = 0.0;
    double length = 0.0;
    std::map<EdgeKey, std::size_t> edge_paths;
    std::size_t path_index = 0;
};

// The signed area under an edge and its approximate length, in pixels.
struct EdgeMeasure {
    double area = 0.0;
    double length = 0.0;
};
EdgeMeasure measure_of(const Edge& edge);

// Adds the edge's measure to the state's and notes its path under the edge's key.
void measure_edge(MeasureState& state, const Edge& edge);

}  // namespace seam_push
}  // namespace pennon_render
