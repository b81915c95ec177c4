#pragma once
// The preload tags that change a character defined earlier: button colour
// transforms and sounds, scaling grids, text render settings, and the frames
// of an embedded video stream.
#include <optional>

#include "core/display/display_object.hpp"
#include "core/timeline/tag_dispatch.hpp"

namespace pennon_timeline {

// The step of a modifier tag; none for other codes.
std::optional<PreloadTagResult> dispatch_modify_tag(PreloadStep& step, swf::read::Reader& body, swf::TagCode code);

// The rectangle snapped to whole pixels: the corner and the size each cut
// toward zero to a multiple of 20 twips.
pennon_display::Rect snap_scaling_grid(const pennon_display::Rect& r);

}  // namespace pennon_timeline
