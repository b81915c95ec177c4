#pragma once
// The window's turn: pointer moves coalesced to one a refresh, the wait for
// the last frame to be shown, the tick of every player with display-aligned
// time, the next wake-up, and the redraw with its present gate. No system
// calls: the loop (sdl_loop) feeds it events and the time comes from the
// platform clock, so tests drive whole minutes on a manual clock.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "desktop/report_hooks.hpp"
#include "desktop/window/memory_tick.hpp"
#include "desktop/window/pacing.hpp"
#include "desktop/window/perf_log.hpp"

namespace pennon_window {

// What the schedule needs of one player (locked by the caller's adapter).
class PacedPlayer {
public:
    virtual ~PacedPlayer() = default;
    virtual void tick(double dt_ms) = 0;
    virtual double frame_rate() const = 0;
    // Milliseconds already received toward the next frame.
    virtual double accumulated_ms() const = 0;
    virtual bool needs_render() const = 0;
    // The last frame run has been drawn.
    virtual bool frame_drawn() const = 0;
    // Pictures between frames are wanted (Smooth Motion).
    virtual bool wants_in_between() const = 0;
    virtual void render_at(double ahead_ms) = 0;
    virtual void set_hints(std::optional<double> refresh_ms, std::optional<double> present_ms) = 0;
    virtual std::uint32_t frames_last_tick() const = 0;
    virtual void add_screen_hold(double ms) = 0;
    virtual void mouse_move(double x, double y) = 0;
    virtual void memory_turn(MemoryTurn turn) = 0;
    // Pictures the renderer was given so far.
    virtual std::uint64_t pictures_drawn() const = 0;
    // The stage quality's name for the run facts; empty when not known.
    virtual std::string quality_name() const { return {}; }
    // When the renderer's GPU side sends frames from this thread and work it
    // submitted less than 250 ms ago is pending: polls its device once without
    // blocking; whether such work is still pending. False without a GPU side.
    virtual bool poll_young_gpu_work() { return false; }
};

// What the last present waited for the screen (to take a picture or to give
// one back), and how much of that the screen held a finished picture.
struct ScreenTimes {
    Duration wait{}, hold{};
};

// What the schedule needs of the window.
class WindowSurface {
public:
    virtual ~WindowSurface() = default;
    virtual void request_redraw() = 0;
    // Composes and shows the window; true when a picture was presented.
    virtual bool present(bool main_rendered) = 0;
    // The GPU's side; a surface without a GPU keeps these answers.
    // At a redraw, before the players draw: whether the device can draw (a
    // lost one replaced first); false draws nothing.
    virtual bool device_ready() { return true; }
    // Whether the GUI's asked repaint delay has passed since the GUI last ran.
    virtual bool gui_repaint_due(Instant) const { return false; }
    // Polled once: whether fewer than three of the window's pictures wait for the GPU.
    virtual bool gpu_kept_up() { return true; }
    // Whether the GPU has done every picture submitted for the window.
    virtual bool gpu_idle() { return true; }
    // Before a tick: waits until at most two pictures are in flight; the time waited.
    virtual Duration wait_for_gpu() { return {}; }
    // The screen's part of the last present.
    virtual ScreenTimes screen_times() const { return {}; }
    // For the screen-wait line: the window device's graphics API and whether
    // the window has the keyboard focus.
    virtual std::string graphics_api() const { return {}; }
    virtual bool has_focus() const { return false; }
};

struct PendingMove {
    std::uint8_t pane = 0;
    double x = 0, y = 0;
};

struct ScheduleCounts {
    std::uint64_t presents = 0;
    std::uint64_t frames_run = 0;
    std::uint32_t ticks = 0;
    std::uint32_t moves_sent = 0;
    std::uint32_t late_count = 0;
    Duration late_worst{};
    std::uint32_t clock_frames = 0, clock_off_plan = 0, clock_timer_wakes = 0;
};

// The run facts of a minute summary: its frame rate and frame times.
pennon_desktop::reports::Summary run_facts(const SummaryFigures& f, std::vector<std::uint32_t> frame_us,
                                           std::string quality);

class WindowSchedule {
public:
    WindowSchedule(WindowSurface& surface, std::function<std::optional<RefreshReading>()> display_clock);

    Pacing pacing;
    std::vector<PacedPlayer*> players;  // [0] the main movie, [1] the companion of a side pane
    // The companion draws beside the main movie in this window (pane 1).
    bool beside_shown = false;
    std::optional<PendingMove> pending_move;
    std::optional<Instant> wake_at, resize_ends_at, surface_settles_at, next_frame_at, earliest_wake, held_since,
        gpu_idle_since;
    // When the main player's GPU device is polled next (only while young work is pending on it).
    std::optional<Instant> gpu_poll_at;
    static constexpr Duration kGpuPollEvery = std::chrono::milliseconds(4);
    Instant last_move_sent_at{};
    Instant next_present_at{};
    bool queue_full = false;
    bool held_a_frame = false;
    bool hold_logged = false;
    // Screen waits of 100 ms or more since the last screen-wait line.
    std::uint32_t screen_wait_count = 0;
    Duration screen_wait_worst{};
    std::optional<Instant> screen_wait_line_at;
    ScheduleCounts counts;
    PerfLog perf;
    // Called once a live resize is over (the window remembers its size then).
    std::function<void()> on_resize_end;
    // Called when the movie starts at the window's size after waiting for it.
    std::function<void()> on_sized_start;
    // When the last minute summary was written; none: no summaries.
    std::optional<Instant> summary_at;
    // The present intervals in microseconds (at most 16,384).
    std::vector<std::uint32_t> present_intervals;

    void about_to_wait();
    void redraw();
    void check_redraw();
    void schedule_present();
    void send_mouse_move();
    bool player_needs_render() const;
    // The earliest instant the loop must wake at, if any.
    std::optional<Instant> next_wake() const;
    // Memory at the tick (the window starts its ceiling there).
    MemoryWatch& memory() { return memory_; }

private:
    void poll_gpu(Instant now);
    void tick(Instant now);
    void advance_schedule(Instant now, bool consulted, Instant gate);
    void count_late(Instant now, std::optional<Duration> wait);
    void write_summary(Instant now);
    // After a present: the screen's wait and hold counted, the players' frames
    // let run on for the hold, and the drawing time without the wait.
    Duration note_screen(Duration drawing);

    WindowSurface& surface_;
    std::function<std::optional<RefreshReading>()> display_clock_;
    MemoryWatch memory_;
    // Present multiple bookkeeping.
    Duration d1_{}, d2_{};
    std::uint32_t kept_up_ = 0;
    Duration backoff_ = std::chrono::seconds(1);
    Duration presenting_{};
    bool just_lowered_ = false;
    std::optional<Instant> last_present_at_;
    bool held_frame_logged_ = false, queue_full_logged_ = false;
    std::optional<Instant> late_line_at_;
    ScheduleCounts summary_base_;
    std::uint64_t drawn_base_ = 0;
    std::uint32_t freezes_base_ = 0;
    std::uint32_t late_wakes_base_ = 0;
    // Frame times since the last summary, in microseconds (for the run facts).
    std::vector<std::uint32_t> summary_frame_us_;
};

}  // namespace pennon_window
