// Adding, moving, swapping, finding and removing children, with the delayed
// removal of AVM1 clips whose unload handlers must run first.
#include <algorithm>
#include <unordered_map>

#include "base/log.hpp"
#include "core/display/interactive.hpp"
#include "core/display/ops.hpp"
#include "core/player/gc_root.hpp"
#include "core/player/update_context.hpp"
#include "core/seams/script_seams.hpp"
#include "gc/arena.hpp"
#include "wstr/ops.hpp"

namespace pennon_display {
namespace {

constexpr const char* kContainerOpsTarget = "pennon_display::container";

// Smooth Motion: a child replaced or removed while it was watched marks its container.
void note_child_replaced(UpdateContext& ctx, const DisplayObject& container, const DisplayObject& old) {
    auto stage = stage_record(ctx);
    if (!stage || stage->in_frame_run) return;
    const auto* src = old.base().interpolation_source.get();
    // A child with no captured state counts as watched. A captured one counts only if it was shown
    // and still has the parent it had at capture, so callers must come here before they clear the
    // parent link.
    bool watched = !src || !src->captured;
    if (src && src->captured && src->shown) {
        const void* now = old.base().parent ? static_cast<const void*>(old.base().parent->gc().get()) : nullptr;
        watched = src->has_parent == (now != nullptr) && src->parent == now;
    }
    if (!watched) return;
    auto& b = container.base_mut();
    // The serial stored beside the flag ties the mark to the current capture.
    b.child_replaced_serial = stage->capture_serial;
    b.flags |= flag::CHILD_REPLACED;
}

void note_removed(UpdateContext& ctx, const DisplayObject& old) {
    auto& b = old.base_mut();
    b.flags |= flag::REMOVED_FROM_LIST;
    auto stage = stage_record(ctx);
    // RELEASE_QUEUED keeps an object from entering removed_objects twice, while the removed flag
    // above is set either way.
    if (!b.has(flag::RELEASE_QUEUED) && stage && stage->track_removed) {
        b.flags |= flag::RELEASE_QUEUED;
        stage.write(ctx.mc).removed_objects.push_back(old);
    }
}

bool has_unload_handler(UpdateContext& ctx, const DisplayObject& o) {
    if (o.kind() != Kind::MovieClip) return false;
    // The flag test comes first because it spares the property lookup. For onUnload, a failed read
    // or undefined means no handler, but any other value counts as one, null included.
    if (o.as<MovieClipRecord>()->clip_event_flags & swf::types::ClipEventFlag::UNLOAD) return true;
    auto obj = avm1_object(o);
    if (!obj) return false;
    auto v = ctx.avm1.get_property(ctx, obj, "onUnload");
    return v && !std::holds_alternative<pennon_core::Undefined>(*v);
}

}  // namespace

std::optional<DisplayObject> child_by_name(const DisplayObject& container, pennon_wstr::WStr name,
                                           bool case_sensitive) {
    const auto* c = container_of(container);
    // Scripts ask childless clips for names all the time (every member read).
    if (!c || (c->depth_list.empty() && c->render_list_ref().empty())) return std::nullopt;
    auto matches = [&](const DisplayObject& child) {
        const auto& n = child.base().name;
        if (!n) return false;
        return case_sensitive ? n->as_wstr() == name : pennon_wstr::ops::str_eq_ignore_case(n->as_wstr(), name);
    };
    // An engaged answer is final even when it holds no child. Only an index that can't tell lets
    // the search go on to the walk below.
    if (!c->has_pending_removals)
        if (const auto indexed = c->indexed_child_by_name(name, case_sensitive)) return *indexed;
    if (c->has_pending_removals) {
        // The map is ordered by depth, so the first match is the lowest depth:
        // a child waiting for its unload wins over a live one of the same name.
        for (const auto& [depth, child] : c->depth_list)
            if (matches(child)) return child;
        // While removals are pending only the depth list is searched, so a child found solely in
        // the render list is not returned.
        return std::nullopt;
    }
    // Here the first match in drawing order wins, whatever its depth.
    for (const auto& child : c->render_list_ref())
        if (matches(child)) return child;
    return std::nullopt;
}

std::optional<DisplayObject> insert_child_into_depth_list(UpdateContext& ctx, const DisplayObject& container,
                                                          std::int32_t depth, const DisplayObject& child) {
    // The depth must agree with the key used below, since remove_from_depth_list looks a child up
    // by its own depth. The render list is not touched, and the displaced child is left to the
    // caller.
    child.base_mut().depth = depth;
    set_parent(ctx, child, container);
    auto old = container_write(ctx.mc, container).insert_into_depth_list(depth, child);
    invalidate_cached_bitmap(container);
    return old;
}

void replace_at_depth(UpdateContext& ctx, const DisplayObject& container, const DisplayObject& child,
                      std::int32_t depth) {
    auto& c = container_write(ctx.mc, container);
    auto old = c.insert_into_depth_list(depth, child);
    bool old_stays = false;
    if (!old) {
        // At a free depth the child goes directly beneath its next higher neighbour. With A at
        // depth 1, B at 5 and a render list of [A, B], placing at 3 finds B in slot 1 and gives
        // [A, new, B]. With no higher neighbour, or one that is not in the render list, the child
        // goes on top.
        auto above = c.depth_list.upper_bound(depth);
        std::optional<std::size_t> at;
        if (above != c.depth_list.end()) at = c.render_index_of(above->second);
        auto& list = c.render_list_mut();
        const std::size_t slot = at ? *at : list.size();
        if (at) list.insert(list.begin() + static_cast<std::ptrdiff_t>(*at), child);
        else list.push_back(child);
        c.note_taken_in(child, slot);
    } else if (auto i = c.render_index_of(*old)) {
        auto& list = c.render_list_mut();
        old_stays = old->base().has(flag::PLACED_BY_SCRIPT);
        // A script-placed child stays drawn with the new one right above it: [A, old, B] becomes
        // [A, old, new, B], and the new child's slot is 2. Any other child is overwritten in its
        // slot, so the drawing order is kept.
        if (old_stays) list.insert(list.begin() + static_cast<std::ptrdiff_t>(*i) + 1, child);
        else list[*i] = child, c.note_render_removal(*old);
        c.note_taken_in(child, old_stays ? *i + 1 : *i);
    } else {
        PENNON_ERROR(kContainerOpsTarget, "ChildContainer::replace_at_depth: Previous child is not in render list");
        c.render_list_mut().push_back(child);
        c.note_taken_in(child, c.render_list_ref().size() - 1);
    }
    set_parent(ctx, child, container);
    child.base_mut().place_frame = 0;
    child.base_mut().depth = depth;
    if (old) {
        // This compares the old child's parent with the captured one, so it has to run before the
        // parent may be cleared below.
        note_child_replaced(ctx, container, *old);
        note_removed(ctx, *old);
        // The old child leaves as a removal takes it: an AVM1 one is unloaded
        // and keeps its link, an ActionScript 3 one with a script object no
        // longer has this parent (unless it stays drawn beside the new one).
        if (!c.is_action_script_3) avm1_unload(ctx, *old);
        else if (!old_stays && avm2_object(*old)) set_parent(ctx, *old, std::nullopt);
    }
    invalidate_cached_bitmap(container);
}

void insert_at_index(UpdateContext& ctx, const DisplayObject& container, const DisplayObject& child,
                     std::size_t index) {
    auto old_parent = child.base().parent;
    if (old_parent && !(*old_parent == container)) remove_child(ctx, *old_parent, child);
    // Taken after the child has left any other container and before it gets its new parent. A
    // child that still hangs from the stage here is not told again that it was added to it.
    DisplayObject top_before = topmost_ancestor(child);
    child.base_mut().place_frame = 0;
    set_parent(ctx, child, container);
    auto& c = container_write(ctx.mc, container);
    if (!c.is_action_script_3) child.base_mut().flags &= ~flag::AVM1_REMOVED;
    // The index counts positions without the child. Moving A to 2 in [A, B, C] first leaves [B,
    // C], then gives [B, C, A]; an index of 9 is clamped to the same place.
    if (auto i = c.render_index_of(child)) {
        if (*i != index) {
            auto& list = c.render_list_mut();
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(*i));
            std::size_t to = std::min(index, list.size());
            list.insert(list.begin() + static_cast<std::ptrdiff_t>(to), child);
            c.note_taken_in(child, to);
        }
    } else {
        auto& list = c.render_list_mut();
        std::size_t to = std::min(index, list.size());
        list.insert(list.begin() + static_cast<std::ptrdiff_t>(to), child);
        c.note_taken_in(child, to);
    }
    invalidate_cached_bitmap(container);
    // Without the AVM2 side set up no object has an AS3 object to hear these.
    if ((!old_parent || !(*old_parent == container)) && ctx.avm2.is_set_up()) {
        // Events go out last, when parent, lists and marks already agree, so a listener sees the
        // finished insertion. Reordering within the same container sends none.
        dispatch_display_event(ctx, child, DisplayEvent::Added);
        if (top_before.kind() != Kind::Stage && topmost_ancestor(container).kind() == Kind::Stage)
            dispatch_added_to_stage_event(ctx, child);
    }
}

// Both indices must exist, as at() throws otherwise. The swapped children keep their old cached
// slots, which render_index_of corrects on the next lookup.
void swap_at_index(UpdateContext& ctx, const DisplayObject& container, std::size_t a, std::size_t b) {
    auto& list = container_write(ctx.mc, container).render_list_mut();
    std::swap(list.at(a), list.at(b));
    invalidate_cached_bitmap(container);
}

void swap_at_depth(UpdateContext& ctx, const DisplayObject& clip, const DisplayObject& child, std::int32_t depth) {
    std::int32_t old_depth = child.base().depth;
    child.base_mut().depth = depth;
    set_parent(ctx, child, clip);
    auto& c = container_write(ctx.mc, clip);
    // With A at depth 2 and B at 6, moving A to 6 hands back B, which then takes depth 2, and the
    // two trade places in the render list.
    auto other = c.insert_into_depth_list(depth, child);
    if (other) {
        other->base_mut().depth = old_depth;
        child.base_mut().clip_depth = 0;
        other->base_mut().clip_depth = 0;
        other->base_mut().flags |= flag::TRANSFORMED_BY_SCRIPT;
        c.depth_list.insert_or_assign(old_depth, *other);
        auto i = c.render_index_of(child);
        auto j = c.render_index_of(*other);
        // If either child is missing from the render list, the drawing order stays as it was and
        // only the depths have changed.
        if (i && j) {
            auto& list = c.render_list_mut();
            std::swap(list[*i], list[*j]);
        } else {
            PENNON_ERROR(kContainerOpsTarget, "ChildContainer::swap_at_depth: A child is missing in the render list");
        }
    } else {
        c.depth_list.erase(old_depth);
        c.remove_from_render_list(child);
        // The child is already filed at `depth`, so lower_bound lands on it and the entry before
        // it is the neighbour below. Moving A from 1 to 5 beside B at 3 and C at 7 leaves [B, C]
        // drawn; B is in slot 0, so A goes to slot 1: [B, A, C]. With nothing below, the child
        // goes to the bottom.
        auto below = c.depth_list.lower_bound(depth);
        std::optional<DisplayObject> below_child;
        if (below != c.depth_list.begin()) below_child = std::prev(below)->second;
        auto& list = c.render_list_mut();
        std::size_t slot = 0;
        if (below_child) {
            if (auto k = c.render_index_of(*below_child)) {
                slot = *k + 1;
            } else {
                PENNON_ERROR(kContainerOpsTarget,
                             "ChildContainer::swap_at_depth: below_child is missing in the render list");
            }
        }
        list.insert(list.begin() + static_cast<std::ptrdiff_t>(slot), child);
        c.note_taken_in(child, slot);
        // Taken out and put back: noted again when it has work.
        if (child.base().flags & (flag::FRAME_WORK | flag::IN_FRAME_SCRIPTS)) c.note_frame_work(child);
    }
    invalidate_cached_bitmap(clip);
}

bool should_delay_removal(UpdateContext& ctx, const DisplayObject& child) {
    // Depth first over the containers below, without native recursion.
    std::vector<DisplayObject> todo{child};
    while (!todo.empty()) {
        DisplayObject o = todo.back();
        todo.pop_back();
        if (has_unload_handler(ctx, o)) return true;
        if (const auto* c = container_of(o)) {
            const auto& list = c->render_list_ref();
            // Pushed in reverse so that children are visited in drawing order; the search ends at
            // the first handler found.
            for (auto it = list.rbegin(); it != list.rend(); ++it) todo.push_back(*it);
        }
    }
    return false;
}

namespace {

// Whether each object of a subtree must wait for unload handlers, found in
// one pass from the leaves up (asking each child again would cost the square
// of the depth). Nothing runs scripts while the unload is queued, so the
// answers hold for the whole walk.
std::unordered_map<const DisplayObjectBase*, bool> delay_answers(UpdateContext& ctx, const DisplayObject& root) {
    struct Node {
        DisplayObject obj;
        std::size_t parent;
    };
    constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    std::vector<Node> order{Node{root, kNone}};
    // Parents are stored ahead of their children, which lets the second loop go backwards and
    // settle each child before its parent. The loop works by index because push_back may move the
    // vector it is reading.
    for (std::size_t i = 0; i < order.size(); ++i)
        if (const auto* c = container_of(order[i].obj))
            for (const auto& child : c->render_list_ref()) order.push_back(Node{child, i});
    std::vector<char> waits(order.size(), 0);
    for (std::size_t i = order.size(); i-- > 0;) {
        // An object already marked by a descendant is not asked itself. If root holds A and B, and
        // C under A has a handler, then C marks A, A marks root, and B stays false.
        if (!waits[i]) waits[i] = has_unload_handler(ctx, order[i].obj);
        if (waits[i] && order[i].parent != kNone) waits[order[i].parent] = 1;
    }
    std::unordered_map<const DisplayObjectBase*, bool> out;
    out.reserve(order.size());
    for (std::size_t i = 0; i < order.size(); ++i) out.emplace(order[i].obj.gc().get(), waits[i] != 0);
    return out;
}

}  // namespace

void queue_unload(UpdateContext& ctx, const DisplayObject& child) {
    auto answers = delay_answers(ctx, child);
    auto must_wait = [&](const DisplayObject& o) {
        auto it = answers.find(o.gc().get());
        // An object that was not in the subtree when the answers were collected is asked directly.
        return it != answers.end() ? it->second : should_delay_removal(ctx, o);
    };
    // The walk keeps its own stack: each frame holds a container's children as
    // they were when it was entered.
    struct Frame {
        DisplayObject obj;
        std::shared_ptr<const RenderList> children;
        std::size_t next = 0;
        bool waiting = false;  // a child that must wait was met: queue the rest
    };
    std::vector<Frame> stack;
    // The unload is queued on the way down, parent before children. The Unload event and the
    // pending flag follow when a frame is popped, children before parent.
    auto enter = [&](const DisplayObject& o) {
        ctx.avm1.queue_unload(ctx, o.erase());
        const auto* c = container_of(o);
        stack.push_back(Frame{o, c ? c->render_list() : nullptr});
    };
    enter(child);
    while (!stack.empty()) {
        Frame& f = stack.back();
        if (f.children && f.next < f.children->size()) {
            // The child is copied and `next` advanced before enter runs, because its push_back may
            // move the stack and leave `f` dangling.
            DisplayObject c = (*f.children)[f.next++];
            if (!f.waiting && must_wait(c)) f.waiting = true;
            // With children [A, B, C] of which only B must wait, A is removed at once while B and
            // C are both queued.
            if (f.waiting) enter(c);
            else remove_child_directly(ctx, c);
            continue;
        }
        DisplayObject done = f.obj;
        stack.pop_back();
        // The flag is set only after the event, so a clip that already has it was handled by an
        // earlier unload and does not get the event again.
        if (done.kind() == Kind::MovieClip && !done.base().has(flag::AVM1_PENDING_REMOVAL)) {
            if (auto io = InteractiveObject::from(done)) event_dispatch(ctx, *io, ClipEvent::of(ClipEventKind::Unload));
        }
        done.base_mut().flags |= flag::AVM1_PENDING_REMOVAL;
    }
}

void remove_child(UpdateContext& ctx, const DisplayObject& container, const DisplayObject& child) {
    const auto* c = container_of(container);
    if (!c) return;
    if (c->is_action_script_3 || !should_delay_removal(ctx, child)) {
        remove_child_directly(ctx, child);
        return;
    }
    // Already waiting for its unload: a second removal changes nothing.
    if (child.base().has(flag::AVM1_PENDING_REMOVAL)) return;
    // Must come before the depth changes below, since the entry is found through the child's
    // current depth. The child stays in the render list while it waits.
    container_write(ctx.mc, container).remove_from_depth_list(child);
    queue_unload(ctx, child);
    std::int32_t d = child.base().depth;
    // Depth 0 becomes -1 and 5 becomes -6. Subtracting one gives depth 0 a negative place too, and
    // even the largest depth does not overflow. A depth that is already negative is kept.
    if (d >= 0) d = -d - 1;
    child.base_mut().depth = d;
    auto& cw = container_write(ctx.mc, container);
    cw.has_pending_removals = true;
    cw.depth_list.insert_or_assign(d, child);
    invalidate_cached_bitmap(container);
}

void remove_child_directly(UpdateContext& ctx, const DisplayObject& child) {
    // The events go out before anything changes, so listeners still find the child in place.
    if (avm2_object(child)) {
        dispatch_display_event(ctx, child, DisplayEvent::Removed);
        if (is_on_stage(child)) dispatch_removed_from_stage_event(ctx, child);
    }
    // Read only after the events, because a listener may have moved or removed the child. It is a
    // copy, so it stays usable once the child's own link is cleared.
    auto parent = child.base().parent;
    if (!parent || !parent->is_container()) return;
    auto& c = container_write(ctx.mc, *parent);
    c.remove_from_depth_list(child);
    // A child that was not being drawn ends here, with no removal note and no unload.
    if (!c.remove_from_render_list(child)) return;
    note_removed(ctx, child);
    if (!child.base().has(flag::TIMELINE_REMOVED)) note_child_replaced(ctx, *parent, child);
    const auto& b = child.base();
    // Only a child that the timeline placed and named clears the parent's property of that name;
    // script-placed children leave it alone.
    if (!b.has(flag::PLACED_BY_SCRIPT) && b.has(flag::HAS_EXPLICIT_NAME) && b.name && avm2_object(*parent) &&
        b.is_action_script_3()) {
        std::string name = pennon_wstr::WStrToUtf8(b.name->as_wstr()).to_utf8_lossy().into_string();
        auto v = ctx.avm2.get_property(ctx, avm2_object(*parent), name);
        bool set =
            v && !std::holds_alternative<pennon_core::Undefined>(*v) && !std::holds_alternative<pennon_core::Null>(*v);
        // A property that is undefined, already null or unreadable is not written. A failed write
        // is logged and the removal goes on.
        if (set) {
            if (auto r = ctx.avm2.set_public_property(ctx, avm2_object(*parent), name, pennon_core::Null{}); !r)
                PENNON_ERROR(kContainerOpsTarget, "Error setting AVM2 child named \"{}\" to null: {}", name,
                             r.error().message);
        }
    }
    if (c.is_action_script_3) {
        // An ActionScript 3 child without a script object keeps its parent link, as an AVM1 child
        // does.
        if (avm2_object(child)) set_parent(ctx, child, std::nullopt);
    } else {
        avm1_unload(ctx, child);
    }
    invalidate_cached_bitmap(*parent);
}

// Drops the depth entry alone: the child is still drawn and keeps its parent and its depth value.
void remove_child_from_depth_list(UpdateContext& ctx, const DisplayObject& clip, const DisplayObject& child) {
    container_write(ctx.mc, clip).remove_from_depth_list(child);
    invalidate_cached_bitmap(clip);
}

}  // namespace pennon_display
