#pragma once
// The stroker of the curve package: expands a path's stroke (width, joins,
// caps, miter limit, dashes) into a filled outline (non-zero rule).
#include <cstdint>
#include <vector>

#include "strata/common/curve.hpp"

namespace strata_common::curve {

enum class Join : std::uint8_t { Bevel, Miter, Round };
enum class Cap : std::uint8_t { Butt, Square, Round };

struct Stroke {
    double width = 1.0;
    Join join = Join::Round;
    double miter_limit = 4.0;
    // A miter longer than the limit is cut off there (square to the corner's
    // bisector) instead of becoming a bevel.
    bool clip_miters = false;
    Cap start_cap = Cap::Round;
    Cap end_cap = Cap::Round;
    std::vector<double> dash_pattern;  // on, off, on, off ... lengths
    double dash_offset = 0.0;
};

// Scratch of the stroker; the lists keep their capacity from path to path.
struct StrokeCtx {
    BezPath output;                     // the outline
    std::vector<PathEl> forward_path;   // left side of the current subpath
    std::vector<PathEl> backward_path;  // right side, reversed at the end
    BezPath result_path;                // the dashed input, when dashing
};

// Strokes `path` into ctx.output. `tolerance` bounds the distance between the
// true offset curves and the outline's straight pieces and round arcs.
void stroke_with(std::span<const PathEl> path, const Stroke& style, double tolerance, StrokeCtx& ctx);

}  // namespace strata_common::curve
