// The host's input entry: the press wait first, then routing by kind.
#include <algorithm>
#include <cmath>
#include <type_traits>

#include "base/log.hpp"
#include "core/frame/frame_loop.hpp"
#include "core/input/game_input.hpp"
#include "core/input/input_intake.hpp"
#include "core/player/gc_root.hpp"
#include "core/player/player.hpp"
#include "core/player/player_frame.hpp"
#include "core/player/update_context.hpp"
#include "memory/cpu_budget.hpp"
#include "swf/value_types.hpp"

namespace pennon_core {

namespace pe = player_event;

// Creates the intake state on first use, so callers need no null check; the reference stays good
// while intake_ holds that object.
InputIntake& Player::input_intake() {
    if (!intake_) intake_ = std::make_shared<InputIntake>();
    return *intake_;
}

// Solves px = a*sx + c*sy + tx and py = b*sx + d*sy + ty for the stage point. With a scale of 2,
// no skew and a tx of 100, a host x of 30 pixels is 600 twips and lands at (600 - 100) / 2 = 250.
TwipsPoint InputService::to_stage(UpdateContext& ctx, double x, double y) {
    auto twips = [](double v) {
        double t = std::trunc(v * swf::Twips::kTwipsPerPixel);
        if (std::isnan(t)) return 0.0;
        return std::clamp(t, double(INT32_MIN), double(INT32_MAX));
    };
    const auto& m = ctx.root.stage_settings.view_matrix;
    const double a = m.a, b = m.b, c = m.c, d = m.d, tx = m.tx.get(), ty = m.ty.get();
    const double det = a * d - b * c;
    // A flat view maps everything to the origin.
    if (std::abs(det) <= 1.1920929e-7) return {};
    const double px = twips(x), py = twips(y);
    const double sx = (d * (px - tx) - c * (py - ty)) / det;
    const double sy = (a * (py - ty) - b * (px - tx)) / det;
    // Converting NaN or an out-of-range double to an integer is undefined, hence both guards
    // before the cast. In the default rounding mode halves go to the even neighbour, 2.5 to 2.
    auto round = [](double v) {
        if (std::isnan(v)) return std::int32_t{0};
        return static_cast<std::int32_t>(std::clamp(std::nearbyint(v), double(INT32_MIN), double(INT32_MAX)));
    };
    return {round(sx), round(sy)};
}

PointerFacts Player::pointer_facts() {
    auto& in = input_intake();
    return PointerFacts{in.mouse_position, in.wait.mouse_in_stage, in.touch.input_origin};
}

void Player::update_drag() {
    const PointerFacts pointer = pointer_facts();
    mutate_with_update_context([&](UpdateContext& ctx) { input_service_->update_drag(ctx, pointer); });
}

void Player::update_mouse_state(std::uint8_t changed_buttons, bool moved, bool& handled) {
    // The facts are taken before the update starts, so the caller must already have stored the new
    // position.
    const PointerFacts pointer = pointer_facts();
    bool render = false;
    mutate_with_update_context([&](UpdateContext& ctx) {
        render = input_service_->update_mouse_state(ctx, pointer, changed_buttons, moved, handled);
    });
    // Only raises the flag: an answer of false must not cancel a redraw that something earlier
    // asked for.
    if (render) needs_render_ = true;
}

namespace {
bool is_left(const InputEvent& e) {
    if (const auto* d = std::get_if<input_event::MouseDown>(&e)) return d->button == MouseButton::Left;
    if (const auto* u = std::get_if<input_event::MouseUp>(&e)) return u->button == MouseButton::Left;
    return false;
}

std::optional<std::pair<double, double>> pointer_at(const InputEvent& e) {
    if (const auto* d = std::get_if<input_event::MouseDown>(&e)) return std::pair{d->x, d->y};
    if (const auto* u = std::get_if<input_event::MouseUp>(&e)) return std::pair{u->x, u->y};
    if (const auto* m = std::get_if<input_event::MouseMove>(&e)) return std::pair{m->x, m->y};
    return std::nullopt;
}
}  // namespace

bool Player::handle_input_event(PlayerEvent event) {
    auto& in = input_intake();
    // The mask must be read before process() changes it; the XOR afterwards keeps the buttons that
    // flipped. With left held (2), a right press makes it 6, and 2 ^ 6 = 4 names the right button.
    const std::uint8_t buttons_before = input_.mouse_down_buttons();
    std::optional<InputEvent> input = input_.process(event, in.wait.replay_age);
    if (!input) return false;
    const std::uint8_t changed = buttons_before ^ input_.mouse_down_buttons();
    const bool left = is_left(*input);
    const std::uint64_t listeners_before = left ? input_service_->listeners_added() : 0;

    // The event's position is stored before its listeners run: a script's
    // mouse reads (a custom cursor's onMouseMove) see where the pointer is now.
    const auto at = pointer_at(*input);
    bool moved = false;
    if (at) {
        // The first event with a position puts the pointer in the stage. After that, or once
        // set_mouse_in_stage has applied a value, the in-stage flag is left alone here.
        if (!in.wait.pointer_reported) {
            in.wait.pointer_reported = true;
            in.wait.mouse_in_stage = true;
        }
        // Movement is judged in stage twips, so a host move too small to change the rounded
        // position does not count, while a changed view matrix can count as one under a still
        // pointer.
        const PointerFacts before = pointer_facts();
        mutate_with_update_context([&](UpdateContext& ctx) {
            const TwipsPoint p = input_service_->to_stage(ctx, at->first, at->second);
            moved = p != before.position;
            in.mouse_position = p;
        });
    }

    bool handled = false;
    mutate_with_update_context([&](UpdateContext& ctx) { handled = input_service_->dispatch_input(ctx, *input); });

    if (at) {
        mutate_with_update_context([&](UpdateContext& ctx) { input_service_->update_drag(ctx, pointer_facts()); });
        update_mouse_state(changed, moved, handled);
    } else if (std::holds_alternative<input_event::MouseLeave>(*input)) {
        update_mouse_state(changed, true, handled);
    } else if (const auto* w = std::get_if<input_event::MouseWheel>(&*input)) {
        mutate_with_update_context([&](UpdateContext& ctx) {
            // A wheel step that nobody takes must not undo a true answer from dispatch_input.
            if (input_service_->dispatch_wheel(ctx, w->delta)) handled = true;
        });
    }
    mutate_with_update_context([&](UpdateContext& ctx) { input_service_->after_input(ctx, *input); });

    if (left) {
        // Keeps the listener counts from either side of a left press until the left release clears
        // them; a difference between the two means listeners were added while the press was
        // processed. Other buttons leave the pair alone.
        if (std::holds_alternative<input_event::MouseDown>(*input))
            in.press_listeners = std::pair{listeners_before, input_service_->listeners_added()};
        else in.press_listeners.reset();
    }
    return handled;
}

namespace {
bool stops_glide(const PlayerEvent& e) {
    return std::holds_alternative<pe::MouseDown>(e) || std::holds_alternative<pe::MouseWheel>(e);
}
}  // namespace

bool Player::handle_event(PlayerEvent event) {
    pennon_memory::cpu_budget::ScriptsScope scripts;
    // An event that has to wait is answered true at once and goes no further, so it does not stop
    // a touch glide yet.
    if (input_waits(event)) return true;
    if (stops_glide(event)) frame_loop().touch_glide.stop();
    return std::visit(
        [&](auto& e) -> bool {
            using E = std::decay_t<decltype(e)>;
            if constexpr (std::is_same_v<E, pe::Touch>) {
                handle_touch_event(e);
                return true;
            } else if constexpr (std::is_same_v<E, pe::GameInputDeviceAdded>) {
                game_input_update([&](UpdateContext& ctx) { game_input::add_device(ctx, e.device); });
                return true;
            } else if constexpr (std::is_same_v<E, pe::GameInputDeviceRemoved>) {
                game_input_update([&](UpdateContext& ctx) { game_input::remove_device(ctx, e.number); });
                return true;
            } else if constexpr (std::is_same_v<E, pe::GameInputControl>) {
                // Scripts read the value when they ask: no update of its own.
                mutate_with_update_context(
                    [&](UpdateContext& ctx) { game_input::set_control(ctx, e.device, e.control, e.value); });
                return true;
            } else if constexpr (std::is_same_v<E, pe::FocusGained>) {
                frame_->qe.note(qe_stick::Kind::Focus, 1, 0);
                // A window focused as the movie opens tells its scripts after
                // their first frame, as a standalone player does.
                if (frame_has_run_) broadcast_focus(true);
                else activate_after_frame_ = true;
                return true;
            } else if constexpr (std::is_same_v<E, pe::FocusLost>) {
                frame_->qe.note(qe_stick::Kind::Focus, 0, 0);
                handle_focus_lost();
                return true;
            } else {
                // The visited reference points into this event, so it must not be read after the
                // move.
                return handle_input_event(std::move(event));
            }
        },
        event);
}

// A device's arrival or departure runs scripts: the queued actions, the drag
// and a collection step follow, as after any update.
void Player::game_input_update(FnRef<void(UpdateContext&)> fn) {
    mutate_with_update_context(fn);
    run_actions();
    update_drag();
    collect_garbage();
}

void Player::handle_focus_lost() {
    // Withdraws an activation put off until after the first frame, now that the focus is gone
    // again.
    activate_after_frame_ = false;
    const std::vector<KeyDescriptor> held = input_.held_key_descriptors();
    if (!held.empty()) PENNON_INFO("pennon_core::player", "focus lost: releasing {} held keys", held.size());
    // The key-ups go out before the keyboard focus is dropped, so the focused object can still
    // receive them; the deactivation is announced last. The list is a copy, so the loop is
    // unaffected when the key-ups change the held set.
    for (const auto& key : held) handle_input_event(pe::KeyUp{key});
    mutate_with_update_context([&](UpdateContext& ctx) { input_service_->drop_keyboard_focus(ctx); });
    broadcast_focus(false);
}

// ActionScript 3 dispatchers hear the window's focus as "activate" and
// "deactivate" (games pause on one and wait for the other to start).
void Player::broadcast_focus(bool gained) {
    mutate_with_update_context([&](UpdateContext& ctx) {
        if (ctx.avm2.is_set_up()) ctx.avm2.broadcast_focus_event(ctx, gained);
    });
    run_actions();
}

void Player::set_mouse_in_stage(bool inside) {
    auto& w = input_intake().wait;
    // While earlier input is waiting, the change joins the queue with its time, so it keeps its
    // place among those events. During a replay, or with an empty queue, it applies directly.
    if (!w.waiting_input.empty() && !w.replaying_input) {
        w.waiting_input.push_back(WaitingInput{pennon_platform::now(), inside, w.replay_touch_age});
    } else {
        w.mouse_in_stage = inside;
        w.pointer_reported = true;
    }
}

}  // namespace pennon_core
