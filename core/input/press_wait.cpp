// The press wait: a press on something placed since the last frame began waits
// for the next frame's scripts, and every later input queues behind it.
#include <bit>
#include <chrono>

#include "base/log.hpp"
#include "core/frame/frame_loop.hpp"
#include "core/frame/frame_run.hpp"
#include "core/input/input_intake.hpp"
#include "core/input/touch_reach.hpp"
#include "core/player/player.hpp"
#include "core/player/update_context.hpp"

namespace pennon_core {

namespace pe = player_event;
using pennon_platform::Duration;
using pennon_platform::Instant;

namespace {

// A press goes straight in once shown_at is at least this old; below it, or with no shown_at, the
// press waits.
constexpr auto kOnScreenLongEnough = std::chrono::milliseconds(100);
// The longest the front of the queue may wait, with the last frame's work counted in when a frame
// is due.
constexpr auto kOverdue = std::chrono::milliseconds(120);

double ms(Duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Thins out the log: counts 1, 2, 4 and 8 are written, 3, 5, 6 and 7 are not.
bool is_power_of_two(std::uint64_t n) { return n != 0 && std::has_single_bit(n); }

// A press or release of a button other than the left one, and the game-input
// device events, overtake held input.
bool overtakes(const PlayerEvent& e) {
    if (auto* d = std::get_if<pe::MouseDown>(&e)) return d->button != MouseButton::Left;
    if (auto* u = std::get_if<pe::MouseUp>(&e)) return u->button != MouseButton::Left;
    return std::holds_alternative<pe::GameInputDeviceAdded>(e) ||
           std::holds_alternative<pe::GameInputDeviceRemoved>(e) || std::holds_alternative<pe::GameInputControl>(e);
}

// The point of a left press or a touch start.
std::optional<std::pair<double, double>> press_point(const PlayerEvent& e, bool& is_touch) {
    is_touch = false;
    if (auto* d = std::get_if<pe::MouseDown>(&e); d && d->button == MouseButton::Left) return std::pair{d->x, d->y};
    if (auto* t = std::get_if<pe::Touch>(&e); t && t->phase == 0) {
        is_touch = true;
        return std::pair{t->x, t->y};
    }
    return std::nullopt;
}

}  // namespace

// Picks what lies under the press and asks whether it was placed in the current frame generation.
// Events that are not a left press or touch start give false, and so does a generation below 2.
bool Player::presses_something_new(const PlayerEvent& event) {
    bool is_touch = false;
    auto point = press_point(event, is_touch);
    if (!point) return false;
    const bool retarget = input_intake().touch.retarget_taps;
    const double reach = system_.screen_dpi * 0.1;
    bool fresh = false;
    mutate_with_update_context([&](UpdateContext& ctx) {
        InputService& s = *input_service_;
        const std::uint32_t generation = s.frame_generation(ctx);
        if (generation < 2) return;
        auto test = [&](double x, double y) {
            auto picked = s.pick_at(ctx, s.to_stage(ctx, x, y));
            return picked && s.placed_in(ctx, *picked, generation);
        };
        fresh = test(point->first, point->second);
        // A retargeted touch will land on the moved point, so that point is tested too. The reach
        // is the same tenth of screen_dpi that handle_touch_event uses, or the two could disagree
        // about the target.
        if (!fresh && is_touch && retarget) {
            if (auto moved = reach_target(ctx, s, point->first, point->second, reach))
                fresh = test(moved->first, moved->second);
        }
    });
    return fresh;
}

// True means a copy of the event now sits in the queue, to be delivered later by
// release_waiting_input; false means it is to be handled now.
bool Player::input_waits(const PlayerEvent& event) {
    PressWaitState& w = input_intake().wait;
    // While the queue is being replayed nothing is held, or a replayed press could go straight
    // back into the queue.
    if (w.replaying_input) return false;
    auto hold = [&] {
        w.waiting_input.push_back(WaitingInput{pennon_platform::now(), event, w.replay_touch_age});
        return true;
    };
    // Once something waits, later events join without a test of their own. A release therefore
    // cannot arrive before the press it belongs to.
    if (!w.waiting_input.empty()) return overtakes(event) ? false : hold();
    if (paused() || !presses_something_new(event)) return false;
    auto log_counts = [&] {
        PENNON_INFO("pennon_core::player",
                    "press wait: a press on something that appeared since the last frame began waited for the next "
                    "frame's scripts ({} so far; {} more on something on screen {} ms or longer went in at once)",
                    w.presses_waited, w.presses_gone_in, kOnScreenLongEnough.count());
    };
    const auto& shown_at = frame_run_state().shown_at;
    // With the limit at 100 ms, a press 130 ms after shown_at goes in and one after 40 ms waits.
    if (shown_at && pennon_platform::now() - *shown_at >= kOnScreenLongEnough) {
        if (is_power_of_two(++w.presses_gone_in)) log_counts();
        return false;
    }
    if (is_power_of_two(++w.presses_waited)) log_counts();
    return hold();
}

// Delivers the queue in arrival order. Without force, a first press that still hits something new
// is given one more frame; waited_another_frame limits this to once, so the next call delivers
// whatever the test would say.
void Player::release_waiting_input(bool force) {
    PressWaitState& w = input_intake().wait;
    if (w.waiting_input.empty()) return;
    if (!force && !w.waited_another_frame) {
        if (auto* first = std::get_if<PlayerEvent>(&w.waiting_input.front().input);
            first && presses_something_new(*first)) {
            w.waited_another_frame = true;
            PENNON_DEBUG("press_wait", "press wait: another frame");
            return;
        }
    }
    w.waited_another_frame = false;
    // Taken out first: whatever arrives during the replay goes straight in.
    std::vector<WaitingInput> items = std::move(w.waiting_input);
    w.waiting_input.clear();
    const Instant now = pennon_platform::now();
    PENNON_DEBUG("press_wait", "press wait: {} events handled after {:.1f} ms", items.size(),
                 ms(now - items.front().at));
    w.replaying_input = true;
    for (auto& item : items) {
        // Measured anew per item, because handling the earlier ones takes time. Clamped so that an
        // age is not negative.
        const Duration age = std::max(Duration::zero(), pennon_platform::now() - item.at);
        if (auto* e = std::get_if<PlayerEvent>(&item.input)) {
            auto* t = std::get_if<pe::Touch>(e);
            // A touch start queued for 30 ms with no earlier age is replayed with 30 ms, which the
            // touch code uses to set its press time back. Other events carry zero here and only
            // replay_age.
            w.replay_touch_age = t && t->phase == 0 ? item.touch_start_age + age : Duration::zero();
            w.replay_age = age;
            handle_event(std::move(*e));
        } else {
            // The other kind of item is a bool for the pointer being in the stage, applied in its
            // place among the events.
            w.mouse_in_stage = std::get<bool>(item.input);
            w.pointer_reported = true;
        }
    }
    // Cleared before live input resumes, or later touches would be dated back by the age of the
    // last replayed item.
    w.replay_touch_age = Duration::zero();
    w.replay_age = Duration::zero();
    w.replaying_input = false;
}

// Releases the queue early when waiting through another frame would pass the limit. With 70 ms
// waited and 60 ms for the last frame's work, 130 reaches 120 and the input goes in now; without a
// frame due, or with a simulated clock, only the 70 counts.
void Player::release_overdue_input(bool frame_due, double last_work_ms) {
    PressWaitState& w = input_intake().wait;
    if (w.waiting_input.empty()) return;
    const double waited = ms(pennon_platform::now() - w.waiting_input.front().at);
    const double work = frame_due && !settings_.simulated_clock ? last_work_ms : 0.0;
    const double limit = ms(kOverdue);
    if (waited + work < limit) return;
    // Counts just the releases brought about by the expected work, not those already past the
    // limit by waiting alone.
    if (waited < limit && is_power_of_two(++w.overdue_releases))
        PENNON_INFO("pennon_core::player",
                    "press wait: a waiting press went in before a slow frame ({} ms waited, the last frame's work {} "
                    "ms; {} so far)",
                    static_cast<std::uint64_t>(waited), static_cast<std::uint64_t>(work), w.overdue_releases);
    release_waiting_input(true);
}

}  // namespace pennon_core
