#pragma once
// Moving a clip's playhead: intermediate frames are folded into one command
// per depth before any child is made, so only the target frame's objects
// exist; a rewind starts from frame 1 and keeps the children whose identity
// the target frame keeps.
#include <cstdint>

#include "core/timeline/movie_clip.hpp"

namespace pennon_timeline {

// The entry of scripts and menus: frame 1-based (0 counts as 1).
void goto_frame(UpdateContext& ctx, const DisplayObject& clip, std::uint16_t frame, bool play);
// The walk itself; `is_implicit` only for a timeline's loop back to frame 1.
void run_goto(UpdateContext& ctx, const DisplayObject& clip, std::uint16_t frame, bool is_implicit);
void next_frame(UpdateContext& ctx, const DisplayObject& clip);
void prev_frame(UpdateContext& ctx, const DisplayObject& clip);

}  // namespace pennon_timeline
