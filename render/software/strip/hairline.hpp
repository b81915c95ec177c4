#pragma once
// Fill paths of shapes kept across frames: a fill's path as strip-rasterizer
// elements in the shape's own pixels, or, for a fill with seam codes, its
// outline with each edge shared with a later opaque fill pushed outward by up
// to half a device pixel, so that anti-aliased neighbours overlap instead of
// letting the background show through the seam. Pushed paths depend on the
// scale and are kept for two scale levels. (The hairline drawing itself is
// SDraw::hairline.)
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "render/software/path/shape_path.hpp"
#include "render/software/strip/strata_front.hpp"

namespace pennon_render_software::strata {

// Quarter-octave scale level of a draw's 2×2 part (a, b, c, d): round(4 log2 σ)
// of its larger singular value, within −200..200.
std::int32_t scale_level(const std::array<double, 4>& linear);
// Half a device pixel in shape pixels at a level.
double half_pixel(std::int32_t level);

// One segment of a contour to push: its controls (quadratic: 1; cubic: 2),
// whether it is pushed and by how far.
struct PushSegment {
    enum class Kind : std::uint8_t { Line, Quad, Cubic };
    Kind kind = Kind::Line;
    std::array<strata_common::curve::Point, 2> ctrl{};
    bool push = false;
    double dist = 0;
};
// Points P0..Pn and the n segments between them.
struct Contour {
    std::vector<strata_common::curve::Point> points;
    std::vector<PushSegment> segments;
};

// Appends the contour with its pushed points and controls.
void pushed(const Contour& contour, std::vector<PathEl>& out);
// The fill's path with its seam edges pushed by at most h (seams: one code per verb).
std::vector<PathEl> pushed_path(std::span<const std::uint8_t> seams, const raster::Path& path, double h);
// The same, appended to `out`.
void append_pushed_path(std::span<const std::uint8_t> seams, const raster::Path& path, double h,
                        std::vector<PathEl>& out);
// The fill's path as elements, untransformed.
std::vector<PathEl> plain_path(const raster::Path& path);

// Appends a shape path's elements with every point passed through `map`.
template <class Map>
void append_path(const raster::Path& path, const Map& map, std::vector<PathEl>& out) {
    for (const raster::Segment s : path.segments()) {
        switch (s.verb) {
            case raster::Verb::Move: out.push_back(PathEl::move_to(map(s.points[0]))); break;
            case raster::Verb::Line: out.push_back(PathEl::line_to(map(s.points[0]))); break;
            case raster::Verb::Quad: out.push_back(PathEl::quad_to(map(s.points[0]), map(s.points[1]))); break;
            case raster::Verb::Cubic:
                out.push_back(PathEl::curve_to(map(s.points[0]), map(s.points[1]), map(s.points[2])));
                break;
            case raster::Verb::Close: out.push_back(PathEl::close_path()); break;
        }
    }
}

// The path to fill for one fill of a shape: kept plain, or pushed for the
// draw's scale level when the fill has seam codes (empty span: none).
SharedPath kept_fill_path(std::span<const std::uint8_t> seams, const raster::Path& path,
                          const std::array<double, 4>& linear, KeptPath& kept);
// The same path for a fill drawn once, built into `out` (cleared first) and kept nowhere.
void fill_path_once(std::span<const std::uint8_t> seams, const raster::Path& path, const std::array<double, 4>& linear,
                    std::vector<PathEl>& out);

}  // namespace pennon_render_software::strata
