/*
 * Spends the host's elapsed time on movie frames and then drives the work that follows them. tick
 * adds the time to an accumulator, works out how many frames it may run, runs them while enough
 * time remains, and trims what is left. Timers, streams, input state, garbage collection and audio
 * come after the frames, in a fixed order. The stream skew feeds back into the accumulator, so
 * sound drift shifts when the next frame falls due. The free functions hold the arithmetic, and
 * the time stamps and touch glide keep their own small state.
 */
#include "core/frame/frame_loop.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "base/log.hpp"
#include "memory/cpu_budget.hpp"

namespace pennon_core {
namespace {

constexpr const char* kFrameLoopTarget = "pennon_core::player";

double ms_between(pennon_platform::Instant a, pennon_platform::Instant b) noexcept {
    const auto d = std::chrono::duration<double, std::milli>(b - a).count();
    // A backward step, or a NaN, counts as no time.
    return d > 0 ? d : 0.0;
}

}  // namespace

double frame_interval_ms(double frame_rate) noexcept {
    if (!std::isfinite(frame_rate) || frame_rate <= 0) return 0.0;
    return 1000.0 / frame_rate;
}

std::uint32_t frames_per_refresh(double interval_ms, std::optional<double> refresh_interval) noexcept {
    if (!(interval_ms > 0) || !refresh_interval) return 1;
    // The 0.05 absorbs small timing differences: a 16.9 ms refresh against a 16.67 ms interval
    // gives ceil(0.96) = 1, not 2. A 33.3 ms refresh gives 2.
    const double n = std::ceil(*refresh_interval / interval_ms - 0.05);
    if (!(n >= 1)) return 1;
    // Capped before the cast, since converting a double that is out of range is undefined.
    return n > 1000 ? 1000u : static_cast<std::uint32_t>(n);
}

Moment Moment::take(std::optional<double> script_clock) noexcept {
    Moment m;
    m.on_script_clock = script_clock.has_value();
    m.script_ms = script_clock.value_or(0);
    m.instant = pennon_platform::now();
    return m;
}

pennon_platform::Duration Moment::elapsed(std::optional<double> script_clock) const noexcept {
    // The script clock counts only if it ran both when the stamp was taken and now. Otherwise the
    // two readings have no common origin, and the platform clock is used.
    if (script_clock && on_script_clock) {
        const double ms = std::max(*script_clock - script_ms, 0.0);
        return std::chrono::duration_cast<pennon_platform::Duration>(std::chrono::duration<double, std::milli>(ms));
    }
    const auto now = pennon_platform::now();
    return now > instant ? now - instant : pennon_platform::Duration{0};
}

int TouchGlide::step(pennon_platform::Instant now) noexcept {
    if (!last_step) return 0;
    const double gap = ms_between(*last_step, now) / 1000.0;
    last_step = now;
    // After a gap of over a quarter second the glide ends instead of jumping to catch up.
    if (gap > 0.25) {
        stop();
        return 0;
    }
    const double k = std::exp(-gap / 0.325);
    // The distance covered while the speed decays with a 0.325 s time constant. At 1000 px/s and a
    // 16 ms gap it is about 15.6 px, short of a 20 px line, so it is carried to the next step.
    remainder += (1 - k) * 0.325 * velocity;
    const double whole = std::trunc(remainder / 20);
    // Takes off the whole lines before the clamp, so lines beyond 8 are dropped, not sent later.
    remainder -= 20 * whole;
    const int lines = std::isnan(whole) ? 0 : static_cast<int>(std::clamp(whole, -8.0, 8.0));
    velocity *= k;
    if (std::fabs(velocity) < 60) stop();
    return lines;
}

StreamSkew stream_skew(const StreamSoundReading& s, double frame_accumulator_ms,
                       std::optional<double> resolution_s) noexcept {
    if (!std::isfinite(s.clip_frame_rate) || s.clip_frame_rate <= 0) return {};
    // The frame numbers are unsigned; a clip that is back before its start frame counts as zero
    // frames instead of wrapping.
    const double frames = s.clip_frame > s.start_frame ? double(s.clip_frame - s.start_frame) : 0.0;
    // Positive when the sound is ahead. At 2500 ms, with 24 frames played at 12 fps and 50 ms
    // accumulated, the skew is 2.5 - 2.05 = 0.45 s.
    double skew = s.position_ms / 1000.0 - (frames / s.clip_frame_rate + frame_accumulator_ms / 1000.0);
    if (!std::isfinite(skew)) return {};
    if (std::fabs(skew) >= 1.0) return {0, true};
    if (std::fabs(skew) < resolution_s.value_or(0.2)) skew = 0;
    return {skew, false};
}

void FrameLoop::tick(double dt, TickServices& services) {
    // Raster workers leave the main thread a CPU while it runs scripts.
    pennon_memory::cpu_budget::ScriptsScope scripts;
    services.release_unused();

    const double held = host_held_ms;
    // Cleared before the pause check, so time held during a pause doesn't enlarge the allowance
    // after it.
    host_held_ms = 0;
    const double held_in_tick = held <= dt ? held : dt;
    last_tick_frames = 0;
    last_tick_longest = 0;
    if (run_state == RunState::Paused) return;

    if (script_clock) *script_clock += dt;
    services.advance_timers(dt);

    double interval = frame_interval_ms(services.frame_rate());
    if (services.has_waiting_input())
        services.release_overdue_input(frame_accumulator + dt >= interval, last_frame_work);

    if (touch_glide.last_step) {
        const int lines = touch_glide.step(pennon_platform::now());
        for (int i = 0; i < std::abs(lines); ++i) services.wheel_line(lines > 0 ? 1 : -1);
    }

    frame_accumulator += dt;

    // The allowance: the frames of one refresh plus up to 100 ms the host held us.
    interval = frame_interval_ms(services.frame_rate());
    const std::uint32_t per_refresh = frames_per_refresh(interval, refresh_interval);
    std::uint32_t max_frames = per_refresh;
    if (interval > 0) {
        // At 25 fps a frame takes 40 ms, so 100 ms of held time allows 2 more frames.
        const double extra = std::floor(std::min(std::max(held_in_tick, 0.0), 100.0) / interval);
        max_frames += static_cast<std::uint32_t>(extra);
    }
    if (per_refresh != logged_frames_per_refresh) {
        logged_frames_per_refresh = per_refresh;
        PENNON_INFO(kFrameLoopTarget,
                    "Frame rate: the movie's {} fps against a display refresh of {} ms: up to {} frames run each "
                    "tick, the newest drawn",
                    services.frame_rate(), refresh_interval.value_or(0.0), per_refresh);
    }

    std::uint32_t n = 0;
    double longest = 0;
    // The first frame needs only enough accumulated time; the stricter conditions at the end of
    // the loop apply to further ones. An interval of 0 gives an allowance of 1, so such a movie
    // runs one frame a tick.
    bool more = run_state != RunState::Paused && frame_accumulator >= interval;
    while (more) {
        const auto t0 = pennon_platform::now();
        services.run_frame();
        last_frame_work = ms_between(t0, pennon_platform::now());
        longest = std::max(longest, last_frame_work);
        frame_accumulator -= interval;
        if (timer_nudge_ms != 0) frame_accumulator -= timer_nudge_ms;
        // Cleared after each frame so that its nudge is charged once.
        timer_nudge_ms = 0;
        ++n;
        // A single step runs one frame and pauses, but the rest of this tick still takes place.
        if (run_state == RunState::StepOnce) {
            services.release_waiting_input(true);
            services.audio_pause();
            run_state = RunState::Paused;
            timer_nudge_ms = 0;
            break;
        }
        if (run_state == RunState::Paused) break;
        // A frame that changed the rate, a slow frame or an unreported stall ends the catch-up.
        more = frame_interval_ms(services.frame_rate()) == interval && n < max_frames && refresh_interval &&
               last_frame_work <= interval && dt - held_in_tick <= 2 * *refresh_interval &&
               frame_accumulator >= interval;
    }

    // Time beyond the allowance is dropped; a full allowance of two or more
    // keeps exactly one frame due.
    timer_nudge_ms = 0;
    // With a 40 ms interval and 100 ms saved, an allowance of 1 runs one frame and drops the
    // remaining 60 ms. An allowance of 3 that began with 200 ms has 80 ms left and keeps 40.
    if (frame_accumulator >= interval) frame_accumulator = (n == max_frames && max_frames >= 2) ? interval : 0.0;
    last_tick_frames = n;
    last_tick_longest = longest;
    services.tick_records(dt, longest, n);
    services.follow_movie();

    const double skew = services.stream_skew_seconds(frame_accumulator);
    // Sound that is ahead brings the next frame forward; sound that lags can push the accumulator
    // below zero and delay it.
    frame_accumulator += skew * 1000.0;
    services.update_sockets();
    services.update_connections();
    time_til_next_timer = services.run_timers();
    services.tick_streams_and_run_actions(dt);
    services.update_drag();
    if (mouse_state_due) {
        // Cleared before the call, so a request made during the update is kept for the next tick.
        mouse_state_due = false;
        services.update_mouse_state();
    }
    services.collect_garbage();
    services.audio_tick();
}

}  // namespace pennon_core
