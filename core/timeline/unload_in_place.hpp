#pragma once
// An AVM1 clip's content unloaded while the clip stays where it is (before
// new content is loaded into it).
#include "core/timeline/movie_clip.hpp"

namespace pennon_timeline {

void avm1_unload_in_place(UpdateContext& ctx, const DisplayObject& clip);

}  // namespace pennon_timeline
