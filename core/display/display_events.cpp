// "added", "addedToStage", "removed" and "removedFromStage": one dispatcher
// that skips events nobody can hear, and the walks that carry the stage events
// through a subtree (parents before children, children in render order).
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

bool can_be_heard(UpdateContext& ctx, const DisplayObject& target, GcErased obj, DisplayEvent e) {
    unsigned n = static_cast<unsigned>(e);
    auto own = ctx.avm2.display_listener_summary(obj);
    if (!own || (*own >> (2 * n) & 1)) return true;
    unsigned mask = bubbles(e) ? (3u << (2 * n)) : (2u << (2 * n));
    for (auto a = target.base().parent; a; a = a->base().parent) {
        auto aobj = avm2_object(*a);
        if (!aobj) continue;
        auto summary = ctx.avm2.display_listener_summary(aobj);
        if (!summary || (*summary & mask)) return true;
    }
    return false;
}

// Pre-order over a subtree without native recursion; `children` gives the
// objects to visit below one object, each list taken before its walk.
template <class Visit, class Children>
void walk_subtree(const DisplayObject& root, Visit&& visit, Children&& children) {
    std::vector<DisplayObject> todo{root};
    std::vector<DisplayObject> kids;
    while (!todo.empty()) {
        DisplayObject o = todo.back();
        todo.pop_back();
        visit(o);
        kids.clear();
        children(o, kids);
        for (auto it = kids.rbegin(); it != kids.rend(); ++it) todo.push_back(*it);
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
    walk_subtree(
        o, [&](const DisplayObject& d) { dispatch_display_event(ctx, d, DisplayEvent::AddedToStage); },
        [&](const DisplayObject& d, std::vector<DisplayObject>& out) {
            // A text field or video without an AS3 object stops here.
            if ((d.kind() == Kind::EditText || d.kind() == Kind::Video) && !avm2_object(d)) return;
            if (const auto* c = container_of(d)) {
                auto list = c->render_list();
                out.assign(list->begin(), list->end());
            } else if (d.kind() == Kind::Avm2Button) {
                if (auto s = d.as<Avm2ButtonRecord>()->current()) out.push_back(*s);
            }
        });
}

void dispatch_removed_from_stage_event(UpdateContext& ctx, const DisplayObject& o) {
    walk_subtree(
        o, [&](const DisplayObject& d) { dispatch_display_event(ctx, d, DisplayEvent::RemovedFromStage); },
        [&](const DisplayObject& d, std::vector<DisplayObject>& out) {
            if (const auto* c = container_of(d)) {
                auto list = c->render_list();
                out.assign(list->begin(), list->end());
            }
        });
}

}  // namespace pennon_display
