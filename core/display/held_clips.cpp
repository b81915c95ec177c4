// The stage's held clips.
#include "core/display/held_clips.hpp"

#include <algorithm>

#include "core/display/kinds.hpp"
#include "core/display/ops.hpp"
#include "core/player/update_context.hpp"
#include "core/seams/player_seams.hpp"
#include "core/seams/stage_renderer.hpp"

namespace pennon_display {

namespace {

bool timeline_jumps(pennon_core::UpdateContext& ctx, const DisplayObject& clip) {
    const auto* renderer = ctx.seams ? ctx.seams->stage_renderer : nullptr;
    return renderer && renderer->timeline_jumps(clip);
}

// A source counts only if it was captured under this same parent, compared by address. A child
// that sat in another container at capture time is therefore held without a source.
bool source_usable_under(const DisplayObjectBase& b, const DisplayObject& parent) {
    const auto* src = b.interpolation_source.get();
    return src && src->captured && src->shown && src->has_parent &&
           src->parent == static_cast<const void*>(parent.gc().get());
}

}  // namespace

// Nothing is marked until the stage, the parent and the container have passed their tests.
// Placement values are copied, so a goto that moves a child doesn't disturb the picture; a child
// changed in place needs keep_old_content first.
void hold_clip(pennon_core::UpdateContext& ctx, const DisplayObject& clip) {
    auto stage = stage_record(ctx);
    if (!stage || !stage->frame_interpolation || stage->in_frame_run || stage->in_render) return;
    auto& b = clip.base_mut();
    if (!b.parent || b.has(flag::HELD_CLIP)) return;
    const auto* children = container_of(clip);
    if (!children) return;
    auto list = std::make_shared<std::vector<HeldChild>>();
    for (const auto& child : children->render_list_ref()) {
        auto& cb = child.base_mut();
        cb.set(flag::HELD_CONTENT, true);
        HeldChild h;
        h.child = child;
        if (source_usable_under(cb, clip)) h.source = *cb.interpolation_source;
        h.matrix = cb.matrix;
        h.color_transform = cb.color_transform;
        h.depth = cb.depth;
        h.clip_depth = cb.clip_depth;
        h.visible = cb.has(flag::VISIBLE);
        // A child carrying both flags counts as not timeline driven.
        h.timeline_driven = cb.has(flag::INSTANTIATED_BY_TIMELINE) && !cb.has(flag::TRANSFORMED_BY_SCRIPT);
        list->push_back(std::move(h));
    }
    HeldClip held{clip, std::move(list), timeline_jumps(ctx, clip)};
    auto& s = stage.write(ctx.mc);
    s.held_clips.push_back(std::move(held));
    // Set together with the new entry, so the test above keeps a clip to one entry in held_clips.
    b.set(flag::HELD_CLIP, true);
    b.set(flag::DRAWN_FROM_HELD, false);
}

// The flag spares unheld clips the search. The result is a copy sharing the child list, so it
// stays usable after drop_held_clips.
std::optional<HeldClip> held_in(const DisplayObject& stage, const DisplayObject& clip) {
    if (stage.kind() != Kind::Stage || !clip.base().has(flag::HELD_CLIP)) return std::nullopt;
    for (const auto& h : stage.as<StageRecord>()->held_clips)
        if (h.held_object == clip) return h;
    return std::nullopt;
}

std::optional<HeldClip> held(pennon_core::UpdateContext& ctx, const DisplayObject& clip) {
    auto stage = stage_of(ctx);
    if (!stage) return std::nullopt;
    return held_in(*stage, clip);
}

void keep_old_content(pennon_core::UpdateContext& ctx, const DisplayObject& clip, const DisplayObject& child,
                      const DisplayObject& copy) {
    auto stage = stage_record(ctx);
    if (!stage || !clip.base().has(flag::HELD_CLIP)) return;
    auto& s = stage.write(ctx.mc);
    for (auto& h : s.held_clips) {
        if (!(h.held_object == clip) || !h.children) continue;
        const auto& old = *h.children;
        const auto it = std::find_if(old.begin(), old.end(), [&](const HeldChild& c) { return c.child == child; });
        if (it == old.end()) return;
        // The list is copied rather than edited because HeldClip values returned by held_in may
        // share it. With children A, B, C and B about to change, the new list is A, copy, C; the
        // matrix, depth and source of B's entry stay as held.
        auto list = std::make_shared<std::vector<HeldChild>>(old);
        (*list)[static_cast<std::size_t>(it - old.begin())].child = copy;
        // The mark follows the entry: drop_held_clips reaches just the objects in the list, so a
        // mark left on the replaced child would outlive the hold.
        child.base_mut().set(flag::HELD_CONTENT, false);
        copy.base_mut().set(flag::HELD_CONTENT, true);
        h.children = std::move(list);
        return;
    }
}

void drop_held_clips(pennon_core::UpdateContext& ctx) {
    auto stage = stage_record(ctx);
    if (!stage || stage->held_clips.empty()) return;
    auto& s = stage.write(ctx.mc);
    // Marks are cleared before the list is emptied, since its entries are the way to the marked
    // objects.
    for (const auto& h : s.held_clips) {
        h.held_object.base_mut().set(flag::HELD_CLIP, false);
        if (h.children)
            for (const auto& c : *h.children) c.child.base_mut().set(flag::HELD_CONTENT, false);
    }
    s.held_clips.clear();
}

}  // namespace pennon_display
