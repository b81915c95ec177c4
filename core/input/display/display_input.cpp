// One input event to the movie, in a fixed order: the AS3 keyboard event,
// AVM1 clip events and listener broadcasts, button key presses, then the
// queued actions; the mouse half continues in the pointer state, the wheel
// goes to the object under the pointer, and the keyboard navigation and
// highlight rules run last.
#include "core/input/display/display_input.hpp"

#include <string>

#include "core/display/focus_tracker.hpp"
#include "core/display/ops.hpp"
#include "core/frame/action_queue.hpp"
#include "core/player/gc_root.hpp"
#include "core/player/player_frame.hpp"
#include "core/player/update_context.hpp"
#include "core/seams/script_seams.hpp"
#include "core/timeline/edit_text_menu.hpp"
#include "core/timeline/edit_text_object.hpp"
#include "core/timeline/movie_menu.hpp"
#include "core/timeline/pointer.hpp"
#include "wstr/utf8.hpp"

namespace pennon_display_input {

namespace ie = pennon_core::input_event;
using pennon_core::InputEvent;
using pennon_core::MouseButton;
using pennon_core::UpdateContext;
using pennon_display::ClipEvent;
using pennon_display::ClipEventKind;
using pennon_display::DisplayObject;
using pennon_display::InteractiveObject;
using K = ClipEventKind;

namespace {

// The SWF button key code an event carries, if any.
std::optional<std::uint8_t> button_key_code(const InputEvent& event) {
    // A printable character is its own code, so a typed a gives 97. Text outside 32 to 126 falls
    // through and ends with no code.
    if (const auto* t = std::get_if<ie::TextInput>(&event))
        if (t->codepoint >= 32 && t->codepoint <= 126) return static_cast<std::uint8_t>(t->codepoint);
    const auto* k = std::get_if<ie::KeyDown>(&event);
    if (!k) return std::nullopt;
    // Only keys listed here give a code from a key press, so key 37 gives 1. A letter's key press
    // gives none; its code comes with the text event, and a button does not see the same key
    // twice.
    switch (k->key_code) {
        case 37: return 1;
        case 39: return 2;
        case 36: return 3;
        case 35: return 4;
        case 45: return 5;
        case 46: return 6;
        case 8: return 8;
        case 13: return 13;
        case 38: return 14;
        case 40: return 15;
        case 33: return 16;
        case 34: return 17;
        case 9: return 18;
        case 27: return 19;
        default: return std::nullopt;
    }
}

// The AVM1 clip event and the `Key`/`Mouse` broadcast of an event.
struct Avm1Form {
    // Either half can be missing: no clip event means only the broadcast is sent, and a null
    // broadcaster means only the clip event.
    std::optional<K> clip;
    const char* broadcaster = nullptr;
    const char* method = nullptr;
};

// The left button has both forms, the right and middle buttons only a clip event, and the wheel
// only a broadcast. Events such as text input have neither and return an empty form.
Avm1Form avm1_form(const InputEvent& event) {
    if (std::holds_alternative<ie::KeyDown>(event)) return {K::KeyDown, "Key", "onKeyDown"};
    if (std::holds_alternative<ie::KeyUp>(event)) return {K::KeyUp, "Key", "onKeyUp"};
    if (std::holds_alternative<ie::MouseMove>(event)) return {K::MouseMove, "Mouse", "onMouseMove"};
    if (const auto* u = std::get_if<ie::MouseUp>(&event)) {
        switch (u->button) {
            case MouseButton::Left: return {K::MouseUp, "Mouse", "onMouseUp"};
            case MouseButton::Right: return {K::RightMouseUp};
            case MouseButton::Middle: return {K::MiddleMouseUp};
            default: return {};
        }
    }
    if (const auto* d = std::get_if<ie::MouseDown>(&event)) {
        switch (d->button) {
            case MouseButton::Left: return {K::MouseDown, "Mouse", "onMouseDown"};
            case MouseButton::Right: return {K::RightMouseDown};
            case MouseButton::Middle: return {K::MiddleMouseDown};
            default: return {};
        }
    }
    if (std::holds_alternative<ie::MouseWheel>(event)) return {std::nullopt, "Mouse", "onMouseWheel"};
    return {};
}

// The stage must convert to an interactive object, as the result is used without a check.
bool stage_takes_mouse(const DisplayObject& stage) {
    return InteractiveObject::from(stage)->base().has_interactive(pennon_display::interactive_flag::MOUSE_ENABLED);
}

// Whether some AVM1 clip on the stage could hear a mouse move.
bool avm1_clip_on_stage(const DisplayObject& stage) {
    // Looks only at the stage's direct children, which keeps the test cheap enough to run on each
    // mouse move.
    auto list = pennon_display::container_of(stage)->render_list();
    for (const auto& child : *list)
        if (!child.base().is_action_script_3() && !child.base().has(pennon_display::flag::AVM1_REMOVED)) return true;
    return false;
}

// The AS3 keyboard event to the focus, or the stage.
void send_keyboard_event(UpdateContext& ctx, const DisplayObject& stage, const InputEvent& event) {
    const auto* down = std::get_if<ie::KeyDown>(&event);
    const auto* up = std::get_if<ie::KeyUp>(&event);
    if (!down && !up) return;
    // The focused object hears the key, and the stage does when nothing has the focus. If that
    // target is an AVM1 object, no AS3 event is sent.
    auto focus = pennon_display::FocusTracker::of(ctx).get();
    const DisplayObject target = focus ? focus->display() : stage;
    if (!target.base().is_action_script_3()) return;
    // The first key may arrive before the AS3 globals exist, so they are set up on demand; if that
    // fails, the event is dropped.
    if (!ctx.avm2.is_set_up() && !ctx.avm2.set_up_globals(ctx)) return;
    // An object without its script object has nothing to hear the event.
    auto object = pennon_display::avm2_object(target);
    if (!object) return;
    const auto key_code = down ? down->key_code : up->key_code;
    const auto character = down ? down->character : up->character;
    const auto location = down ? down->location : up->location;
    pennon_core::ScriptEvent e;
    e.family = pennon_core::ScriptEvent::Family::Keyboard;
    e.type = down ? "keyDown" : "keyUp";
    e.bubbles = true;
    e.char_code = character ? static_cast<std::uint32_t>(*character) : 0;
    e.key_code = key_code;
    // Key 144 reports location 0 whatever the host says.
    e.key_location = key_code == 144 ? 0 : static_cast<std::uint32_t>(location);
    // The modifiers come from the tracked key state, not from the event, so that state must be up
    // to date before the event is dispatched.
    e.ctrl = ctx.input.is_key_down(17);
    e.alt = ctx.input.is_key_down(18);
    e.shift = ctx.input.is_key_down(16);
    ctx.avm2.dispatch_event(ctx, object, target.erase(), e);
}

// Handles for objects the intake keeps between events (finger records, the
// press wait's pick). Past 64 of them, those no longer on the stage are let go;
// a handle let go names nothing.
pennon_core::InputTarget handle_of(UpdateContext& ctx, const DisplayObject& o) {
    auto& ms = pennon_display::mouse_state(ctx);
    // An object that already has a handle gets the same one again, so two handles can be compared
    // to tell whether they mean the same object.
    for (const auto& [id, held] : ms.input_targets)
        if (held == o) return id;
    // The 64 is a point to clean up, not a limit: if all the held objects are still on the stage,
    // the table grows further.
    if (ms.input_targets.size() >= 64)
        std::erase_if(ms.input_targets, [](const auto& e) { return !pennon_display::is_on_stage(e.second); });
    // Numbers count up instead of being reused, so an old handle finds nothing rather than some
    // newer object.
    const auto id = ms.next_input_target++;
    ms.input_targets.emplace(id, o);
    return id;
}

std::optional<pennon_core::InputTarget> handle_of(UpdateContext& ctx, const std::optional<DisplayObject>& o) {
    if (!o) return std::nullopt;
    return handle_of(ctx, *o);
}

// Empty for a handle that was let go. An object that is found may still have left the stage, since
// the table is cleaned only when it is full.
std::optional<DisplayObject> object_of(UpdateContext& ctx, pennon_core::InputTarget t) {
    const auto& targets = pennon_display::mouse_state(ctx).input_targets;
    auto it = targets.find(t);
    if (it == targets.end()) return std::nullopt;
    return it->second;
}

// Press and release carry index 0. ReleaseOutside leaves the switch and takes the final return.
ClipEvent finger_clip_event(pennon_core::FingerEvent e) {
    switch (e) {
        case pennon_core::FingerEvent::Press: return ClipEvent::press(0);
        case pennon_core::FingerEvent::MoveOver: return ClipEvent::of(K::MouseMoveInside);
        case pennon_core::FingerEvent::UpOver: return ClipEvent::of(K::MouseUpInside);
        case pennon_core::FingerEvent::Release: return ClipEvent::release(0);
        case pennon_core::FingerEvent::ReleaseOutside: break;
    }
    return ClipEvent::of(K::ReleaseOutside);
}

// An AS3 touch event to the object's script object (the stage's for none).
void send_touch(UpdateContext& ctx, std::string_view type, std::optional<pennon_core::InputTarget> target,
                std::uint32_t finger, bool primary, pennon_core::TwipsPoint at,
                const pennon_core::player_event::TouchContact& contact, std::optional<pennon_core::InputTarget> related,
                bool bubbles) {
    // No target means the stage, but a target whose handle was let go means no event at all: it
    // does not fall back to the stage.
    std::optional<DisplayObject> o = target ? object_of(ctx, *target) : pennon_display::stage_of(ctx);
    if (!o) return;
    const auto script_object = pennon_display::avm2_object(*o);
    if (!script_object) return;
    pennon_core::ScriptEvent e;
    e.family = pennon_core::ScriptEvent::Family::Touch;
    e.type = type;
    e.bubbles = bubbles;
    e.touch_point_id = finger;
    e.primary = primary;
    e.stage_x = at.x;
    e.stage_y = at.y;
    e.touch_size_x = contact.size_x;
    e.touch_size_y = contact.size_y;
    e.touch_pressure = contact.pressure;
    // If the related object is gone, the event is still sent, just without it.
    if (related)
        if (auto r = object_of(ctx, *related)) e.related = r->erase();
    ctx.avm2.dispatch_event(ctx, script_object, o->erase(), e);
}

// Connects the player's input handling to the display tree. Objects cross this boundary as
// handles, and nearly all state lives in the update context; the service itself keeps one flag,
// which dispatch_input() sets and after_input() uses up, so the two must be called in that order
// for the same event.
class DisplayInputService final : public pennon_core::InputService {
public:
    bool touch_point_mode(UpdateContext& ctx) override { return ctx.avm2.touch_point_mode(); }
    bool map_touch_to_mouse(UpdateContext& ctx) override { return ctx.avm2.map_touch_to_mouse(); }
    void dispatch_touch(UpdateContext& ctx, std::string_view type, std::optional<pennon_core::InputTarget> target,
                        std::uint32_t finger, bool primary, pennon_core::TwipsPoint at,
                        const pennon_core::player_event::TouchContact& contact,
                        std::optional<pennon_core::InputTarget> related, bool bubbles) override {
        send_touch(ctx, type, target, finger, primary, at, contact, related, bubbles);
    }
    void dispatch_over(UpdateContext& ctx, std::uint32_t finger, bool primary, pennon_core::TwipsPoint at,
                       const pennon_core::player_event::TouchContact& contact,
                       std::optional<pennon_core::InputTarget> previous,
                       std::optional<pennon_core::InputTarget> next) override {
        // This check is needed because send_touch() would take a missing target for the stage.
        if (!next) return;
        // The first event bubbles and the second does not, so a parent hears the first from its
        // children but the roll-over only for itself. The object the finger came from goes along
        // as the related one.
        send_touch(ctx, "touchOver", next, finger, primary, at, contact, previous, true);
        send_touch(ctx, "touchRollOver", next, finger, primary, at, contact, previous, false);
    }
    void dispatch_out(UpdateContext& ctx, std::uint32_t finger, bool primary, pennon_core::TwipsPoint at,
                      const pennon_core::player_event::TouchContact& contact,
                      std::optional<pennon_core::InputTarget> old,
                      std::optional<pennon_core::InputTarget> next) override {
        // As in dispatch_over(), a missing object must not turn into an event on the stage. Here
        // the related object is the one the finger moves to.
        if (!old) return;
        send_touch(ctx, "touchOut", old, finger, primary, at, contact, next, true);
        send_touch(ctx, "touchRollOut", old, finger, primary, at, contact, next, false);
    }
    bool listens_for_touch(UpdateContext& ctx, std::optional<pennon_core::InputTarget> target) override {
        if (!target) return false;
        // Climbs from the target through its parents and stops before the stage, so a listener on
        // the stage alone does not count.
        for (auto o = object_of(ctx, *target); o && o->kind() != pennon_display::Kind::Stage; o = o->base().parent) {
            const auto script_object = pennon_display::avm2_object(*o);
            // An object without a script object can't listen itself, but its parents still may.
            if (!script_object) continue;
            for (const char* type : {"touchBegin", "touchTap", "touchEnd"})
                if (ctx.avm2.has_listener(script_object, type)) return true;
        }
        return false;
    }
    std::optional<pennon_core::InputTarget> pick_at(UpdateContext& ctx, pennon_core::TwipsPoint at) override {
        auto picked = pennon_timeline::run_mouse_pick_at(ctx, at.x, at.y, true);
        if (!picked) return std::nullopt;
        return handle_of(ctx, picked->display());
    }
    std::uint32_t frame_generation(UpdateContext& ctx) override {
        auto stage = pennon_display::stage_record(ctx);
        // Without a stage the generation is 0.
        return stage ? stage->frame_generation : 0;
    }
    bool placed_in(UpdateContext& ctx, pennon_core::InputTarget target, std::uint32_t generation) override {
        // A parent placed in that generation counts too: a button placed in generation 3 inside a
        // clip placed in generation 7 gives true for both 3 and 7. A handle let go gives false.
        for (auto o = object_of(ctx, target); o; o = o->base().parent)
            if (o->base().placed_generation == generation) return true;
        return false;
    }
    std::optional<pennon_core::InputTarget> pointer_down(UpdateContext& ctx) override {
        return handle_of(ctx, pennon_display::mouse_state(ctx).pressed);
    }
    std::optional<pennon_core::InputTarget> pointer_over(UpdateContext& ctx) override {
        return handle_of(ctx, pennon_display::mouse_state(ctx).hovered);
    }
    void show_unpressed(UpdateContext& ctx, pennon_core::InputTarget target, bool over) override {
        // Does nothing when the object is gone or is not interactive.
        if (auto o = object_of(ctx, target))
            if (auto io = InteractiveObject::from(*o)) pennon_timeline::show_unpressed(ctx, *io, over);
    }
    std::string instance_name(UpdateContext& ctx, pennon_core::InputTarget target) override {
        auto o = object_of(ctx, target);
        // An object that is gone and one without a name both give an empty string, so the caller
        // can't tell them apart.
        if (!o || !o->base().name) return {};
        return pennon_wstr::WStrToUtf8(o->base().name->as_wstr()).to_utf8_lossy().into_string();
    }
    // A secondary finger's clip event, to its object or the stage.
    void dispatch_finger(UpdateContext& ctx, std::uint32_t, bool, bool, std::optional<pennon_core::InputTarget> target,
                         pennon_core::FingerEvent event, pennon_core::TwipsPoint) override {
        std::optional<DisplayObject> o = target ? object_of(ctx, *target) : pennon_display::stage_of(ctx);
        if (!o) return;
        // An AVM1 object already removed may still be held by its handle, and must not get events
        // any more.
        if (!o->base().is_action_script_3() && o->base().has(pennon_display::flag::AVM1_REMOVED)) return;
        auto io = InteractiveObject::from(*o);
        if (!io) return;
        const ClipEvent e = finger_clip_event(event);
        // The clip event goes first and the AS3 event second. Their queued actions run before this
        // returns, so the next finger event sees their effects.
        pennon_display::handle_clip_event(ctx, *io, e);
        pennon_display::event_dispatch_to_avm2(ctx, *io, e);
        pennon_core::run_queued_actions(ctx);
    }

    // Returns whether the movie used the event: a clip or button took it, or a text field did.
    // Broadcasts and the AS3 keyboard event do not count towards the result.
    bool dispatch_input(UpdateContext& ctx, const InputEvent& event) override {
        // Cleared first, so that after_input() never acts on a key taken during an earlier event.
        keyboard_taken_ = false;
        auto stage = pennon_display::stage_of(ctx);
        if (!stage) return false;
        const auto key_code = button_key_code(event);
        send_keyboard_event(ctx, *stage, event);

        bool handled = false;
        const auto form = avm1_form(event);
        const auto stage_io = *InteractiveObject::from(*stage);
        if (form.clip && stage_takes_mouse(*stage)) {
            // Mouse moves come often, so the walk through the tree is skipped when no AVM1 clip
            // could hear them. Other clip events are always passed down.
            const bool deliver = *form.clip != K::MouseMove || avm1_clip_on_stage(*stage);
            if (deliver && pennon_display::propagate_to_children(ctx, stage_io, ClipEvent::of(*form.clip)))
                handled = true;
        }
        if (form.broadcaster) {
            std::vector<pennon_core::ScriptValue> args;
            if (const auto* w = std::get_if<ie::MouseWheel>(&event)) {
                // Listeners get lines. An amount in any other unit is divided by 100, so 250
                // becomes 2.5.
                double lines = w->delta.unit == pennon_core::MouseWheelDelta::Unit::Lines ? w->delta.amount
                                                                                          : w->delta.amount / 100.0;
                // Negative zero compares equal to zero, so this also turns it into a plain 0 for
                // the script.
                args.emplace_back(lines == 0 ? 0.0 : lines);
            }
            // The broadcast is queued on the clip at depth 0 and runs with the other queued
            // actions. Without a clip there, it is not sent.
            if (auto root = pennon_display::container_of(*stage)->child_at_depth(0))
                ctx.root.actions.queue(2, pennon_core::QueuedAction{pennon_core::NotifyListenersAction{
                                                                        form.broadcaster, form.method, std::move(args)},
                                                                    root->erase()});
        }
        if (key_code && stage_takes_mouse(*stage) &&
            pennon_display::propagate_to_children(ctx, stage_io, ClipEvent::key_press(*key_code))) {
            // A button took the key: no typing, no navigation.
            keyboard_taken_ = true;
            // This return skips the text field and leaves the queued actions waiting;
            // after_input() runs them once it sees the flag.
            return true;
        }
        if (pennon_timeline::edit_text_input(ctx, event)) handled = true;
        // Runs the broadcast and whatever the clip events queued, after the text field has taken
        // its input, so listeners see the field's new text.
        pennon_core::run_queued_actions(ctx);
        return handled;
    }

    void menu_facts(UpdateContext& ctx, pennon_core::ContextMenuFacts& facts) override {
        pennon_timeline::edit_text_menu_facts(ctx, facts);
        pennon_timeline::root_clip_menu_facts(ctx, facts);
    }
    void movie_menu(UpdateContext& ctx, pennon_core::MovieMenu& menu) override {
        pennon_timeline::movie_menu(ctx, menu);
    }
    void root_play(UpdateContext& ctx) override { pennon_timeline::menu_root_play(ctx, true); }
    void root_stop(UpdateContext& ctx) override { pennon_timeline::menu_root_play(ctx, false); }
    // The step is 0 for a rewind, 1 for the next frame and -1 for the previous one. These root
    // commands do not run queued actions themselves; the player does that after the menu item.
    void root_rewind(UpdateContext& ctx) override { pennon_timeline::menu_root_step(ctx, 0); }
    void root_next_frame(UpdateContext& ctx) override { pennon_timeline::menu_root_step(ctx, 1); }
    void root_prev_frame(UpdateContext& ctx) override { pennon_timeline::menu_root_step(ctx, -1); }
    void run_custom_item(UpdateContext& ctx, const pennon_core::ContextMenuCallback& item) override {
        pennon_timeline::run_movie_menu_item(ctx, item);
        // The item's handler may queue actions, and they run here while the update context is
        // still open.
        pennon_core::run_queued_actions(ctx);
    }
    void text_control(UpdateContext& ctx, pennon_core::TextMenuCommand command) override {
        pennon_timeline::edit_text_menu_command(ctx, command);
        pennon_core::run_queued_actions(ctx);
    }

    void drop_keyboard_focus(UpdateContext& ctx) override {
        pennon_display::FocusTracker::of(ctx).set_internal(ctx, std::nullopt, false);
    }

    void update_drag(UpdateContext& ctx, const pennon_core::PointerFacts& pointer) override {
        pennon_timeline::update_drag(ctx, pointer);
    }

    bool update_mouse_state(UpdateContext& ctx, const pennon_core::PointerFacts& pointer, std::uint8_t changed,
                            bool moved, bool& handled) override {
        // The position is recorded before the mouse state changes, so code run by that change
        // already finds the new one.
        pennon_timeline::note_pointer_position(ctx, pointer.position);
        const bool result = pennon_timeline::update_mouse_state(ctx, pointer, changed, moved, handled);
        // The pressed object is read after the update, so a press made by this same call is
        // included and one just released is not.
        if (moved)
            if (const auto pressed = pennon_display::mouse_state(ctx).pressed)
                pennon_timeline::edit_text_drag(ctx, *pressed, pointer.position);
        return result;
    }

    bool dispatch_wheel(UpdateContext& ctx, const pennon_core::MouseWheelDelta& delta) override {
        // The wheel goes to the object under the pointer, or to the stage when there is none.
        auto target = pennon_display::mouse_state(ctx).hovered;
        if (!target) target = pennon_display::stage_of(ctx);
        if (!target) return false;
        // The hovered object can be an AVM1 object that has since been removed; it gets nothing,
        // and the wheel counts as unused.
        if (!target->base().is_action_script_3() && target->base().has(pennon_display::flag::AVM1_REMOVED))
            return false;
        auto io = InteractiveObject::from(*target);
        if (!io) return false;
        ClipEvent e = ClipEvent::of(K::MouseWheel);
        e.delta = delta;
        // Both calls are made before their results are joined. Written as one expression with ||,
        // the clip event would be skipped whenever the AS3 side had used the wheel.
        bool a = pennon_display::event_dispatch_to_avm2(ctx, *io, e);
        bool b = pennon_display::handle_clip_event(ctx, *io, e);
        return a || b;
    }

    void after_input(UpdateContext& ctx, const InputEvent& event) override {
        auto tracker = pennon_display::FocusTracker::of(ctx);
        // A button took the key, so the tracker's own handling, with its keyboard navigation, is
        // skipped. The actions that dispatch_input() left queued run here, and the virtual
        // keyboard is updated because they may have moved the focus.
        if (keyboard_taken_) {
            keyboard_taken_ = false;
            pennon_core::run_queued_actions(ctx);
            tracker.update_virtual_keyboard(ctx);
            return;
        }
        tracker.after_input(ctx, event);
    }

private:
    // True only between a dispatch_input() in which a button took the key and the after_input()
    // that follows.
    bool keyboard_taken_ = false;
};

}  // namespace

// The caller owns the service. Each one has its own flag, so one event's dispatch_input() and
// after_input() must go to the same service.
std::unique_ptr<pennon_core::InputService> make_display_input_service() {
    return std::make_unique<DisplayInputService>();
}

}  // namespace pennon_display_input
