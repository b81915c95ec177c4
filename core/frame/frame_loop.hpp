#pragma once
// The frame loop: turns the host's elapsed time into whole SWF frames at the
// movie's rate, with a catch-up allowance sized by the display's refresh, and
// then runs everything else that advances with time. The work itself is done by
// the player through TickServices; this class owns only the timing state.
#include <cstdint>
#include <optional>

#include "platform/clock.hpp"

namespace pennon_core {

enum class RunState : std::uint8_t { Playing, Paused, StepOnce };

// The frame interval in milliseconds; 0 (one frame per tick) for a rate of 0,
// and also for a negative, NaN or infinite rate, which would otherwise make
// every ">= interval" test false and stop the movie.
double frame_interval_ms(double frame_rate) noexcept;

// Frames that fit in one display refresh: ceil(refresh / F - 0.05) in 1..1000;
// 1 without an interval or without a known refresh.
std::uint32_t frames_per_refresh(double interval_ms, std::optional<double> refresh_interval) noexcept;

// A time stamp that follows the player's own script clock when one runs.
struct Moment {
    bool on_script_clock = false;
    double script_ms = 0;
    pennon_platform::Instant instant{};

    static Moment take(std::optional<double> script_clock) noexcept;
    // Never negative.
    pennon_platform::Duration elapsed(std::optional<double> script_clock) const noexcept;
};

// Inertial wheel scrolling after a touch fling.
struct TouchGlide {
    double velocity = 0;   // pixels per second
    double remainder = 0;  // pixels not yet sent as lines
    std::optional<pennon_platform::Instant> last_step;

    void start(double v, pennon_platform::Instant now) noexcept {
        velocity = v;
        remainder = 0;
        last_step = now;
    }
    void stop() noexcept { last_step.reset(); }
    // One step at `now`: the wheel lines to send (-8..8, the sign their direction).
    int step(pennon_platform::Instant now) noexcept;
};

// A stream sound started from a clip, as the stream-skew rule reads it.
struct StreamSoundReading {
    double position_ms = 0;        // the sound's position
    std::uint32_t clip_frame = 0;  // the clip's current frame
    std::uint32_t start_frame = 0;
    double clip_frame_rate = 0;  // of the clip's movie
};

// The skew of a stream sound against its clip's timeline, in seconds, and
// whether the sound is so far off that it must be stopped. A clip rate of 0
// (or not a number) gives no skew: the accumulator must stay finite.
struct StreamSkew {
    double seconds = 0;
    bool stop = false;
};
StreamSkew stream_skew(const StreamSoundReading& s, double frame_accumulator_ms,
                       std::optional<double> resolution_s) noexcept;

// What one tick asks of the player, in the tick's order. Defaults do nothing,
// for the parts the player does not have yet.
class TickServices {
public:
    virtual ~TickServices() = default;
    // The movie's rate now (a frame may change it).
    virtual double frame_rate() const = 0;
    virtual void release_unused() {}
    virtual bool has_waiting_input() const { return false; }
    virtual void release_overdue_input(bool frame_due, double last_frame_work_ms) {}
    virtual void release_waiting_input(bool force) {}
    // One wheel line of a touch glide, +1 or -1.
    virtual void wheel_line(int sign) {}
    virtual void run_frame() = 0;
    // After the frame runs: the tick's records for the sticky-panel
    // diagnostic, then its arming by the root movie.
    virtual void tick_records(double dt_ms, double longest_frame_ms, std::uint32_t frames) {}
    virtual void follow_movie() {}
    // Update context A: the skew of the first stream sound in seconds (stopping
    // it when it is a second or more off; see stream_skew), 0 without one.
    virtual double stream_skew_seconds(double frame_accumulator_ms) { return 0; }
    virtual void update_sockets() {}
    virtual void update_connections() {}
    // The timer clock moves on by the tick's time before the frames run, so a
    // timer a frame script starts counts from the time that script reads;
    // the due timers run after the frames (run_timers).
    virtual void advance_timers(double dt_ms) {}
    // Runs the due script timers; the time until the next one.
    virtual std::optional<double> run_timers() { return std::nullopt; }
    virtual void tick_streams_and_run_actions(double dt_ms) {}
    virtual void update_drag() {}
    virtual void update_mouse_state() {}
    virtual void collect_garbage() {}
    virtual void audio_tick() {}
    virtual void audio_pause() {}
};

class FrameLoop {
public:
    // One tick of the host's loop, `dt_ms` after the previous one.
    void tick(double dt_ms, TickServices& services);

    // Host-facing settings.
    void set_refresh_interval(std::optional<double> ms) noexcept {
        refresh_interval = ms && *ms > 0 ? ms : std::nullopt;
    }
    void add_held_time(double ms) noexcept { host_held_ms += ms; }
    // A script's timer reading inside a frame: from the 20th reading of an
    // update on, every 5th pushes the reading 1 ms forward.
    void note_timer_nudge(std::uint32_t ms) noexcept { timer_nudge_ms += ms; }

    double frame_accumulator = 0;  // ms received and not yet spent on frames
    double last_frame_work = 0;    // ms the last frame took
    double host_held_ms = 0;
    std::uint32_t timer_nudge_ms = 0;
    std::uint32_t logged_frames_per_refresh = 0;
    RunState run_state = RunState::Playing;
    std::optional<double> script_clock;
    std::optional<double> refresh_interval;
    TouchGlide touch_glide;
    std::optional<double> time_til_next_timer;
    bool mouse_state_due = false;
    // Frames run by the last tick, and the longest of them in ms.
    std::uint32_t last_tick_frames = 0;
    double last_tick_longest = 0;
};

}  // namespace pennon_core
