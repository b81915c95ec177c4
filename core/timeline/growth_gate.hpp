#pragma once
// The timeline's objects under the memory ceiling: a placement or a symbol
// class's copy of the running clip is not made while the process is over it.
#include <string_view>

#include "core/display/display_object.hpp"

namespace pennon_timeline {

// May `clip`'s timeline make the object (`what`, for the log) now? A refusal
// is logged once for each movie; play goes on without the object.
bool timeline_may_make(const pennon_display::DisplayObject& clip, std::string_view what);

}  // namespace pennon_timeline
