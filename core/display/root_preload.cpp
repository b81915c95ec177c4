// The root clip's part in the player's preload step: the clip's timeline does
// the work.
#include "core/display/ops.hpp"
#include "core/frame/preload.hpp"

namespace pennon_display {

// Gives none without a stage, with nothing at depth 0, or when that child is not a movie clip or
// has no timeline. The callers below therefore use the timeline without testing it again.
std::optional<DisplayObject> root_clip_timeline(const UpdateContext& ctx) {
    auto stage = stage_of(ctx);
    const auto* c = stage ? container_of(*stage) : nullptr;
    auto root = c ? c->child_at_depth(0) : std::nullopt;
    if (!root || root->kind() != Kind::MovieClip || !root->as<MovieClipRecord>()->timeline) return std::nullopt;
    return root;
}

// With no such clip the result is true at once and `limit` stays untouched.
bool preload_root_clip(UpdateContext& ctx, pennon_core::ExecutionLimit& limit) {
    auto root = root_clip_timeline(ctx);
    if (!root) return true;
    return root->as<MovieClipRecord>()->timeline->preload(ctx, *root, limit);
}

// Leaves `out` as it was when there is no root clip with a timeline.
void root_clip_bytes(UpdateContext& ctx, pennon_core::RootBytes& out) {
    if (auto root = root_clip_timeline(ctx)) root->as<MovieClipRecord>()->timeline->byte_counts(*root, out);
}

}  // namespace pennon_display
