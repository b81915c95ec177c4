#pragma once
// Smooth Motion's drawing between frames: which objects jump to where they
// are now, and the matrices and colour transforms between their sources and
// their current state.
#include <atomic>
#include <cstdint>

#include "core/display/display_object.hpp"
#include "core/frame/smooth_motion.hpp"
#include "render/matrix.hpp"
#include "swf/value_types.hpp"

namespace pennon_render_display::interpolation {

// Counters for the render entry's lines, taken and reset there.
using pennon_core::motion_stats::HELD_BACK;
using pennon_core::motion_stats::HELD_CLIPS;
using pennon_core::motion_stats::SNAPPED_PARENTS;

// Placed by the timeline and not transformed by a script.
bool timeline_placed(const pennon_display::DisplayObjectBase& b);

// The object is drawn at `now` without interpolation.
bool jumps_to(const pennon_display::InterpolationSource& source, const pennon_render::Matrix& now,
              bool timeline_placed);
// The container's timeline-placed children snap to their frames together (cached until the next capture).
bool timeline_jumps(const pennon_display::DisplayObject& container);

pennon_render::Matrix lerp_matrix_keeping_size(const pennon_render::Matrix& from, const pennon_render::Matrix& to,
                                               std::int32_t px, std::int32_t py, float t);
swf::ColorTransform interpolate_color_transform(const swf::ColorTransform& from, const swf::ColorTransform& to,
                                                float t);
// The matrix between the source's and the current one at `t`, by the object's kind of placement.
pennon_render::Matrix interpolate_matrix(const pennon_display::DisplayObject& o, const pennon_render::Matrix& from,
                                         const pennon_render::Matrix& to, float t);

// The same with the pivot given (the object's own cached pivot is used by interpolate_matrix).
pennon_render::Matrix interpolate_matrix_about(const pennon_render::Matrix& from, const pennon_render::Matrix& to,
                                               bool timeline_placed, std::int32_t px, std::int32_t py, float t);
// The pivot turns are interpolated about: the centre of the object's own bounds, cached until the next capture.
std::pair<std::int32_t, std::int32_t> object_pivot(const pennon_display::DisplayObject& o);

// The source is present and was captured under the object's current parent.
bool source_usable(const pennon_display::DisplayObjectBase& b);
// Yes without a source; else whether it was on screen under the current parent.
bool on_screen_at_capture(const pennon_display::DisplayObjectBase& b);

}  // namespace pennon_render_display::interpolation
