// The touch path: AS3 touch events for the finger list, the first finger as
// the mouse (tap retargeting, double taps, long presses, drags that scroll the
// wheel and end in a glide), every other finger to handle_finger.
#include <algorithm>
#include <chrono>
#include <cmath>

#include "base/log.hpp"
#include "core/frame/frame_loop.hpp"
#include "core/input/input_intake.hpp"
#include "core/input/touch_reach.hpp"
#include "core/player/player.hpp"
#include "core/player/update_context.hpp"
#include "swf/value_types.hpp"

namespace pennon_core {

namespace pe = player_event;
using pennon_platform::Duration;
using pennon_platform::Instant;
using namespace std::chrono_literals;

namespace {

// The next tap must begin within this time of the last one to raise the click count.
constexpr Duration kTapWindow = 500ms;
constexpr Duration kLongPress = 500ms;
constexpr Duration kMaxBackdate = 5s;
// When a drag's samples reach this number the oldest is dropped, so a long scroll does not grow
// the list.
constexpr std::size_t kMaxSamples = 32;

double seconds(Duration d) { return std::chrono::duration<double>(d).count(); }
double distance(std::pair<double, double> a, std::pair<double, double> b) {
    return std::hypot(a.first - b.first, a.second - b.second);
}

}  // namespace

// Updates the finger list and sends touch events first, then runs actions, then splits: a finger
// that is not primary goes to handle_finger, and the primary one is turned into mouse moves,
// presses, wheel lines and releases. touch_drag carries the primary finger's state from its press
// to its end.
void Player::handle_touch_event(const pe::Touch& touch) {
    InputIntake& in = input_intake();
    TouchState& ts = in.touch;
    const PressWaitState& w = in.wait;
    InputService& s = *input_service_;
    TouchGlide& glide = frame_loop().touch_glide;

    const Instant now = pennon_platform::now();
    // The time the event came in, before any wait in the queue. Tap intervals and scroll speed use
    // it, so a delay in delivery does not distort them.
    const Instant t = now - w.replay_age;
    const Instant event_time = now - std::min(w.replay_touch_age, kMaxBackdate);
    const std::pair<double, double> finger{touch.x, touch.y};
    const double dpi = system_.screen_dpi;
    const double slop = dpi * 0.1;
    const double double_tap = dpi * 0.4;

    bool stopped_glide = false;
    if (touch.phase == 0) {
        // Read before the stop. The flag later gives the primary finger's release origin 1, and
        // makes handle_finger drop the press of another finger.
        stopped_glide = glide.last_step.has_value();
        glide.stop();
    }

    TwipsPoint stage;
    bool primary = false;
    bool to_mouse = true;
    mutate_with_update_context([&](UpdateContext& ctx) {
        stage = s.to_stage(ctx, touch.x, touch.y);
        const std::optional<InputTarget> picked = s.pick_at(ctx, stage);
        const bool points = s.touch_point_mode(ctx);
        to_mouse = s.map_touch_to_mouse(ctx);
        auto& list = ts.fingers;
        auto found = std::find_if(list.begin(), list.end(), [&](const TouchFinger& f) { return f.id == touch.id; });
        switch (touch.phase) {
            case 0: {
                // An old entry under the same id goes first, or its primary flag would keep the
                // new touch from becoming primary.
                if (found != list.end()) list.erase(found);
                // A finger already down is not promoted. If A is primary, B goes down, A lifts and
                // C goes down, then C becomes primary and B stays as it was.
                primary = std::none_of(list.begin(), list.end(), [](const TouchFinger& f) { return f.primary; });
                // No finger was down, so press records still left are stale.
                if (list.empty()) ts.finger_presses.clear();
                list.push_back(TouchFinger{picked, picked, touch.id, primary});
                if (points) {
                    s.dispatch_over(ctx, touch.id, primary, stage, touch.contact, std::nullopt, picked);
                    s.dispatch_touch(ctx, "touchBegin", picked, touch.id, primary, stage, touch.contact, std::nullopt,
                                     true);
                }
                break;
            }
            case 1: {
                // Without a record nothing is sent; the mouse side goes on.
                if (found == list.end()) {
                    // An unlisted finger counts as primary while a drag is in progress, so that
                    // the drag can still move and end.
                    primary = ts.touch_drag.has_value();
                    break;
                }
                primary = found->primary;
                const std::optional<InputTarget> old = found->target;
                found->target = picked;
                if (points) {
                    if (old != picked) {
                        s.dispatch_out(ctx, touch.id, primary, stage, touch.contact, old, picked);
                        s.dispatch_over(ctx, touch.id, primary, stage, touch.contact, old, picked);
                    }
                    s.dispatch_touch(ctx, "touchMove", picked, touch.id, primary, stage, touch.contact, std::nullopt,
                                     true);
                }
                break;
            }
            default: {
                if (found == list.end()) {
                    primary = ts.touch_drag.has_value();
                    break;
                }
                // Copied before the erase, which would leave the iterator dangling.
                const TouchFinger record = *found;
                list.erase(found);
                primary = record.primary;
                if (points) {
                    s.dispatch_touch(ctx, "touchEnd", picked, touch.id, primary, stage, touch.contact, std::nullopt,
                                     true);
                    // A tap needs a real lift, not a cancel, and the same non-empty target at both
                    // ends. Movement in between does not matter.
                    if (touch.phase == 2 && picked && picked == record.start_target)
                        s.dispatch_touch(ctx, "touchTap", picked, touch.id, primary, stage, touch.contact, std::nullopt,
                                         true);
                    s.dispatch_out(ctx, touch.id, primary, stage, touch.contact, picked, std::nullopt);
                }
                break;
            }
        }
    });
    run_actions();

    if (!primary) {
        // With mapping off new presses stop here, but moves and ends still pass, so a press
        // recorded earlier can be closed.
        if (!to_mouse && touch.phase == 0) return;
        handle_finger(touch.id, touch.phase, stage, stopped_glide, touch.x, touch.y, dpi);
        return;
    }
    if (!to_mouse) return;

    auto mouse_move = [&](std::pair<double, double> p) { handle_input_event(pe::MouseMove{p.first, p.second}); };
    auto mouse_up = [&](std::pair<double, double> p) {
        handle_input_event(pe::MouseUp{p.first, p.second, MouseButton::Left});
    };
    const double stage_y = swf::Twips{stage.y}.to_pixels();

    if (touch.phase == 0) {
        std::pair<double, double> press = finger;
        if (ts.retarget_taps) {
            std::optional<std::pair<double, double>> moved;
            mutate_with_update_context(
                [&](UpdateContext& ctx) { moved = reach_target(ctx, s, touch.x, touch.y, slop); });
            if (moved) {
                press = *moved;
                PENNON_INFO("pennon_core::player", "touch: a tap beside a target moved {} px onto it",
                            static_cast<std::int64_t>(std::round(distance(finger, press))));
            }
        }
        ts.touch_drag = TouchDrag{{}, event_time, finger, press, stage_y, true, false, stopped_glide};
        std::uint32_t count = 0;
        if (const auto& last = ts.last_tap) {
            // Taps 200 ms apart at nearly the same spot count 0, 1, 2. A gap of 500 ms, or a
            // distance over 0.4 of the dpi (64 pixels at 160), starts again at 0.
            const Duration since = std::max(Duration::zero(), t - last->at);
            if (since < kTapWindow && distance(finger, last->point) <= double_tap) count = last->count + 1;
        }
        // Keeps the finger's own point rather than the retargeted one, so that retargeting does
        // not affect the distance to the next tap.
        ts.last_tap = LastTap{t, finger, count};
        // The move goes first so that the pointer is already at the press point when the button
        // goes down.
        mouse_move(press);
        handle_input_event(pe::MouseDown{press.first, press.second, MouseButton::Left, count});
        return;
    }

    if (touch.phase == 1) {
        auto& drag = ts.touch_drag;
        // The first move past the slop settles the drag for good: it scrolls if it is more
        // vertical than horizontal and the wheel would scroll something, otherwise it stays a
        // mouse drag.
        if (drag && !drag->scrolling && drag->undecided && distance(finger, drag->start) > slop) {
            drag->undecided = false;
            const double dx = touch.x - drag->start.first, dy = touch.y - drag->start.second;
            bool scrolls = false;
            if (std::abs(dy) > std::abs(dx))
                mutate_with_update_context([&](UpdateContext& ctx) { scrolls = s.wheel_scrolls(ctx); });
            if (scrolls) {
                PENNON_INFO("pennon_core::player", "touch: a drag up or down scrolls with the mouse wheel");
                drag->scrolling = true;
                // The press already sent must be released before the wheel takes over. Origin 1
                // marks this release and is set back at once so that it does not cling to later
                // input.
                ts.input_origin = 1;
                mouse_up(drag->press);
                ts.input_origin = 0;
            }
        }
        if (drag && drag->scrolling) {
            // One wheel line is kTwipsPerPixel stage pixels, that is 20. From an anchor of 100, a
            // finger at 147 gives 2 lines and moves the anchor to 140; the 7 left over count
            // towards the next line.
            const double lines = std::trunc((stage_y - drag->anchor_y) / swf::Twips::kTwipsPerPixel);
            drag->anchor_y += lines * swf::Twips::kTwipsPerPixel;
            if (drag->samples.size() == kMaxSamples) drag->samples.erase(drag->samples.begin());
            drag->samples.emplace_back(t, stage_y);
            const double sign = lines > 0 ? 1.0 : -1.0;
            for (double i = 0; i < std::abs(lines); ++i)
                handle_input_event(pe::MouseWheel{MouseWheelDelta{MouseWheelDelta::Unit::Lines, sign}});
            return;
        }
        // While the drag is undecided, moves are kept back if the press point differs from the
        // start or touch_holds_press is set, which leaves the pointer on the pressed target.
        if (!drag) {
            mouse_move(finger);
        } else if (!(drag->undecided && (drag->press != drag->start || ts.touch_holds_press))) {
            drag->press = finger;
            mouse_move(finger);
        }
        return;
    }

    // Ended or cancelled.
    std::optional<TouchDrag> drag = std::move(ts.touch_drag);
    // Moving from an optional leaves it engaged, so it is emptied here; otherwise the next event
    // would still find a drag.
    ts.touch_drag.reset();
    if (drag && drag->scrolling) {
        if (touch.phase != 2) return;
        double velocity = 0;
        // The speed is taken from the oldest sample in the last 100 ms: 60 pixels over 0.1 s is
        // 600 a second. With no such sample, or less than 10 ms to divide by, it stays 0 and no
        // glide starts.
        auto oldest = std::find_if(drag->samples.begin(), drag->samples.end(),
                                   [&](const auto& sample) { return sample.first >= t - 100ms; });
        if (oldest != drag->samples.end()) {
            const double age = seconds(t - oldest->first);
            if (age >= 0.01) velocity = (stage_y - oldest->second) / age;
        }
        if (std::abs(velocity) >= 300.0) {
            glide.velocity = std::clamp(velocity, -5000.0, 5000.0);
            // Hands the part of a line not yet sent to the glide, so that the scroll goes on
            // without a jump.
            glide.remainder = stage_y - drag->anchor_y;
            glide.last_step = t;
        }
        return;
    }
    // Needs a finger that never left the slop. Time spent in the queue is taken off, so a delayed
    // release does not turn a tap into a long press.
    const bool long_press = drag && drag->undecided && distance(finger, drag->start) <= slop &&
                            (now - drag->started_at) - w.replay_age >= kLongPress;
    // A cancelled, held or moved press is released at the press point instead of under the finger,
    // so the release meets the target that was pressed.
    const bool at_finger = !drag || (touch.phase != 3 && !ts.touch_holds_press && drag->press == drag->start);
    const std::pair<double, double> release = at_finger ? finger : drag->press;
    // The first match wins: a cancel gives 1 even after a long hold, then a long press gives 2,
    // then a press that stopped a glide gives 1.
    const std::uint8_t origin = touch.phase == 3 ? 1 : long_press ? 2 : drag && drag->stopped_glide ? 1 : 0;
    mouse_move(release);
    ts.input_origin = origin;
    mouse_up(release);
    ts.input_origin = 0;
}

}  // namespace pennon_core
