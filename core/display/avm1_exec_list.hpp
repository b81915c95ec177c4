#pragma once
// The AVM1 execution list: the clips whose AVM1 frame runs each player frame,
// newest first. The stage holds its head, each clip its next link; the clips'
// own frame step is their timeline's.
#include "core/display/kinds.hpp"

namespace pennon_core {
struct UpdateContext;
}

namespace pennon_display {

using pennon_core::UpdateContext;

// Links the clip at the front of the list, unless it is linked already.
void add_to_avm1_exec_list(UpdateContext& ctx, const DisplayObject& clip);
// Moves a linked clip to the front (a clip given a loaded movie runs first
// in the next frame); links it there when it is not linked.
void move_to_front_of_avm1_exec_list(UpdateContext& ctx, const DisplayObject& clip);
// The AVM1 frame: the clips pending removal leave the display list, the
// stage's phase becomes Idle, then every clip of the list runs its frame in
// list order; clips unloaded since are unlinked instead.
void run_avm1_frame(UpdateContext& ctx);

}  // namespace pennon_display
