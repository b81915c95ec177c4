/*
 * Links movie clips into one chain through their own records and runs their AVM1 frames from it.
 * Clips flagged AVM1_REMOVED stay linked until run_avm1_frame() reaches them and takes them out
 * during its walk.
 */
#include "core/display/avm1_exec_list.hpp"

#include "core/display/ops.hpp"
#include "core/player/update_context.hpp"
#include "gc/arena.hpp"

namespace pennon_display {
namespace {

// The clip must be a MovieClip, since its record is read without a check.
std::optional<DisplayObject> next_of(const DisplayObject& clip) {
    return clip.as<MovieClipRecord>()->next_in_exec_list;
}

void set_next(UpdateContext& ctx, const DisplayObject& clip, std::optional<DisplayObject> next) {
    clip.as<MovieClipRecord>().write(ctx.mc).next_in_exec_list = next;
}

// Takes `clip` out of the list after `prev`. Without `prev` no clip of the
// walk has run yet, so nothing was pushed in front and `clip` is the head.
void unlink(UpdateContext& ctx, Gc<StageRecord> stage, std::optional<DisplayObject> prev, const DisplayObject& clip) {
    auto next = next_of(clip);
    if (prev) set_next(ctx, *prev, next);
    else stage.write(ctx.mc).avm1_exec_head = next;
    // A link left behind would make add_to_avm1_exec_list() turn the clip away later.
    set_next(ctx, clip, std::nullopt);
}

}  // namespace

void add_to_avm1_exec_list(UpdateContext& ctx, const DisplayObject& clip) {
    // The kind test comes first because next_of() can read movie clips only.
    if (clip.kind() != Kind::MovieClip || next_of(clip)) return;
    auto stage = stage_record(ctx);
    if (!stage || (stage->avm1_exec_head && *stage->avm1_exec_head == clip)) return;
    set_next(ctx, clip, stage->avm1_exec_head);
    stage.write(ctx.mc).avm1_exec_head = clip;
}

void move_to_front_of_avm1_exec_list(UpdateContext& ctx, const DisplayObject& clip) {
    if (clip.kind() != Kind::MovieClip) return;
    auto stage = stage_record(ctx);
    if (!stage || (stage->avm1_exec_head && *stage->avm1_exec_head == clip)) return;
    std::optional<DisplayObject> prev;
    // The list is singly linked, so the walk keeps the predecessor for unlink(). Moving C in A, B,
    // C stops with prev at B: B becomes the last, then C is linked before A and becomes the head.
    for (auto cur = stage->avm1_exec_head; cur; cur = next_of(*cur)) {
        if (*cur == clip) {
            unlink(ctx, stage, prev, clip);
            break;
        }
        prev = cur;
    }
    set_next(ctx, clip, stage->avm1_exec_head);
    stage.write(ctx.mc).avm1_exec_head = clip;
}

void run_avm1_frame(UpdateContext& ctx) {
    finish_pending_removals(ctx);
    auto stage = stage_record(ctx);
    if (!stage) return;
    stage.write(ctx.mc).frame_phase = pennon_core::FramePhase::Idle;
    std::optional<DisplayObject> prev;
    auto cur = stage->avm1_exec_head;
    while (cur) {
        // Read before the clip runs: its frame may unload the clips after it.
        auto next = next_of(*cur);
        if (cur->base().has(flag::AVM1_REMOVED)) {
            // prev stays where it is, because the clip just unlinked can't be the predecessor of
            // the next one.
            unlink(ctx, stage, prev, *cur);
        } else {
            // A clip without a timeline runs nothing but stays in the list.
            if (auto* t = cur->as<MovieClipRecord>()->timeline.get()) t->run_frame_avm1(ctx, *cur);
            prev = cur;
        }
        cur = next;
    }
}

}  // namespace pennon_display
