// "added", "addedToStage", "removed" and "removedFromStage": one dispatcher
// that skips events nobody can hear, and the walks that carry the stage events
// through a subtree (parents before children, children in render order).
#include <algorithm>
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

// True when the event went to a script (which may have changed listeners or
// the tree).
bool dispatch_if_heard(UpdateContext& ctx, const DisplayObject& target, DisplayEvent e, bool heard_from_above) {
    auto obj = avm2_object(target);
    if (!obj) return false;
    if (!heard_from_above) {
        auto own = ctx.avm2.display_listener_summary(obj);
        if (own && !(*own & own_bit(e))) return false;
    }
    if (!ctx.avm2.set_up_globals(ctx)) return true;
    ctx.avm2.dispatch_display_event(ctx, obj, display_event_name(e));
    return true;
}

// A stage event through a subtree, parents before children, children in
// render order, each list taken before its walk. Each entry carries whether
// an ancestor listens, so an object asks only its own summary; an entry made
// before a script ran, or whose object has since changed parent, asks its
// ancestors again.
template <class Children>
void walk_subtree(UpdateContext& ctx, const DisplayObject& root, DisplayEvent e, Children&& children) {
    struct Entry {
        DisplayObject object;
        std::optional<DisplayObject> parent;
        bool from_above;
        std::uint64_t scripts_seen;
    };
    std::uint64_t scripts_ran = 0;
    std::vector<Entry> todo{Entry{root, root.base().parent, an_ancestor_listens(ctx, root, e), 0}};
    while (!todo.empty()) {
        Entry at = todo.back();
        todo.pop_back();
        const DisplayObject& o = at.object;
        bool from_above = at.from_above;
        if (at.scripts_seen != scripts_ran || o.base().parent != at.parent) from_above = an_ancestor_listens(ctx, o, e);
        const bool ran = dispatch_if_heard(ctx, o, e, from_above);
        if (ran) ++scripts_ran;
        const std::size_t first_kid = todo.size();
        bool below = false;
        bool asked = false;
        children(o, [&](const DisplayObject& kid) {
            if (!asked) {
                // Its own handler may have given an ancestor a listener.
                if (ran) from_above = an_ancestor_listens(ctx, o, e);
                below = from_above || listens_for_those_below(ctx, o, e);
                asked = true;
            }
            todo.push_back(Entry{kid, o, below, scripts_ran});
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

}  // namespace pennon_display
