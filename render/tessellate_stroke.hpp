#pragma once
// Stroke tessellation to centre-line vertices: every vertex sits on the path and
// carries the direction (in half line widths) the shape shader pushes it out
// along, so that the width can change at draw time without tessellating again.
// The tessellation width here only shapes the corners: how finely round caps
// and joins are cut, and whether an inner corner can be shared.
#include <cstdint>
#include <expected>
#include <vector>

#include "render/tessellate_path.hpp"

namespace pennon_render::tessellate {

enum class LineCap : std::uint8_t { Butt, Square, Round };
enum class LineJoin : std::uint8_t { Miter, Round, Bevel };

struct StrokeOptions {
    float line_width = 1;   // pixels
    float miter_limit = 4;  // in half widths from the corner point
    float tolerance = 0.1f;
    // A curve turns at its ends (its joins and caps) by the first and last chords of its flattening
    // within this tolerance: the CPU stroker's, so that both draw the same miter tips and square caps.
    float end_tolerance = 0.25f;
    LineCap start_cap = LineCap::Round;
    LineCap end_cap = LineCap::Round;
    LineJoin line_join = LineJoin::Round;
    // Miters are cut at the limit where they are drawn: each miter gets two corner vertices that
    // the shader places at the tip or at the cut, by the limit of the matrix drawn at.
    bool miters_on_screen = false;
    // An inner corner is shared only when this many times its reach fits on both segments: drawn
    // under an uneven scale or a skew, a corner's angle, and so its inner corner's reach, changes.
    float share_margin = 1;
};

inline constexpr std::uint32_t NO_POINT = 0xFFFFFFFF;

struct StrokeVertex {
    Vec2 position;          // on the centre line
    Vec2 direction;         // unit at a plain side, longer at a miter or a shared inner corner, 0 at a pivot
    std::uint8_t side = 0;  // 0 left of the direction of travel (y down), 1 right
    // Where it was made: at an anchor (index among the path's anchor points,
    // counting Begin, Line, Quadratic and Cubic), or along the segment that
    // ends at anchor `point` at parameter `t` (then `at_anchor` is false).
    std::uint32_t point = NO_POINT;
    float t = 0;
    bool at_anchor = false;
    // A miter's corner vertex placed where it is drawn: 1 along the edge its direction turned by +θ
    // reaches (θ from cos θ = 1 / length), 2 along the one turned by −θ; 0 for every other vertex.
    std::uint8_t miter_corner = 0;
};

struct StrokeGeometry {
    std::vector<StrokeVertex> vertices;
    std::vector<std::uint32_t> indices;  // three per triangle
    void clear() {
        vertices.clear();
        indices.clear();
    }
};

// Squared distance under which two successive points count as one.
float stroke_merge_threshold(float tolerance, float line_width);

// Reused across paths: holds the working buffers.
class StrokeTessellator {
public:
    // Appends the stroke's triangles to `out`; on an error `out` is as before.
    std::expected<void, TessError> stroke(const TessPath& path, const StrokeOptions& options, StrokeGeometry& out);

    struct PolyPoint {
        double x, y;
        std::uint32_t point;  // anchor, or the end anchor of the curve it lies on
        float t;
        bool at_anchor;
        bool smooth;  // inside a flattened curve: its corners follow the curve, not the join style
        // The directions a curve leaves and reaches its anchors by, where they differ from the chords'.
        bool has_in = false, has_out = false;
        double in_x = 0, in_y = 0, out_x = 0, out_y = 0;
    };

private:
    void stroke_subpath(bool closed);
    struct Pair {
        std::uint32_t l, r;
    };
    std::vector<PolyPoint> poly_;
    std::vector<Pair> pairs_in_, pairs_out_;
    std::vector<double> used_start_, used_end_;  // per segment: length its inner corners take
    StrokeGeometry* out_ = nullptr;
    StrokeOptions opt_;
    double hw_ = 0.5;
    double tol_ = 0.1;
    double end_tol_ = 0.25;
    double merge_ = 0;
};

}  // namespace pennon_render::tessellate
