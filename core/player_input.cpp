// The host's input entry: the press wait first, then routing by kind.
#include <algorithm>
#include <cmath>
#include <type_traits>

#include "base/log.hpp"
#include "core/frame/frame_loop.hpp"
#include "core/gc_root.hpp"
#include "core/input_intake.hpp"
#include "core/player.hpp"
#include "core/player_frame.hpp"
#include "core/update_context.hpp"
#include "memory/cpu_budget.hpp"

namespace pennon_core {

namespace pe = player_event;

// Made on first use, so callers go through here and need not test intake_ for null themselves.
InputIntake& Player::input_intake() {
    if (!intake_) intake_ = std::make_shared<InputIntake>();
    return *intake_;
}

// Takes host pixels to stage twips by inverting the view matrix. With a = d = 2, b = c = 0 and tx
// = 100, x = 30 becomes 600 twips and then 2 * (600 - 100) / 4 = 250.
TwipsPoint InputService::to_stage(UpdateContext& ctx, double x, double y) {
    auto twips = [](double v) {
        double t = std::trunc(v * 20.0);
        // NaN is caught first because clamp would let it through.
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
    auto round = [](double v) {
        if (std::isnan(v)) return std::int32_t{0};
        // Clamped before the cast, as converting an out-of-range double to an integer is
        // undefined.
        return static_cast<std::int32_t>(std::clamp(std::nearbyint(v), double(INT32_MIN), double(INT32_MAX)));
    };
    return {round(sx), round(sy)};
}

bool Player::handle_input_event(PlayerEvent event) {
    // Processing may yield nothing to dispatch; the event then counts as not handled and no update
    // context is opened.
    std::optional<InputEvent> input = input_.process(event);
    if (!input) return false;
    bool handled = false;
    mutate_with_update_context([&](UpdateContext& ctx) { handled = input_service_->dispatch_input(ctx, *input); });
    return handled;
}

namespace {
bool stops_glide(const PlayerEvent& e) {
    return std::holds_alternative<pe::MouseDown>(e) || std::holds_alternative<pe::MouseWheel>(e);
}
}  // namespace

bool Player::handle_event(PlayerEvent event) {
    pennon_memory::cpu_budget::ScriptsScope scripts;
    // An event that has to wait is reported as handled at once, and neither the glide nor the
    // routing below sees it in this call.
    if (input_waits(event)) return true;
    if (stops_glide(event)) frame_loop().touch_glide.stop();
    return std::visit(
        [&](auto& e) -> bool {
            using E = std::decay_t<decltype(e)>;
            if constexpr (std::is_same_v<E, pe::Touch>) {
                handle_touch_event(e);
                return true;
            } else if constexpr (std::is_same_v<E, pe::GameInputDeviceAdded> ||
                                 std::is_same_v<E, pe::GameInputDeviceRemoved> ||
                                 std::is_same_v<E, pe::GameInputControl>) {
                // Game-input devices come with their service; taken meanwhile.
                return true;
            } else if constexpr (std::is_same_v<E, pe::FocusGained>) {
                frame_->qe.note(qe_stick::Kind::Focus, 1, 0);
                return true;
            } else if constexpr (std::is_same_v<E, pe::FocusLost>) {
                frame_->qe.note(qe_stick::Kind::Focus, 0, 0);
                handle_focus_lost();
                return true;
            } else {
                return handle_input_event(std::move(event));
            }
        },
        event);
}

void Player::handle_focus_lost() {
    // Held in a vector of its own, because each KeyUp below passes through input_ again. The keys
    // are released before the keyboard focus is dropped, and directly through handle_input_event,
    // so they skip the wait in handle_event.
    const std::vector<KeyDescriptor> held = input_.held_key_descriptors();
    if (!held.empty()) PENNON_INFO("pennon_core::player", "focus lost: releasing {} held keys", held.size());
    for (const auto& key : held) handle_input_event(pe::KeyUp{key});
    mutate_with_update_context([&](UpdateContext& ctx) { input_service_->drop_keyboard_focus(ctx); });
}

void Player::set_mouse_in_stage(bool inside) {
    auto& w = input_intake().wait;
    // While input is waiting, the change queues behind it so that it keeps its place among the
    // events. During a replay it is applied directly instead of being queued again.
    if (!w.waiting_input.empty() && !w.replaying_input) {
        w.waiting_input.push_back(WaitingInput{pennon_platform::now(), inside, w.replay_touch_age});
    } else {
        w.mouse_in_stage = inside;
    }
}

}  // namespace pennon_core
