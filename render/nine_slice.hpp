#pragma once
// Scale-9 grids: path commands cut at the grid lines and mapped into scaled
// space, so corners keep their natural size and edges stretch on one axis.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "render/matrix.hpp"
#include "render/shape_distill.hpp"
#include "swf/types/shape.hpp"

namespace pennon_render {

struct NineSliceAxis {
    // Twips; grid_min < grid_max. scale is positive.
    double bounds_min = 0.0;
    double bounds_max = 0.0;
    double grid_min = 0.0;
    double grid_max = 0.0;
    double scale = 1.0;

    // The affine map of v's band, unrounded.
    double map(double v) const { return map_in_band(v, v); }
    // v mapped by the band that contains `band_of`.
    double map_in_band(double v, double band_of) const;
};

struct SlicedPath {
    DistilledPath::Kind kind = DistilledPath::Kind::Fill;
    // Fills: the winding rule (NonZero); strokes: is_closed.
    bool flag = false;
    std::size_t style = 0;
    std::vector<DrawCommand> commands;
};

// Owns its styles, unlike a DistilledShape.
struct SlicedShape {
    std::vector<swf::types::FillStyle> fill_styles;
    std::vector<swf::types::LineStyle> line_styles;
    std::vector<SlicedPath> paths;
    swf::Rectangle<swf::Twips> shape_bounds;
    swf::Rectangle<swf::Twips> edge_bounds;
    std::uint16_t id = 0;

    // Borrows this shape's styles: must not outlive it.
    DistilledShape distilled() const;
};

struct NineSlice {
    NineSliceAxis x;
    NineSliceAxis y;

    // Mapped and rounded half away from zero (saturating; NaN gives 0).
    swf::Point<std::int32_t> map(double px, double py) const;
    SlicedShape slice(const DistilledShape& shape, const Matrix& m) const;
    std::vector<DrawCommand> slice_commands(const std::vector<DrawCommand>& commands, const Matrix& m) const;
    void slice_line(double x0, double y0, double x1, double y1, std::vector<DrawCommand>& out) const;

private:
    void slice_quadratic(double px, double py, double cx, double cy, double ex, double ey,
                         std::vector<DrawCommand>& out) const;
};

}  // namespace pennon_render
