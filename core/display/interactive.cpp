// Clip-event delivery and the per-kind rules of interactive objects.
#include "core/display/interactive.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

#include "core/backend/ui.hpp"
#include "core/display/focus_tracker.hpp"
#include "core/display/ops.hpp"
#include "core/player/update_context.hpp"
#include "core/seams/player_seams.hpp"
#include "core/seams/script_seams.hpp"

namespace pennon_display {

using pennon_core::MouseCursor;
using pennon_core::ScriptEvent;

// --- handle ---

InteractiveKind InteractiveObject::kind_of(Kind k) noexcept {
    switch (k) {
        case Kind::Stage: return InteractiveKind::Stage;
        case Kind::Avm1Button: return InteractiveKind::Avm1Button;
        case Kind::Avm2Button: return InteractiveKind::Avm2Button;
        case Kind::MovieClip: return InteractiveKind::MovieClip;
        case Kind::EditText: return InteractiveKind::EditText;
        case Kind::TextLine: return InteractiveKind::TextLine;
        // Kinds that aren't interactive also land here, so the answer means something only for a
        // kind that is_interactive() accepts; from() makes that check before it builds a handle.
        default: return InteractiveKind::LoaderDisplay;
    }
}

Kind InteractiveObject::display_kind(InteractiveKind k) noexcept {
    // Indexed by the enum's value, so the order must follow InteractiveKind from 0 to 6: EditText
    // is 4 and picks kinds[4], Kind::EditText. A kind added to the enum needs its entry at the
    // same position.
    constexpr std::array<Kind, 7> kinds = {Kind::Stage,    Kind::Avm1Button, Kind::Avm2Button,   Kind::MovieClip,
                                           Kind::EditText, Kind::TextLine,   Kind::LoaderDisplay};
    return kinds[static_cast<std::size_t>(k)];
}

std::optional<InteractiveObject> InteractiveObject::from(const DisplayObject& o) {
    // The constructor is private, so this test is what lets base() cast the record to
    // InteractiveObjectBase without checking again. An empty handle gives none as well.
    if (!o || !o.is_interactive()) return std::nullopt;
    return InteractiveObject(o);
}

pennon_core::DisplayKinds& display_kinds(UpdateContext& ctx) { return ctx.seams->kinds; }

bool operator==(const ClipEvent& a, const ClipEvent& b) noexcept {
    // After the kinds match, just the field that this kind carries is compared. Two Press events
    // with index 0 and 1 differ, while two MouseMove events are equal whatever their other fields
    // hold.
    if (a.kind != b.kind) return false;
    switch (a.kind) {
        case ClipEventKind::DragOut:
        case ClipEventKind::DragOver:
        case ClipEventKind::RollOut:
        case ClipEventKind::RollOver: return a.other == b.other;
        case ClipEventKind::KeyPress: return a.key_code == b.key_code;
        case ClipEventKind::Press:
        case ClipEventKind::Release: return a.index == b.index;
        case ClipEventKind::MouseWheel: return a.delta == b.delta;
        default: return true;
    }
}

namespace {

bool visible(const DisplayObject& o) { return o.base().has(flag::VISIBLE); }
bool as3(const DisplayObject& o) { return o.base().is_action_script_3(); }
bool mouse_enabled(const InteractiveObject& o) { return o.base().has_interactive(interactive_flag::MOUSE_ENABLED); }

// The events that a movie clip takes in its role as a button. filter_clip_event holds these back
// from a hidden or disabled clip and lets the remaining kinds through.
bool is_button_event(ClipEventKind k) {
    switch (k) {
        case ClipEventKind::DragOut:
        case ClipEventKind::DragOver:
        case ClipEventKind::KeyPress:
        case ClipEventKind::Press:
        case ClipEventKind::RollOut:
        case ClipEventKind::RollOver:
        case ClipEventKind::Release:
        case ClipEventKind::ReleaseOutside: return true;
        default: return false;
    }
}

// Kinds offered to the children before the object itself. For the others propagate_to_children
// returns false at once, so they reach just the object they were sent to.
bool propagates(ClipEventKind k) {
    switch (k) {
        case ClipEventKind::KeyUp:
        case ClipEventKind::KeyDown:
        case ClipEventKind::KeyPress:
        case ClipEventKind::MouseUp:
        case ClipEventKind::MouseDown:
        case ClipEventKind::MouseMove: return true;
        default: return false;
    }
}

bool is_key_event(ClipEventKind k) {
    return k == ClipEventKind::KeyUp || k == ClipEventKind::KeyDown || k == ClipEventKind::KeyPress;
}

bool button_mode(UpdateContext& ctx, const DisplayObject& clip) {
    // Without clip rules no clip is in button mode, whereas a missing rule for `enabled` below
    // counts as enabled: an absent rule must not mute a button.
    auto* rules = display_kinds(ctx).movie_clip.get();
    return rules && rules->is_button_mode(ctx, clip);
}

bool avm2_button_enabled(UpdateContext& ctx, const DisplayObject& o) {
    auto* rules = display_kinds(ctx).avm2_button.get();
    return rules ? rules->enabled(o) : true;
}

bool edit_text_editable(UpdateContext& ctx, const DisplayObject& o) {
    auto* rules = display_kinds(ctx).edit_text.get();
    return rules && rules->is_editable(o);
}

bool edit_text_selectable(UpdateContext& ctx, const DisplayObject& o) {
    auto* rules = display_kinds(ctx).edit_text.get();
    return rules && rules->is_selectable(o);
}

// The AVM1 "useHandCursor"/"tabEnabled" reading: nothing when the property is
// undefined, missing or unreadable, so the rule's default applies.
std::optional<bool> avm1_flag(UpdateContext& ctx, const DisplayObject& o, std::string_view name) {
    auto obj = avm1_object(o);
    if (!obj) return std::nullopt;
    // Read first as a raw value, because the boolean reading alone could not tell an unset
    // property from one set to false. Callers rely on that difference: unset falls back to the
    // kind's default, false overrides it.
    auto v = ctx.avm1.get_property(ctx, obj, name);
    if (!v || std::holds_alternative<pennon_core::Undefined>(*v)) return std::nullopt;
    return get_avm1_boolean_property(ctx, o, name);
}

}  // namespace

bool movie_clip_enabled(UpdateContext& ctx, const DisplayObject& clip) {
    if (as3(clip)) {
        auto* rules = display_kinds(ctx).movie_clip.get();
        // A clip counts as enabled when there are no clip rules to ask.
        return rules ? rules->as3_enabled(clip) : true;
    }
    return get_avm1_boolean_property(ctx, clip, "enabled");
}

bool movie_clip_tab_children_avm1(UpdateContext& ctx, const DisplayObject& clip) {
    auto* rules = display_kinds(ctx).movie_clip.get();
    return rules ? rules->is_tab_children_avm1(ctx, clip) : true;
}

// --- delivery ---

bool handle_clip_event(UpdateContext& ctx, const InteractiveObject& o, const ClipEvent& event) {
    // Tested whatever the event kind and ahead of propagation, so an object with the flag off also
    // keeps the event from its children.
    if (!mouse_enabled(o)) return false;
    if (!filter_clip_event(ctx, o, event)) return false;
    // Children come before the object's own handler, and the first one to report true ends the
    // delivery. The result tells the caller whether somebody took the event.
    if (propagate_to_children(ctx, o, event)) return true;
    return event_dispatch(ctx, o, event);
}

bool filter_clip_event(UpdateContext& ctx, const InteractiveObject& o, const ClipEvent& event) {
    const auto& d = o.display();
    switch (o.kind()) {
        case InteractiveKind::Stage: return true;
        case InteractiveKind::Avm1Button: {
            // State 0 is up. A button hidden while over or down (1 or 2) still gets its events, so
            // it can finish the interaction; a hidden one at rest gets none.
            if (!visible(d) && d.as<Avm1ButtonRecord>()->state == 0) return false;
            if (event.kind == ClipEventKind::KeyPress) {
                const auto& parent = d.base().parent;
                // A button that sits directly inside another AVM1 button takes no KeyPress. Just
                // the immediate parent is looked at, so a clip between the two lifts the
                // restriction.
                if (parent && parent->kind() == Kind::Avm1Button) return false;
            }
            return true;
        }
        case InteractiveKind::Avm2Button:
            if (!visible(d)) return false;
            // KeyPress skips the enabled test here and for clips below: a disabled button still
            // passes the filter for keys, though a hidden one does not.
            return event.kind == ClipEventKind::KeyPress || avm2_button_enabled(ctx, d);
        case InteractiveKind::MovieClip:
            // Events outside the button set, such as MouseMove or KeyDown, pass even for a hidden
            // or disabled clip.
            if (!is_button_event(event.kind)) return true;
            // ReleaseOutside gets through to a hidden clip, so a clip hidden while pressed can
            // still learn of the release. The enabled test on the next line applies to it all the
            // same.
            if (!visible(d) && event.kind != ClipEventKind::ReleaseOutside) return false;
            return event.kind == ClipEventKind::KeyPress || movie_clip_enabled(ctx, d);
        case InteractiveKind::EditText:
            // Key events, mouse moves and releases stop here for a text field; no other route in
            // the walk brings them to it.
            return event.kind == ClipEventKind::Press || event.kind == ClipEventKind::MouseWheel;
        case InteractiveKind::TextLine: return false;
        // event_dispatch has no handler for this kind, so the answer decides only whether the
        // event may go on to the loader's children.
        case InteractiveKind::LoaderDisplay: return visible(d);
    }
    return false;
}

bool propagate_to_children(UpdateContext& ctx, const InteractiveObject& o, const ClipEvent& event) {
    // False means that no descendant took the event, not that the delivery failed; the caller then
    // tries the object itself.
    if (!propagates(event.kind)) return false;
    std::vector<DisplayObject> order;
    const auto& d = o.display();
    switch (o.kind()) {
        case InteractiveKind::Stage:
        case InteractiveKind::Avm1Button:
        case InteractiveKind::MovieClip:
        case InteractiveKind::LoaderDisplay: {
            // A snapshot: handlers may change the children meanwhile.
            auto list = container_of(d)->render_list();
            order.assign(list->begin(), list->end());
            // The render list runs from back to front. Mouse events are offered to the frontmost
            // child first, hence the reversal; key events keep the render order.
            if (!is_key_event(event.kind)) std::reverse(order.begin(), order.end());
            break;
        }
        case InteractiveKind::Avm2Button:
            // Only the state now showing is offered the event. When that state is empty the list
            // stays empty and the result is false.
            if (auto s = d.as<Avm2ButtonRecord>()->current()) order.push_back(*s);
            break;
        case InteractiveKind::EditText:
        case InteractiveKind::TextLine: return false;
    }
    for (const auto& child : order) {
        auto io = InteractiveObject::from(child);
        // The loop repeats the steps of handle_clip_event for each child. A child that is not
        // interactive, has its mouse flag off or fails the filter is passed over together with
        // everything below it.
        if (!io || !mouse_enabled(*io)) continue;
        if (!filter_clip_event(ctx, *io, event)) continue;
        // Depth first: a grandchild gets its chance before the child that holds it, and once one
        // of them returns true the remaining siblings are not asked.
        if (propagate_to_children(ctx, *io, event)) return true;
        if (event_dispatch(ctx, *io, event)) return true;
    }
    return false;
}

bool event_dispatch(UpdateContext& ctx, const InteractiveObject& o, const ClipEvent& event) {
    // Each handler is tested before use, so an event for a kind without one counts as not taken.
    auto& k = display_kinds(ctx);
    const auto& d = o.display();
    switch (o.kind()) {
        case InteractiveKind::Avm1Button: return k.avm1_button && k.avm1_button->dispatch(ctx, d, event);
        case InteractiveKind::Avm2Button: return k.avm2_button && k.avm2_button->dispatch(ctx, d, event);
        case InteractiveKind::MovieClip: return k.movie_clip && k.movie_clip->dispatch(ctx, d, event);
        case InteractiveKind::EditText: return k.edit_text && k.edit_text->dispatch(ctx, d, event);
        // Stage, text lines and loader displays have no handler of their own here; they merely
        // pass events down through propagate_to_children.
        default: return false;
    }
}

std::int32_t wheel_lines(const pennon_core::MouseWheelDelta& d) {
    // A delta not given in lines counts 100 units to the line. An amount of 250 becomes 2.5 and,
    // cut toward zero by the final cast, 2; -250 gives -2, and 99 gives 0.
    double v = d.unit == pennon_core::MouseWheelDelta::Unit::Lines ? d.amount : d.amount / 100.0;
    // Must come before the range tests: every ordered comparison with NaN is false, so it would
    // slip past both and reach a cast that is undefined for it.
    if (std::isnan(v)) return 0;
    // Both limits are exact as doubles. Casting a double outside the 32-bit range is undefined, so
    // out-of-range values are clamped before the cast.
    if (v >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
    if (v <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(v);
}

namespace {

pennon_core::ScriptEventResult send_mouse(UpdateContext& ctx, const DisplayObject& target, std::string_view type,
                                          std::optional<DisplayObject> related, bool bubbles, std::uint8_t button,
                                          std::int32_t delta = 0, bool simulate = false) {
    // All the AS3 mouse and roll events of this code are built here. `related` travels as the
    // erased display object and is left at its default when there is none.
    ScriptEvent e;
    e.type = type;
    if (related) e.related = related->erase();
    e.bubbles = bubbles;
    e.button = button;
    e.delta = delta;
    e.simulate = simulate;
    return ctx.avm2.dispatch_event(ctx, avm2_object(target), target.erase(), e);
}

// A press counts as handled when its down event or the matching click is heard.
bool press_and_click(UpdateContext& ctx, const DisplayObject& t, std::string_view down, std::string_view click,
                     std::uint8_t button) {
    // The click goes out only if the down event was not handled, and it carries the simulate mark
    // that the click sent on Release does not. Callers use the result solely to learn whether the
    // press found a taker.
    if (send_mouse(ctx, t, down, std::nullopt, true, button).handled) return true;
    return send_mouse(ctx, t, click, std::nullopt, true, button, 0, true).handled;
}

}  // namespace

bool event_dispatch_to_avm2(UpdateContext& ctx, const InteractiveObject& o, const ClipEvent& event) {
    const auto& t = o.display();
    // The AS3 object is the event's target, so without one there is nothing to send to. AVM1
    // buttons are excluded even when their movie is an ActionScript 3 one.
    if (!as3(t) || !avm2_object(t) || o.kind() == InteractiveKind::Avm1Button) return false;
    // A selectable field made from static text answers no AS3 mouse events;
    // the text subsystem keeps such fields from holding an AS3 object.
    if (!ctx.avm2.is_set_up() && !ctx.avm2.set_up_globals(ctx)) return false;
    // The button numbers written into the events. Plain moves, rolls and the wheel carry the left
    // button's number too.
    constexpr std::uint8_t L = 1, R = 2, M = 3;
    using K = ClipEventKind;
    switch (event.kind) {
        case K::MouseUpInside: return send_mouse(ctx, t, "mouseUp", std::nullopt, true, L).handled;
        case K::RightMouseUpInside: return send_mouse(ctx, t, "rightMouseUp", std::nullopt, true, R).handled;
        case K::MiddleMouseUpInside: return send_mouse(ctx, t, "middleMouseUp", std::nullopt, true, M).handled;
        case K::MouseMoveInside: return send_mouse(ctx, t, "mouseMove", std::nullopt, true, L).handled;
        case K::Press: return press_and_click(ctx, t, "mouseDown", "click", L);
        case K::RightPress: return press_and_click(ctx, t, "rightMouseDown", "rightClick", R);
        case K::MiddlePress: return press_and_click(ctx, t, "middleMouseDown", "middleClick", M);
        case K::RollOut: {
            // On leaving, mouseOut goes first and the rollOut events follow. Both results are
            // stored before they are combined, because `||` on the calls themselves would skip the
            // second dispatch once the first was handled.
            bool a = send_mouse(ctx, t, "mouseOut", event.other, true, L).handled;
            auto to = event.other ? InteractiveObject::from(*event.other) : std::nullopt;
            bool b = dispatch_roll_events(ctx, "rollOut", t, to);
            return a || b;
        }
        case K::RollOver: {
            auto from = event.other ? InteractiveObject::from(*event.other) : std::nullopt;
            // Entering is the mirror image: the rollOver events go first, then mouseOver. As
            // above, both are sent whatever the first returns.
            bool a = dispatch_roll_events(ctx, "rollOver", t, from);
            bool b = send_mouse(ctx, t, "mouseOver", event.other, true, L).handled;
            return a || b;
        }
        case K::Release: {
            // Odd indices are the second click of a pair: 0 is a click, 1 a doubleClick, 2 a click
            // again, 3 a doubleClick. With the flag off each of them is a plain click.
            bool dbl = (event.index % 2) == 1 && o.base().has_interactive(interactive_flag::DOUBLE_CLICK_ENABLED);
            return send_mouse(ctx, t, dbl ? "doubleClick" : "click", std::nullopt, true, L).handled;
        }
        case K::RightRelease: return send_mouse(ctx, t, "rightClick", std::nullopt, true, R).handled;
        case K::MiddleRelease: return send_mouse(ctx, t, "middleClick", std::nullopt, true, M).handled;
        case K::ReleaseOutside: return send_mouse(ctx, t, "releaseOutside", std::nullopt, true, L).handled;
        case K::MouseWheel:
            return send_mouse(ctx, t, "mouseWheel", std::nullopt, true, L, wheel_lines(event.delta)).handled;
        default: return false;
    }
}

std::optional<DisplayObject> lowest_common_ancestor(const DisplayObject& a, const DisplayObject& b) {
    // Lists an object and its ancestors, itself first and the topmost last, which is why the
    // comparison below runs from the back.
    auto chain = [](DisplayObject o) {
        std::vector<DisplayObject> out;
        for (std::optional<DisplayObject> c = o; c; c = c->base().parent) out.push_back(*c);
        return out;
    };
    auto ca = chain(a), cb = chain(b);
    std::optional<DisplayObject> common;
    auto ia = ca.rbegin(), ib = cb.rbegin();
    // Walks down from the two tops while they agree and keeps the last match. For root > A > B and
    // root > A > C that is A; if one object holds the other, it is the holder itself. Objects in
    // separate trees share nothing and give none.
    for (; ia != ca.rend() && ib != cb.rend() && *ia == *ib; ++ia, ++ib) common = *ia;
    return common;
}

bool dispatch_roll_events(UpdateContext& ctx, std::string_view type, const DisplayObject& target,
                          std::optional<InteractiveObject> related) {
    // With no related object the stage stands in, but just for finding where to stop: the event's
    // own related field, taken from `rel`, stays empty. The pointer then counts as having left
    // everything up to the stage.
    std::optional<DisplayObject> other = related ? std::optional(related->display()) : stage_of(ctx);
    std::optional<DisplayObject> stop = other ? lowest_common_ancestor(target, *other) : std::nullopt;
    std::optional<DisplayObject> rel = related ? std::optional(related->display()) : std::nullopt;
    bool handled = false;
    // Sends to the target and each ancestor below the common one, which itself gets nothing since
    // the pointer never left it. From B to C under A, B hears rollOut and A does not; from A to
    // its own child B, the stop is A and no rollOut is sent. Without a common ancestor the walk
    // runs to the top.
    for (std::optional<DisplayObject> c = target; c && c != stop; c = c->base().parent) {
        if (!avm2_object(*c)) continue;
        // Not bubbling, since the loop already visits each ancestor; bubbling would deliver the
        // event to them repeatedly. A handled event does not end the loop.
        if (send_mouse(ctx, *c, type, rel, false, 1).handled) handled = true;
    }
    return handled;
}

// --- focus ---

void call_focus_handler(UpdateContext& ctx, const InteractiveObject& o, bool focused,
                        std::optional<InteractiveObject> other) {
    const auto& d = o.display();
    // Clips and text fields exist on both sides, so having an AVM1 object decides for them. An
    // AVM1 button belongs here regardless, and without a script object it gets no call at all.
    bool avm1_side = o.kind() == InteractiveKind::Avm1Button ||
                     (o.kind() == InteractiveKind::MovieClip && avm1_object(d)) ||
                     (o.kind() == InteractiveKind::EditText && avm1_object(d));
    if (avm1_side) {
        auto obj = avm1_object(d);
        if (!obj) return;
        // The handler gets one argument in every case: the other object's AVM1 object, or null if
        // there is no other object, its kind is not a button, clip or field, or it has no such
        // object.
        pennon_core::ScriptValue arg = pennon_core::Null{};
        if (other) {
            auto k = other->kind();
            bool may =
                k == InteractiveKind::Avm1Button || k == InteractiveKind::MovieClip || k == InteractiveKind::EditText;
            if (may && avm1_object(other->display())) arg = avm1_object(other->display());
        }
        ctx.avm1.call_method(ctx, obj, focused ? "onSetFocus" : "onKillFocus", std::span(&arg, 1));
        return;
    }
    auto obj = avm2_object(d);
    if (!obj) return;
    // The AS3 side gets an event in place of a method call. It bubbles, so ancestors can listen
    // for focus changes, and it names the other object as related whatever its kind.
    ScriptEvent e;
    e.family = ScriptEvent::Family::Focus;
    e.type = focused ? "focusIn" : "focusOut";
    if (other) e.related = other->display().erase();
    e.bubbles = true;
    ctx.avm2.dispatch_event(ctx, obj, d.erase(), e);
}

bool is_focusable(UpdateContext& ctx, const InteractiveObject& o) {
    // Kinds other than clips are accepted without further questions. A clip must not be the root
    // and needs the clip rules to agree; with no rules it cannot take focus.
    if (o.kind() != InteractiveKind::MovieClip) return true;
    const auto& d = o.display();
    if (d.base().has(flag::IS_ROOT)) return false;
    auto* rules = display_kinds(ctx).movie_clip.get();
    return rules && rules->is_focusable(ctx, d);
}

bool is_focusable_by_mouse(UpdateContext& ctx, const InteractiveObject& o) {
    const auto& d = o.display();
    if (o.kind() == InteractiveKind::EditText) {
        // An AS3 field always takes focus from a click; an AVM1 field must be editable or
        // selectable.
        if (as3(d)) return true;
        return edit_text_editable(ctx, d) || edit_text_selectable(ctx, d);
    }
    // Past text fields, an AVM1 object never gets focus from the mouse.
    if (!as3(d)) return false;
    const auto& field = o.base().tab_enabled;
    switch (o.kind()) {
        case InteractiveKind::Avm1Button:
        case InteractiveKind::MovieClip: return tab_enabled(ctx, o);
        case InteractiveKind::Avm2Button: return field.value_or(true);
        // Kinds with no default of their own need tabEnabled set to true; unset counts as no.
        default: return field.value_or(false);
    }
}

bool tab_enabled(UpdateContext& ctx, const InteractiveObject& o) {
    const auto& d = o.display();
    const auto& field = o.base().tab_enabled;
    if (as3(d)) {
        // A value set by script wins over the kind's default, false included. The defaults below
        // serve just the unset case.
        if (field) return *field;
        switch (o.kind()) {
            case InteractiveKind::Avm1Button:
            case InteractiveKind::Avm2Button: return true;
            case InteractiveKind::MovieClip: return button_mode(ctx, d);
            case InteractiveKind::EditText: return edit_text_editable(ctx, d);
            default: return false;
        }
    }
    // For AVM1 only buttons, clips and fields can be tab stops. This also means that the default
    // branch of the last switch stands for EditText alone.
    switch (o.kind()) {
        case InteractiveKind::Avm1Button:
        case InteractiveKind::MovieClip:
        case InteractiveKind::EditText: break;
        default: return false;
    }
    if (!avm1_object(d)) return false;
    if (auto v = avm1_flag(ctx, d, "tabEnabled")) return *v;
    switch (o.kind()) {
        case InteractiveKind::Avm1Button: return true;
        // A tab index is enough by itself: a plain clip with tabIndex 3 and no tabEnabled joins
        // the order, while one with tabEnabled false was already turned away above.
        case InteractiveKind::MovieClip: return button_mode(ctx, d) || o.base().tab_index.has_value();
        default: return edit_text_editable(ctx, d);
    }
}

bool is_tabbable(UpdateContext& ctx, const InteractiveObject& o) {
    const auto& d = o.display();
    switch (o.kind()) {
        case InteractiveKind::Stage:
        case InteractiveKind::TextLine:
        // Comparing the optional with true makes unset count as no, so these kinds join only when
        // a script asked for it.
        case InteractiveKind::LoaderDisplay: return as3(d) && o.base().tab_enabled == true;
        case InteractiveKind::Avm1Button: return tab_enabled(ctx, o);
        case InteractiveKind::Avm2Button: return as3(d) && o.base().tab_enabled.value_or(true);
        case InteractiveKind::MovieClip: return !d.base().has(flag::IS_ROOT) && tab_enabled(ctx, o);
        // An AS3 field with tabEnabled true is still left out while it is not editable; both
        // conditions must hold.
        case InteractiveKind::EditText: return edit_text_editable(ctx, d) && tab_enabled(ctx, o);
    }
    return false;
}

Rect highlight_bounds(const InteractiveObject& o) {
    const auto& d = o.display();
    // Leaves out the object's own scroll rectangle, so the button path below has to apply that
    // shift itself.
    auto m = local_to_global_matrix_without_own_scroll_rect(d);
    Rect local = invalid_rect();
    switch (o.kind()) {
        case InteractiveKind::Avm1Button: local = d.as<Avm1ButtonRecord>()->hit_bounds; break;
        case InteractiveKind::Avm2Button: {
            // Index 3 is the hit-test state. The outline follows it and not the state on show;
            // with no such state the rectangle stays invalid and is returned as it is.
            const auto& s = d.as<Avm2ButtonRecord>()->states[3];
            if (s) local = bounds_with_transform(*s, pennon_render::Matrix::identity(), BoundsMode::Content);
            break;
        }
        default: return bounds_with_transform(d, m, BoundsMode::Content);
    }
    // An invalid rectangle must leave here untouched, since shifting and transforming it would
    // yield numbers that no longer mark it as invalid.
    if (!is_valid(local)) return local;
    if (const auto* rare = d.base().rare_or_null(); rare && rare->scroll_rect) {
        pennon_render::Matrix shift;
        shift.tx = swf::Twips{-rare->scroll_rect->x_min.get()};
        shift.ty = swf::Twips{-rare->scroll_rect->y_min.get()};
        // The shift is on the right, so it acts first, in the button's own space. With a scroll
        // rectangle starting at x 200, a point at x 500 moves to 300 before `m` takes it to the
        // stage.
        m = m * shift;
    }
    return m * local;
}

MouseCursor mouse_cursor(UpdateContext& ctx, const InteractiveObject& o) {
    const auto& d = o.display();
    auto& k = display_kinds(ctx);
    switch (o.kind()) {
        case InteractiveKind::Avm1Button:
            // Both properties must read true, so a disabled button shows the arrow even if
            // useHandCursor is on.
            return get_avm1_boolean_property(ctx, d, "useHandCursor") && get_avm1_boolean_property(ctx, d, "enabled")
                       ? MouseCursor::Hand
                       : MouseCursor::Arrow;
        case InteractiveKind::Avm2Button:
            return k.avm2_button && k.avm2_button->use_hand_cursor(d) ? MouseCursor::Hand : MouseCursor::Arrow;
        case InteractiveKind::MovieClip: {
            // Climbs from the clip to the nearest clip in button mode, itself included, so a plain
            // clip inside a button clip shows that button's cursor. The first one found decides
            // alone: if it is disabled the result is the arrow, and clips further up are not
            // asked.
            std::optional<DisplayObject> c = d;
            while (c && !(c->kind() == Kind::MovieClip && button_mode(ctx, *c))) c = c->base().parent;
            if (!c) return MouseCursor::Arrow;
            if (as3(*c)) {
                const bool hand = k.movie_clip && k.movie_clip->as3_use_hand_cursor(*c);
                return hand && movie_clip_enabled(ctx, *c) ? MouseCursor::Hand : MouseCursor::Arrow;
            }
            if (!avm1_object(*c)) return MouseCursor::Arrow;
            if (!get_avm1_boolean_property(ctx, *c, "useHandCursor")) return MouseCursor::Arrow;
            return get_avm1_boolean_property(ctx, *c, "enabled") ? MouseCursor::Hand : MouseCursor::Arrow;
        }
        case InteractiveKind::EditText:
            // A link under the pointer comes before the text cursor, so it shows the hand in
            // selectable fields too.
            if (k.edit_text && k.edit_text->link_under_pointer(ctx, d)) return MouseCursor::Hand;
            return edit_text_selectable(ctx, d) ? MouseCursor::IBeam : MouseCursor::Arrow;
        default: return MouseCursor::Arrow;
    }
}

// --- giving up focus ---

void drop_focus(UpdateContext& ctx, const DisplayObject& o) {
    auto io = InteractiveObject::from(o);
    // Objects without focus return here, which lets callers drop focus without asking first who
    // holds it.
    if (!io || !io->base().has_interactive(interactive_flag::HAS_FOCUS)) return;
    auto tracker = FocusTracker::of(ctx);
    // A focused text field is released through the tracker's text-focus path and returns; any
    // other focused object goes through the general path below.
    if (tracker.text_focus() == o) {
        tracker.clear_text_focus(ctx, std::nullopt);
        return;
    }
    tracker.set_internal(ctx, std::nullopt, false);
}

}  // namespace pennon_display
