#pragma once
// Nine-slice scaling (scale9Grid): the slice of a clip under its matrix, its
// children drawn under the slice, and shapes cut at the grid lines, kept
// while the slice and matrix stay.
#include <optional>

#include "core/render_display/render_context.hpp"
#include "render/nine_slice.hpp"

namespace pennon_display {
class DisplayObject;
}

namespace pennon_render_display::nine_slice {

// None without a grid, for a skewing matrix, a zero or non-finite scale or an empty grid axis.
std::optional<pennon_render::NineSlice> nine_slice(const pennon_display::DisplayObject& o,
                                                   const pennon_render::Matrix& m);
// A child of a sliced clip, its parent's matrix `s` (relative to the clip).
void render_child(const pennon_display::DisplayObject& child, RenderContext& ctx, const pennon_render::NineSlice& slice,
                  const pennon_render::Matrix& s);
// A shape cut by the slice for `m` and drawn under the top transform.
void render_sliced(const pennon_display::DisplayObject& graphic, RenderContext& ctx,
                   const pennon_render::NineSlice& slice, const pennon_render::Matrix& m);
// The object's matrix as drawn in this picture (interpolated between frames).
pennon_render::Matrix drawn_matrix(const pennon_display::DisplayObject& o, const RenderContext& ctx);
// The transform that undoes the clip's scale, under which sliced content is drawn.
pennon_render::Transform unscaled(const pennon_render::NineSlice& slice);

}  // namespace pennon_render_display::nine_slice
