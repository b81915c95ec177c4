// "added", "addedToStage", "removed" and "removedFromStage": one dispatcher
// that skips events nobody can hear, the walks that carry the stage events
// through a subtree (parents before children, children in render order), and
// the per-subtree mark of stage-event listeners those walks go by.
#include <algorithm>
#include <atomic>
#include <optional>
#include <vector>

#include "core/display/ops.hpp"
#include "core/player/update_context.hpp"
#include "core/seams/script_seams.hpp"

namespace pennon_display {

const char* display_event_name(DisplayEvent e) noexcept {
    switch (e) {
        case DisplayEvent::Added: return "added";
        case DisplayEvent::AddedToStage: return "addedToStage";
        case DisplayEvent::Removed: return "removed";
        case DisplayEvent::RemovedFromStage: return "removedFromStage";
    }
    return "";
}

namespace {

bool bubbles(DisplayEvent e) { return e == DisplayEvent::Added || e == DisplayEvent::Removed; }

unsigned own_bit(DisplayEvent e) { return 1u << (2 * static_cast<unsigned>(e)); }
unsigned ancestor_mask(DisplayEvent e) { return bubbles(e) ? 3 * own_bit(e) : 2 * own_bit(e); }

// Whether `o`, as an ancestor, makes the event heard below it.
bool listens_for_those_below(UpdateContext& ctx, const DisplayObject& o, DisplayEvent e) {
    auto obj = avm2_object(o);
    if (!obj) return false;
    auto summary = ctx.avm2.display_listener_summary(obj);
    return !summary || (*summary & ancestor_mask(e));
}

bool an_ancestor_listens(UpdateContext& ctx, const DisplayObject& target, DisplayEvent e) {
    for (auto a = target.base().parent; a; a = a->base().parent)
        if (listens_for_those_below(ctx, *a, e)) return true;
    return false;
}

bool can_be_heard(UpdateContext& ctx, const DisplayObject& target, GcErased obj, DisplayEvent e) {
    auto own = ctx.avm2.display_listener_summary(obj);
    if (!own || (*own & own_bit(e))) return true;
    return an_ancestor_listens(ctx, target, e);
}

void dispatch_if_heard(UpdateContext& ctx, const DisplayObject& target, DisplayEvent e, bool heard_from_above) {
    auto obj = avm2_object(target);
    if (!obj) return;
    if (!heard_from_above) {
        auto own = ctx.avm2.display_listener_summary(obj);
        if (own && !(*own & own_bit(e))) return;
    }
    if (!ctx.avm2.set_up_globals(ctx)) return;
    ctx.avm2.dispatch_display_event(ctx, obj, display_event_name(e));
}

// Whether the object's own listeners keep its STAGE_LISTENERS.
bool listens_for_stage_events(UpdateContext& ctx, const DisplayObject& o) {
    auto obj = avm2_object(o);
    if (!obj) return false;
    auto summary = ctx.avm2.display_listener_summary(obj);
    return !summary || (*summary & kStageEventListenerBits);
}

// After the object's subtree was walked: nothing at or below it listens any
// more. Its render list is what a walk goes down; a child linked to it but
// not listed comes back through set_parent, which carries its flag up.
bool may_drop_stage_listeners(UpdateContext& ctx, const DisplayObject& o) {
    if (o.base().marks & mark_bit::KEEPS_STAGE_LISTENERS) return false;
    // A button's states take and leave their parent link as they show.
    if (o.kind() == Kind::Avm2Button) return false;
    if (const auto* c = container_of(o)) {
        if (c->holds_copied_children()) return false;
        for (const auto& kid : c->render_list_ref())
            if (kid.base().has(flag::STAGE_LISTENERS)) return false;
    }
    return !listens_for_stage_events(ctx, o);
}

// Goes up whenever what an_ancestor_listens reads may have changed: a
// stage-event listener added or removed, a parent link or a script object
// written. Shared by every player of the process: another's change only
// makes a walk ask again.
std::atomic<std::uint64_t> g_listening_changes{0};

std::uint64_t listening_changes() noexcept { return g_listening_changes.load(std::memory_order_relaxed); }

// A stage event through a subtree, parents before children, children in
// render order, each list taken before its walk. Each entry carries whether
// an ancestor listens, so an object asks only its own summary; an entry made
// before listeners or the tree changed, or whose object has since changed
// parent, asks its ancestors again. An object that hears nothing from above
// and has nothing at or below it listening (no STAGE_LISTENERS) is passed
// over with its subtree: nothing there could be dispatched to, so no script
// runs there.
template <class Children>
void walk_subtree(UpdateContext& ctx, const DisplayObject& root, DisplayEvent e, Children&& children) {
    struct Entry {
        DisplayObject object;
        std::optional<DisplayObject> parent;
        bool from_above;
        // Taken after the object's subtree: its flag is dropped when nothing
        // below listens any more.
        bool after_subtree;
        std::uint64_t changes_seen;
    };
    std::vector<Entry> todo{
        Entry{root, root.base().parent, an_ancestor_listens(ctx, root, e), false, listening_changes()}};
    while (!todo.empty()) {
        Entry at = todo.back();
        todo.pop_back();
        const DisplayObject& o = at.object;
        if (at.after_subtree) {
            if (o.base().has(flag::STAGE_LISTENERS) && may_drop_stage_listeners(ctx, o))
                o.base_mut().flags &= ~flag::STAGE_LISTENERS;
            continue;
        }
        bool from_above = at.from_above;
        std::uint64_t seen = at.changes_seen;
        if (seen != listening_changes() || o.base().parent != at.parent) {
            seen = listening_changes();
            from_above = an_ancestor_listens(ctx, o, e);
        }
        const bool listens_below = o.base().has(flag::STAGE_LISTENERS);
        if (!from_above && !listens_below) continue;
        dispatch_if_heard(ctx, o, e, from_above);
        if (listens_below) todo.push_back(Entry{o, std::nullopt, false, true, 0});
        const std::size_t first_kid = todo.size();
        bool below = false;
        bool asked = false;
        children(o, [&](const DisplayObject& kid) {
            if (!asked) {
                // Its own handler may have given an ancestor a listener.
                if (seen != listening_changes()) {
                    seen = listening_changes();
                    from_above = an_ancestor_listens(ctx, o, e);
                }
                below = from_above || listens_for_those_below(ctx, o, e);
                asked = true;
            }
            todo.push_back(Entry{kid, o, below, false, seen});
        });
        std::reverse(todo.begin() + static_cast<std::ptrdiff_t>(first_kid), todo.end());
    }
}

}  // namespace

void dispatch_display_event(UpdateContext& ctx, const DisplayObject& target, DisplayEvent e) {
    auto obj = avm2_object(target);
    if (!obj || !can_be_heard(ctx, target, obj, e)) return;
    if (!ctx.avm2.set_up_globals(ctx)) return;
    ctx.avm2.dispatch_display_event(ctx, obj, display_event_name(e));
}

void dispatch_added_to_stage_event(UpdateContext& ctx, const DisplayObject& o) {
    walk_subtree(ctx, o, DisplayEvent::AddedToStage, [&](const DisplayObject& d, auto&& add) {
        // A text field or video without an AS3 object stops here.
        if ((d.kind() == Kind::EditText || d.kind() == Kind::Video) && !avm2_object(d)) return;
        if (const auto* c = container_of(d)) {
            auto list = c->render_list();
            for (const auto& kid : *list) add(kid);
        } else if (d.kind() == Kind::Avm2Button) {
            if (auto s = d.as<Avm2ButtonRecord>()->current()) add(*s);
        }
    });
}

void dispatch_removed_from_stage_event(UpdateContext& ctx, const DisplayObject& o) {
    walk_subtree(ctx, o, DisplayEvent::RemovedFromStage, [&](const DisplayObject& d, auto&& add) {
        if (const auto* c = container_of(d)) {
            auto list = c->render_list();
            for (const auto& kid : *list) add(kid);
        }
    });
}

void note_stage_event_listener(const DisplayObject& o) {
    note_stage_event_listeners_changed();
    set_flag_upwards(o, flag::STAGE_LISTENERS);
}

void note_stage_event_listeners_changed() noexcept { g_listening_changes.fetch_add(1, std::memory_order_relaxed); }

void carry_stage_listeners_up(const DisplayObject& o) {
    note_stage_event_listeners_changed();
    if (o.base().has(flag::STAGE_LISTENERS) && o.base().parent) set_flag_upwards(o, flag::STAGE_LISTENERS);
}

void keep_stage_listeners_of_copy(DisplayObjectBase& copy) {
    copy.marks |= mark_bit::KEEPS_STAGE_LISTENERS;
    copy.flags |= flag::STAGE_LISTENERS;
}

}  // namespace pennon_display
