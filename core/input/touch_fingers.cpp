// Fingers that do not hold the mouse: their own press, move and release, with
// the pointer at the finger for the time of each delivery.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>

#include "base/log.hpp"
#include "core/input/input_intake.hpp"
#include "core/player/player.hpp"
#include "core/player/update_context.hpp"

namespace pennon_core {

using pennon_platform::Duration;
using namespace std::chrono_literals;

namespace {

// A hold of exactly this length is already too long for a click and ends as ReleaseOutside.
constexpr Duration kTapLimit = 500ms;
constexpr Duration kMaxBackdate = 5s;
// Where a cancelled finger is reported: at 20 twips a pixel, 10,000 pixels left of and above the
// origin.
constexpr TwipsPoint kOffStage{-200000, -200000};
std::atomic<bool> g_finger_click_logged{false};

}  // namespace

// Phase 0 presses, 1 moves, 2 lifts and anything else cancels. The first half filters by the
// finger's press record and adjusts the point; the second half dispatches. A finger without a
// record is ignored after its press.
void Player::handle_finger(std::uint32_t finger_id, std::uint8_t phase, TwipsPoint at, bool stopped_glide, double x,
                           double y, double dpi) {
    InputIntake& in = input_intake();
    auto& presses = in.touch.finger_presses;
    InputService& s = *input_service_;
    const double slop = dpi * 0.1;
    // Adding or erasing a record can invalidate iterators, so the record is searched for again
    // after the dispatch context is entered.
    auto record_of = [&] {
        return std::find_if(presses.begin(), presses.end(),
                            [&](const FingerPress& f) { return f.finger_id == finger_id; });
    };

    if (phase != 0) {
        auto rec = record_of();
        if (rec == presses.end()) return;
        // Moves are delivered only if the press itself added listeners, seen as a higher count
        // after its dispatch than before.
        const bool moves_on = rec->listeners_before < rec->listeners_after;
        if (rec->left_slop) {
            if (phase == 1 && !moves_on) return;
            if (phase == 3) at = kOffStage;
        } else {
            // At 160 dpi the slop is 16 pixels: a finger that strays 10 sends no move and lifts at
            // its starting point. Once past the slop, left_slop stays set even if the finger comes
            // back.
            const double d = std::hypot(x - rec->start_pixels.first, y - rec->start_pixels.second);
            if (phase == 1) {
                if (d <= slop) return;
                rec->left_slop = true;
                if (!moves_on) return;
            } else if (phase == 2) {
                // A tap ends where it began.
                if (d <= slop) at = rec->start_twips;
            } else {
                at = kOffStage;
            }
        }
    } else if (stopped_glide) {
        return;
    }

    const auto now = pennon_platform::now();
    const auto pressed_at = now - std::min(in.wait.replay_touch_age, kMaxBackdate);
    const Duration replay_age = in.wait.replay_age;
    mutate_with_update_context([&](UpdateContext& ctx) {
        switch (phase) {
            case 0: {
                const auto picked = s.pick_at(ctx, at);
                // A target that listens for touch in this mode gets no press here. No record is
                // made either, so this finger's later moves and lift stop at the lookup above.
                if (s.touch_point_mode(ctx) && s.listens_for_touch(ctx, picked)) return;
                const std::uint64_t before = s.listeners_added();
                s.dispatch_finger(ctx, finger_id, false, true, picked, FingerEvent::Press, at);
                const std::uint64_t after = s.listeners_added();
                // A reused finger id replaces its old record, which keeps one record per finger.
                std::erase_if(presses, [&](const FingerPress& f) { return f.finger_id == finger_id; });
                presses.push_back(FingerPress{picked, pressed_at, at, {x, y}, before, after, finger_id, false});
                return;
            }
            case 1:
                s.dispatch_finger(ctx, finger_id, true, true, s.pick_at(ctx, at), FingerEvent::MoveOver, at);
                return;
            default: break;
        }
        auto rec = record_of();
        if (rec == presses.end()) return;
        // A copy, since the handlers run by the dispatches below could change the list.
        const FingerPress press = *rec;
        if (phase == 2) {
            const auto picked = s.pick_at(ctx, at);
            s.dispatch_finger(ctx, finger_id, false, false, picked, FingerEvent::UpOver, at);
            if (picked == press.target) {
                // A lift that sat in the queue is late by replay_age, which must not count as
                // holding. Pressed at 1000 ms, lifted at 1200 and replayed at 1600, the hold is
                // 600 - 400 = 200 ms, still a click.
                const Duration hold = (now - press.pressed_at) - replay_age;
                if (hold < kTapLimit) {
                    s.dispatch_finger(ctx, finger_id, false, false, press.target, FingerEvent::Release, at);
                    if (!g_finger_click_logged.exchange(true)) {
                        std::string name = press.target ? s.instance_name(ctx, *press.target) : std::string{};
                        std::string what = name.empty() ? std::string("the stage") : "\"" + name + "\"";
                        PENNON_INFO("pennon_core::player",
                                    "Touch: second finger clicked {} while another finger holds the mouse", what);
                    }
                } else {
                    s.dispatch_finger(ctx, finger_id, false, false, press.target, FingerEvent::ReleaseOutside, at);
                }
            } else {
                s.dispatch_finger(ctx, finger_id, false, false, press.target, FingerEvent::ReleaseOutside, at);
            }
        } else {
            s.broadcast_finger_up(ctx, finger_id);
            s.dispatch_finger(ctx, finger_id, false, false, press.target, FingerEvent::ReleaseOutside, at);
        }
        std::erase_if(presses, [&](const FingerPress& f) { return f.finger_id == finger_id; });
        // A target that the mouse is still holding keeps its pressed look; another one is redrawn
        // unpressed, as over or not over by where the pointer is.
        if (press.target && s.pointer_down(ctx) != press.target)
            s.show_unpressed(ctx, *press.target, s.pointer_over(ctx) == press.target);
    });
    ask_render();
}

}  // namespace pennon_core
