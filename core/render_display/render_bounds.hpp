#pragma once
// What an object covers when drawn: its own content and its children's,
// children's filters included, masks left out; how far filters spread; and the
// rectangle a debugging overlay outlines.
#include <utility>
#include <vector>

#include "core/display/display_object.hpp"
#include "render/filters.hpp"
#include "render/matrix.hpp"

namespace pennon_render_display {

using Rect = swf::Rectangle<swf::Twips>;

// The twips rectangle `o` covers drawn under `m`; the object's own filters
// only when `include_filters`, scaled by the filter scale. Walks with its own
// stack.
Rect render_bounds_with_transform(const pennon_display::DisplayObject& o, const pennon_render::Matrix& m,
                                  bool include_filters, float filter_scale_x, float filter_scale_y);
// How many pixels the filters spread beyond what they filter (x, y); never negative.
std::pair<double, double> filter_reach(const std::vector<pennon_render::Filter>& filters, float scale_x, float scale_y);
// The rectangle a debugging overlay outlines around `o`, in stage twips.
Rect debug_rect_bounds(const pennon_display::DisplayObject& o);

// `r` mapped by `m`: corners in 32-bit floats, rounded half to even and
// saturated, NaN as 0. An invalid rectangle stays invalid.
Rect map_rect_saturating(const pennon_render::Matrix& m, const Rect& r);

}  // namespace pennon_render_display
