#pragma once
// The preload of a clip on the display list (a root movie's clip): the next
// slice of its timeline with the update's script machines and settings at
// hand, and the frame-changed marks of the frames it read.
#include "core/frame/preload.hpp"
#include "core/timeline/movie_clip.hpp"
#include "core/timeline/preload.hpp"

namespace pennon_timeline {

class AssetLoader;

// True once the clip's timeline is completely preloaded. When the slice read
// a frame, the clip and its ancestors are marked for their frame scripts.
bool preload_clip(UpdateContext& ctx, const DisplayObject& clip, ExecutionBudget& budget,
                  AssetLoader* loader = nullptr);

// The player's limit as a preload budget and back: the operations left are
// the budget's bytes, the limit's start the update's.
ExecutionBudget budget_from_limit(const pennon_core::ExecutionLimit& limit);
void spend_into_limit(const ExecutionBudget& budget, pennon_core::ExecutionLimit& limit);

// The root clip's byte counts as the player's preload step reports them.
pennon_core::RootBytes root_byte_counts(const DisplayObject& clip);

}  // namespace pennon_timeline
