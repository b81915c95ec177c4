#pragma once
// Stand-in for the player's frame phases until they run over the display
// list: one SWF frame of every timeline, in the order of the root movie's
// script machine.
#include "core/timeline/movie_clip.hpp"

namespace pennon_timeline {

// AVM1: every clip of the execution list runs its frame, then removals
// finish. ActionScript 3: the enter-frame, construction and frame-script
// steps over the stage.
void run_timeline_frame(UpdateContext& ctx, bool root_is_as3);

}  // namespace pennon_timeline
