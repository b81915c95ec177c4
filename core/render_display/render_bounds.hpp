#pragma once
// What an object covers when drawn: its own content and its children's,
// children's filters included, masks left out; how far filters spread; and the
// rectangle a debugging overlay outlines.
#include <cstdint>
#include <utility>
#include <vector>

#include "core/display/display_object.hpp"
#include "core/render_display/bounds_memo.hpp"
#include "render/filters.hpp"
#include "render/matrix.hpp"

namespace pennon_render_display {

// The twips rectangle `o` covers drawn under `m`; the object's own filters
// only when `include_filters`, scaled by the filter scale. Walks with its own
// stack; subtrees the render's memo holds are not walked again.
Rect render_bounds_with_transform(const pennon_display::DisplayObject& o, const pennon_render::Matrix& m,
                                  bool include_filters, float filter_scale_x, float filter_scale_y,
                                  BoundsMemo* memo = nullptr);

// Whether bounds computed under one matrix hold, shifted, under the same
// matrix moved by whole twips: every corner and translation of the walk was a
// whole number of twips well inside the 32-bit float's exact range, and no
// filter spread them. The translations' range bounds how far a shift may go.
struct BoundsShift {
    bool exact = true;
    std::int32_t tx_min = 0, tx_max = 0, ty_min = 0, ty_max = 0;
    // The same walk under `m` moved by (dx, dy) gives `bounds` moved by them.
    bool holds_for(std::int64_t dx, std::int64_t dy, const Rect& bounds) const;
};
// As above, telling whether the result may be shifted.
Rect render_bounds_with_transform(const pennon_display::DisplayObject& o, const pennon_render::Matrix& m,
                                  bool include_filters, float filter_scale_x, float filter_scale_y, BoundsShift& shift,
                                  BoundsMemo* memo = nullptr);
// How many pixels the filters spread beyond what they filter (x, y); never negative.
std::pair<double, double> filter_reach(const std::vector<pennon_render::Filter>& filters, float scale_x, float scale_y);
// The rectangle a debugging overlay outlines around `o`, in stage twips.
Rect debug_rect_bounds(const pennon_display::DisplayObject& o);

// `r` mapped by `m`: corners in 32-bit floats, rounded half to even and
// saturated, NaN as 0. An invalid rectangle stays invalid.
Rect map_rect_saturating(const pennon_render::Matrix& m, const Rect& r);

}  // namespace pennon_render_display
