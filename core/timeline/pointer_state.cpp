// The pointer state machine: after pointer input and after player updates it
// picks the object under the pointer, turns hover and button changes into
// clip events, delivers them to both script sides, moves focus on a press and
// decides the cursor the host shows.
#include <array>
#include <vector>

#include "base/log.hpp"
#include "core/display/ops.hpp"
#include "core/player/player_frame.hpp"
#include "core/player/update_context.hpp"
#include "core/timeline/button_mode.hpp"
#include "core/timeline/pointer.hpp"
#include "core/timeline/qe_stick_game.hpp"

namespace pennon_timeline {

using pennon_core::MouseCursor;
using pennon_display::ClipEvent;
using pennon_display::ClipEventKind;
using pennon_display::FocusTracker;
using pennon_display::InteractiveKind;
using pennon_display::Kind;
namespace flag = pennon_display::flag;
using K = ClipEventKind;

namespace {

bool as3(const DisplayObject& o) { return o.base().is_action_script_3(); }
// The flag is consulted for AVM1 objects only; an AS3 object is never treated as removed here.
bool removed_avm1(const DisplayObject& o) { return !as3(o) && o.base().has(flag::AVM1_REMOVED); }

// One collected event; no target means the stage.
struct Collected {
    std::optional<DisplayObject> target;
    ClipEvent event;
};

// The events of one call: two without allocating, the usual roll-out and roll-over.
class Collection {
public:
    // Events come out in the order they were pushed. The first two stay in the array and later
    // ones go to the vector, so index 2 reads rest_[0].
    void push(std::optional<DisplayObject> target, ClipEvent event) {
        if (size_ < first_.size()) first_[size_] = Collected{target, std::move(event)};
        else rest_.push_back(Collected{target, std::move(event)});
        ++size_;
    }
    std::size_t size() const noexcept { return size_; }
    const Collected& operator[](std::size_t i) const {
        return i < first_.size() ? first_[i] : rest_[i - first_.size()];
    }

private:
    std::array<Collected, 2> first_{};
    std::vector<Collected> rest_;
    std::size_t size_ = 0;
};

ClipEvent with_other(K kind, std::optional<DisplayObject> other) {
    ClipEvent e = ClipEvent::of(kind);
    e.other = other;
    return e;
}

ClipEvent with_index(K kind, std::uint32_t index) {
    ClipEvent e = ClipEvent::of(kind);
    e.index = index;
    return e;
}

// Dereferences without a check, so the object passed in must be of an interactive kind.
InteractiveObject io(const DisplayObject& o) { return *InteractiveObject::from(o); }

MouseCursor cursor_of(UpdateContext& ctx, const std::optional<DisplayObject>& o) {
    return o ? pennon_display::mouse_cursor(ctx, io(*o)) : MouseCursor::Arrow;
}

bool menu_tracking(UpdateContext& ctx, const DisplayObject& o) { return !as3(o) && tracks_as_menu(ctx, io(o)); }

// The left button, hover, drag and key events that can make update_mouse_state return true. Middle
// and right button events are not among them.
bool is_button_result(K k) {
    switch (k) {
        case K::DragOut:
        case K::DragOver:
        case K::KeyPress:
        case K::Press:
        case K::RollOut:
        case K::RollOver:
        case K::Release:
        case K::ReleaseOutside: return true;
        default: return false;
    }
}

bool acts_as_button(UpdateContext& ctx, const DisplayObject& o) {
    return o.kind() == Kind::Avm1Button || o.kind() == Kind::Avm2Button ||
           (o.kind() == Kind::MovieClip && is_button_mode(ctx, o));
}

// A press moves keyboard focus to what was pressed, when it takes focus by mouse.
void focus_on_press(UpdateContext& ctx, const DisplayObject& obj) {
    auto tracker = FocusTracker::of(ctx);
    auto pressed = InteractiveObject::from(obj);
    auto current = tracker.get();
    if (pressed && pressed->kind() != InteractiveKind::Stage &&
        (as3(obj) || pennon_display::is_focusable_by_mouse(ctx, *pressed))) {
        // Pressing what already has focus sends no focus event and only refreshes the virtual
        // keyboard.
        if (current == pressed) {
            tracker.update_virtual_keyboard(ctx);
            return;
        }
        // A true result from the dispatch leaves the focus where it was.
        if (tracker.dispatch_focus_change_event(ctx, "mouseFocusChange", current, pressed, std::nullopt)) return;
        std::optional<InteractiveObject> next;
        // An AS3 object gets this far even if the mouse cannot focus it. The event still names it,
        // but focus is then cleared rather than moved to it.
        if (pennon_display::is_focusable_by_mouse(ctx, *pressed)) next = pressed;
        tracker.set_internal(ctx, next, false);
        return;
    }
    // Reached when the press hit nothing that takes focus. The old focus is dropped only if it is
    // itself focusable by mouse; otherwise it stays.
    if (current && pennon_display::is_focusable_by_mouse(ctx, *current)) {
        if (tracker.dispatch_focus_change_event(ctx, "mouseFocusChange", current, std::nullopt, std::nullopt)) return;
        tracker.set_internal(ctx, std::nullopt, false);
    }
}

// Ties a bit of changed_buttons to the key code that tells whether the button is down, and to the
// events it sends. Bit and code differ: the left button is bit 2 but key 1, the right one bit 4
// but key 2. When several buttons change in one call, their events follow the table's order.
struct ButtonSpec {
    std::uint8_t bit;
    pennon_core::KeyCode key;
    K press, up_over, release, release_outside;
};
constexpr ButtonSpec kButtons[] = {
    {2, 1, K::Press, K::MouseUpInside, K::Release, K::ReleaseOutside},
    {8, 4, K::MiddlePress, K::MiddleMouseUpInside, K::MiddleRelease, K::MiddleReleaseOutside},
    {4, 2, K::RightPress, K::RightMouseUpInside, K::RightRelease, K::RightReleaseOutside},
};

// Returns a reference into the mouse state, so assigning or resetting it changes the stored press.
// Each button has its own slot and can hold a different object.
std::optional<DisplayObject>& pressed_slot(pennon_display::MouseStateData& ms, std::uint8_t bit) {
    if (bit == 2) return ms.pressed;
    return bit == 8 ? ms.pressed_middle : ms.pressed_right;
}

}  // namespace

// Works in two phases. First it compares the new pick with the stored hover and press, updates
// both and collects events without running any of them; then it delivers the events in order, runs
// queued actions and settles the cursor. Scripts therefore cannot alter which events one call
// sends.
bool update_mouse_state(UpdateContext& ctx, const pennon_core::PointerFacts& pointer, std::uint8_t changed_buttons,
                        bool moved, bool& handled) {
    auto stage = pennon_display::stage_of(ctx);
    if (!stage) return false;
    auto& ms = pennon_display::mouse_state(ctx);

    std::optional<DisplayObject> picked;
    // Outside the stage nothing is picked, so a hovered object is rolled out as if the pointer had
    // moved to empty space.
    if (pointer.in_stage)
        if (auto p = run_mouse_pick_at(ctx, pointer.position.x, pointer.position.y, true)) picked = p->display();

    // With no button change, no movement and a visible hovered object, the hover is left alone
    // even if the content under the pointer has changed. A hovered object that was hidden does not
    // hold it.
    const bool still = changed_buttons == 0 && !moved && ms.hovered && ms.hovered->base().has(flag::VISIBLE);
    Collection events;
    if (moved) events.push(picked, ClipEvent::of(K::MouseMoveInside));

    // Objects that a timeline removed: a rebuilt instance keeps the hover or press.
    if (ms.hovered && removed_avm1(*ms.hovered))
        ms.hovered = picked && check_display_object_equality(*picked, *ms.hovered) ? picked : std::nullopt;
    // Taken after the swap above, so a rebuilt instance under the pointer already equals the pick
    // and gets no roll-out and roll-over.
    const std::optional<DisplayObject> old = ms.hovered;
    if (ms.pressed && removed_avm1(*ms.pressed)) {
        // Copied because the slot is cleared before the search. The whole tree under the root at
        // depth 0 is searched, not just the pick, as the pointer may have left the pressed object.
        // If no instance is found, the press is forgotten.
        const DisplayObject gone = *ms.pressed;
        ms.pressed.reset();
        if (auto root = pennon_display::container_of(*stage)->child_at_depth(0))
            if (auto found = find_first_character_instance(*root, gone))
                if (InteractiveObject::from(*found)) ms.pressed = found;
    }

    // Decides when a cursor other than the arrow falls back to it. A left button change over a
    // hovered or pressed object arms the recheck; if a later call finds neither, the arrow returns
    // without any movement. Unarmed, it takes a move or a left button change with the left button
    // up.
    MouseCursor cursor = ms.shown_cursor;
    bool recheck = ms.cursor_recheck;
    const bool left_changed = (changed_buttons & 2) != 0;
    const bool left_down = ctx.input.is_key_down(1);
    if (cursor == MouseCursor::Arrow) {
        recheck = false;
    } else if (ms.hovered || ms.pressed) {
        recheck = left_changed;
    } else if (recheck) {
        cursor = MouseCursor::Arrow;
        recheck = false;
    } else if (!left_down && (moved || left_changed)) {
        cursor = MouseCursor::Arrow;
    }

    const bool stage_as3 = as3(*stage);
    if (!still && picked != old) {
        if (left_down) {
            ms.hovered = picked;
            const auto pressed = ms.pressed;
            // The pressed object's DragOver is held back so that it follows the events of the
            // object being left. With B pressed and the pointer going from A back to B, A's events
            // come first.
            std::optional<Collected> kept;
            if (pressed && pressed == old) events.push(old, with_other(K::DragOut, picked));
            else if (pressed && pressed == picked) kept = Collected{picked, with_other(K::DragOver, old)};
            // With nothing pressed, menu-tracking objects still get drag events; with a press,
            // only if the pressed object tracks as a menu too.
            const bool menu_pass = pressed ? tracks_as_menu(ctx, io(*pressed)) : true;
            // During a drag begun by script on a stage that is not AS3, the objects crossed get no
            // events; only the pressed one does.
            if (ms.drag && !stage_as3) {
                if (kept) events.push(kept->target, kept->event);
            } else {
                if (old) {
                    if (stage_as3) events.push(old, with_other(K::RollOut, picked));
                    // The pressed object already had its DragOut above, so it is excluded here to
                    // avoid a second one.
                    if (old != pressed && menu_pass && menu_tracking(ctx, *old))
                        events.push(old, with_other(K::DragOut, picked));
                }
                if (kept) events.push(kept->target, kept->event);
                if (picked) {
                    if (stage_as3) events.push(picked, with_other(K::RollOver, old));
                    if (picked != pressed && menu_pass && menu_tracking(ctx, *picked))
                        events.push(picked, with_other(K::DragOver, old));
                }
            }
        } else {
            // With the button up, out comes before over, and each event names the other object.
            if (old) events.push(old, with_other(K::RollOut, picked));
            if (picked) events.push(picked, with_other(K::RollOver, old));
            ms.hovered = picked;
        }
    }

    // A cursor chosen explicitly is not replaced by the picked object's own; it is applied after
    // delivery.
    if (moved && !ms.cursor_choice) cursor = cursor_of(ctx, picked);

    const std::uint32_t click = ctx.input.click_index();
    for (const auto& b : kButtons) {
        if (!(changed_buttons & b.bit)) continue;
        const bool left = b.bit == 2;
        auto& down = pressed_slot(ms, b.bit);
        if (left) qe::note_pointer(ctx, ms.hovered, ctx.input.is_key_down(b.key));
        if (ctx.input.is_key_down(b.key)) {
            // With nothing hovered the event has no target and goes to the stage.
            events.push(ms.hovered, left ? with_index(b.press, click) : ClipEvent::of(b.press));
            if (ms.hovered) down = ms.hovered;
            continue;
        }
        events.push(ms.hovered, ClipEvent::of(b.up_over));
        if (left && pointer.input_origin == 2) {
            // A long press let go as a hover: no release.
            if (down && down != ms.hovered) {
                // The pointer has left the pressed object, so it goes back to its up look, and no
                // roll events are sent.
                show_unpressed(ctx, io(*down), false);
            } else if (down) {
                if (as3(*down)) {
                    show_unpressed(ctx, io(*down), true);
                } else {
                    PENNON_INFO("pennon_core::player",
                                "touch: a long press let go as a hover rolls its AVM1 object out and over again");
                    events.push(down, with_other(K::RollOut, down));
                    events.push(down, with_other(K::RollOver, down));
                }
            }
            down.reset();
            continue;
        }
        bool inside = false;
        // Any other input origin counts as outside even over the pressed object. Nothing pressed
        // and nothing hovered compare equal, so that release goes to the stage as an inside one.
        // The second test accepts an AVM1 object that was rebuilt during the press.
        if (pointer.input_origin == 0)
            inside = down == ms.hovered ||
                     (down && ms.hovered && !as3(*down) && check_display_object_equality(*down, *ms.hovered));
        if (inside) {
            events.push(down, left ? with_index(b.release, click) : ClipEvent::of(b.release));
            if (left && down) cursor = cursor_of(ctx, down);
            down.reset();
            continue;
        }
        // Middle and right releases take no part in menu tracking, focus or cursor changes.
        if (!left) {
            events.push(down, ClipEvent::of(b.release_outside));
            down.reset();
            continue;
        }
        // A pressed object that tracks as a menu is not sent ReleaseOutside; the release may go to
        // the item under the pointer instead.
        if (down && (as3(*down) || !tracks_as_menu(ctx, io(*down)))) {
            events.push(down, ClipEvent::of(K::ReleaseOutside));
        } else if (!down && stage_as3) {
            events.push(std::nullopt, ClipEvent::of(K::ReleaseOutside));
        } else {
            // Lets a menu be pressed on one item and released on another: the hovered item gets a
            // plain Release. The `continue` skips the roll-over below.
            if (ms.hovered && menu_tracking(ctx, *ms.hovered)) {
                cursor = cursor_of(ctx, ms.hovered);
                events.push(ms.hovered, with_index(K::Release, click));
                down.reset();
                continue;
            }
            if (!down) events.push(std::nullopt, ClipEvent::of(K::ReleaseOutside));
        }
        // The object under the pointer is rolled over at once.
        cursor = cursor_of(ctx, ms.hovered);
        // On a stage that is not AS3, a held button sent this object no RollOver when the pointer
        // reached it, so it is sent now.
        if (ms.hovered && !as3(*ms.hovered)) events.push(ms.hovered, with_other(K::RollOver, old));
        down.reset();
    }

    bool result = false;
    for (std::size_t i = 0; i < events.size(); ++i) {
        const Collected& c = events[i];
        const DisplayObject target = c.target ? *c.target : *stage;
        const auto kind = c.event.kind;
        // Counted before the removal test, so a button that is already gone still asks for a new
        // picture.
        if (is_button_result(kind) && acts_as_button(ctx, target)) result = true;
        // Checked at delivery rather than at collection, because the handler of an earlier event
        // may have removed this target.
        if (removed_avm1(target)) continue;
        auto obj = InteractiveObject::from(target);
        if (!obj) continue;
        if (pennon_display::handle_clip_event(ctx, *obj, c.event)) handled = true;
        // Focus moves after the clip event and before the AS3 dispatch, so AS3 listeners for the
        // press run with the focus already settled. Only a left press does this.
        if (kind == K::Press) focus_on_press(ctx, target);
        if (pennon_display::event_dispatch_to_avm2(ctx, *obj, c.event)) handled = true;
    }

    // Read again after delivery, so a cursor chosen by one of the handlers takes effect in this
    // call. A choice made by the queued actions below comes too late for it.
    auto& after = pennon_display::mouse_state(ctx);
    if (after.cursor_choice) cursor = *after.cursor_choice;
    pennon_core::run_queued_actions(ctx);
    auto& last = pennon_display::mouse_state(ctx);
    // The host is told only when the cursor differs from the one last shown.
    if (cursor != last.shown_cursor) {
        last.shown_cursor = cursor;
        ctx.ui.set_mouse_cursor(cursor);
    }
    last.cursor_recheck = recheck;
    return result;
}

}  // namespace pennon_timeline
