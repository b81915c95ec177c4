/*
 * Unloads a clip's content but leaves the clip itself in its parent. While the unload runs, a clip
 * inside a movie clip is parked at a spare depth, and it returns to its own depth if nothing
 * changed meanwhile. Its children are then marked as removed, queued for release where the stage
 * tracks that, and dropped with the old container.
 */
#include "core/timeline/unload_in_place.hpp"

#include "core/player/update_context.hpp"
#include "gc/arena.hpp"

namespace pennon_timeline {
namespace {

// The complement of the depth, or, when something else holds it, the nearest
// free negative depth: the clip must not displace another child.
std::int32_t waiting_depth(const pennon_display::ChildContainer& c, const DisplayObject& clip, std::int32_t depth) {
    // Depth 5 waits at -6, and depth -6 at 5.
    std::int32_t want = -depth - 1;
    auto holder = c.child_at_depth(want);
    if (!holder || *holder == clip) return want;
    // The search goes outwards from here: around -6 it tries -5, -7, -4, -8. It counts in 64 bits
    // so that stepping past the 32-bit range can't overflow.
    std::int64_t centre = want < 0 ? want : -1;
    auto free_at = [&](std::int64_t d) {
        return d < 0 && d >= INT32_MIN && !c.child_at_depth(static_cast<std::int32_t>(d));
    };
    for (std::int64_t k = 0;; ++k) {
        if (free_at(centre + k)) return static_cast<std::int32_t>(centre + k);
        if (free_at(centre - k)) return static_cast<std::int32_t>(centre - k);
    }
}

void move_in_depth_list(UpdateContext& ctx, const DisplayObject& parent, const DisplayObject& clip, std::int32_t to) {
    // The list's key and the clip's own depth must agree, so both change here. insert_or_assign
    // would replace another occupant, so `to` has to be free.
    auto& c = pennon_display::container_write(ctx.mc, parent);
    c.remove_from_depth_list(clip);
    c.depth_list.insert_or_assign(to, clip);
    clip.base_mut().depth = to;
}

void unload(UpdateContext& ctx, const DisplayObject& clip) {
    namespace flag = pennon_display::flag;
    pennon_display::queue_unload(ctx, clip);
    // The Unload handlers run with the queued actions at the frame's action point.
    pennon_display::avm1_unload(ctx, clip);
    // Unloading marks a clip as leaving, but this one stays.
    clip.base_mut().flags &= ~(flag::AVM1_REMOVED | flag::AVM1_PENDING_REMOVAL);
}

}  // namespace

void avm1_unload_in_place(UpdateContext& ctx, const DisplayObject& clip) {
    namespace flag = pennon_display::flag;
    auto parent = clip.base().parent;
    if (parent && parent->kind() == Kind::MovieClip) {
        std::int32_t depth = clip.base().depth;
        std::int32_t aside = waiting_depth(*pennon_display::container_of(*parent), clip, depth);
        move_in_depth_list(ctx, *parent, clip, aside);
        unload(ctx, clip);
        const auto* c = pennon_display::container_of(*parent);
        // The container is read again, since the unload may have changed it. The clip goes back
        // only if it kept its parent and waiting place and its old depth is free.
        auto still = c->child_at_depth(aside);
        if (clip.base().parent && *clip.base().parent == *parent && still && *still == clip &&
            !c->child_at_depth(depth))
            move_in_depth_list(ctx, *parent, clip, depth);
    } else {
        unload(ctx, clip);
    }
    // The children leave the display list with the content.
    const auto* own = pennon_display::container_of(clip);
    auto stage = pennon_display::stage_record(ctx);
    for (const auto& child : own->render_list_ref()) {
        auto& b = child.base_mut();
        b.flags |= flag::REMOVED_FROM_LIST;
        // The flag keeps a child from being queued twice.
        if (!b.has(flag::RELEASE_QUEUED) && stage && stage->track_removed) {
            b.flags |= flag::RELEASE_QUEUED;
            stage.write(ctx.mc).removed_objects.push_back(child);
        }
    }
    auto& container = pennon_display::container_write(ctx.mc, clip);
    // Must follow the loop, which still reads the old list.
    container = pennon_display::ChildContainer(clip.base().is_action_script_3());
}

}  // namespace pennon_timeline
