#pragma once
// BitmapData.draw of an object with filters: no bitmap cache holds the
// filtered picture, so the object's content is drawn into a texture of its
// own, filtered there and drawn into the list.
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "core/render_display/render_context.hpp"

namespace pennon_display {
class DisplayObject;
}

namespace pennon_render_display {

// True when the filtered picture was drawn (under the object's masks and
// scroll rectangle); false: draw the object directly, without its filters.
// `drawn_matrix` is the matrix the object is drawn with, for nine-slicing.
bool render_filtered_for_draw(const pennon_display::DisplayObject& o, RenderContext& ctx, bool push_transform,
                              const std::optional<pennon_render::Matrix>& drawn_matrix);

namespace draw_filters {
// Pixels a filter list spreads beyond a rectangle, at a filter scale.
std::pair<double, double> filter_reach(const std::vector<pennon_render::Filter>& filters, float scale_x, float scale_y);
// The part of a picture along one axis that can land in a target of `view`
// pixels: (first kept pixel, kept pixels), in blocks of 64.
std::pair<double, double> clip_axis(double origin, double full, double view, double reach);
}  // namespace draw_filters

}  // namespace pennon_render_display
