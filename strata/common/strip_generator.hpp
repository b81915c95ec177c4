#pragma once
// The strip generator: everything needed to turn one flattened path into strips
// for a target of fixed size (tiles, sort, strips, clip intersection).
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "strata/common/flatten.hpp"
#include "strata/common/geometry.hpp"
#include "strata/common/simd/level.hpp"
#include "strata/common/strip.hpp"
#include "strata/common/stroke.hpp"
#include "strata/common/tile.hpp"

namespace strata_common {

// A strip list and the coverage bytes its alpha indices count from.
struct PathDataRef {
    std::span<const Strip> strips;
    std::span<const std::uint8_t> alphas;
};

// The active clip: its strips and coverage, and its bounding box.
struct ClipRef {
    PathDataRef path;
    RectU16 bbox;
};

class StripGenerator {
public:
    simd::Level level;
    std::vector<Line> line_buf;
    FlattenCtx flatten_ctx;
    curve::StrokeCtx stroke_ctx;
    StripStorage temp_storage;
    Tiles tiles;
    Tiles alone_tiles;  // of strip_alone's frames
    std::uint16_t width;
    std::uint16_t height;
    // The target's place in the picture it is part of (see flatten::fill).
    std::array<std::int32_t, 2> origin{0, 0};

    StripGenerator(std::uint16_t width, std::uint16_t height, simd::Level level);

    // Tiles line_buf, sorts, renders strips into `target` (after applying its
    // generation mode) and, with a clip, intersects them with it.
    void generate_with_clip(std::optional<std::uint8_t> aliasing_threshold, StripStorage& target, FillRule fill_rule,
                            const std::optional<ClipRef>& clip);

    // Flattens the path into line_buf under the transform, culled against
    // `cull` (the clip's box, or the whole target).
    void flatten(std::span<const curve::PathEl> path, const curve::Affine& transform, RectU16 cull) {
        flatten::fill(level, path, transform, line_buf, flatten_ctx, cull, origin);
    }

    // Replaces `out` with the strips of the path in a width x height frame
    // of its own (at no origin, nothing culled, no clip), sentinel included.
    void strip_alone(std::span<const curve::PathEl> path, const curve::Affine& transform, std::uint16_t width,
                     std::uint16_t height, FillRule fill_rule, std::optional<std::uint8_t> aliasing_threshold,
                     StripStorage& out);
};

// Intersects two strip lists (coverage multiplied pixel by pixel) and appends
// the result with a sentinel to target.
void intersect(simd::Level level, PathDataRef path1, PathDataRef path2, StripStorage& target);

namespace util {
// Bounding box in pixels (edges on multiples of 4) of everything the strips
// cover; none for fewer than 2 strips or nothing covered.
std::optional<RectU16> strip_bbox(std::span<const Strip> strips);
}  // namespace util

}  // namespace strata_common
