#pragma once
// Where a turn of the loop spent its time, and the freeze report at its end.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.hpp"

namespace pennon_window {

enum class Work : std::uint8_t { Input, Loading, Game, Freeing, Drawing, ScreenWait, GpuWait };
inline constexpr std::size_t work_kinds = 7;
const char* work_name(Work w);

struct TurnTotals {
    std::array<pennon_platform::Duration, work_kinds> work{};
    std::uint32_t window_events = 0;
    std::uint32_t moves_sent = 0;
    std::uint32_t tasks_polled = 0;
    std::uint32_t frames_run = 0;
    void add(Work w, pennon_platform::Duration d) { work[static_cast<std::size_t>(w)] += d; }
};

// "{} ms" with a whole number of milliseconds.
std::string ms(pennon_platform::Duration d);

// The periodic report's period from PENNON_PERF_LOG's value: seconds, trimmed,
// above 0; none (no report) for anything else.
std::optional<pennon_platform::Duration> report_period(std::optional<std::string_view> value);

// The periodic report's line window, present only when PENNON_PERF_LOG asks.
struct PerfReport {
    pennon_platform::Duration period{};
    // Frame times of the window in microseconds; room for 16,384 taken once.
    std::vector<std::uint32_t> frame_us;
    // CPU time of the window's ticks, renders and presents.
    pennon_platform::Duration scripts{}, render{}, present{};
    std::optional<pennon_platform::Instant> line_at;
};

// The figures of the periodic line.
struct FrameStats {
    double seconds = 0;
    std::size_t frames = 0;
    double p50 = 0, p95 = 0, p99 = 0, max = 0;    // ms
    double scripts = 0, render = 0, present = 0;  // ms a frame
};
// Percentile q of sorted values: the one at round(q × (n − 1)).
FrameStats frame_stats(std::vector<std::uint32_t> frame_us, double seconds, pennon_platform::Duration scripts,
                       pennon_platform::Duration render, pennon_platform::Duration present);
std::string stats_line(const FrameStats& s);

class PerfLog {
public:
    PerfLog() = default;
    explicit PerfLog(std::optional<pennon_platform::Duration> period);
    // The window's record, with the report when PENNON_PERF_LOG asks for one.
    static PerfLog from_env();

    TurnTotals turn;     // the current turn's, reset when it starts
    TurnTotals summary;  // kept for the minute summary
    std::optional<pennon_platform::Instant> turn_started;
    std::optional<pennon_platform::Instant> first_turn;
    std::optional<PerfReport> report;
    std::optional<pennon_platform::Instant> period_start;

    // A turn begins; `lateness` is how late the system woke the loop for a
    // planned wake-up. Late by 50 ms or more gives the warning (at most one a
    // second, the rest counted), which is also returned.
    std::optional<std::string> start_turn(pennon_platform::Instant now,
                                          std::optional<pennon_platform::Duration> lateness = std::nullopt);
    void add(Work w, pennon_platform::Duration d) {
        turn.add(w, d);
        summary.add(w, d);
    }
    // A callback or task that took 100 ms or more is counted and, at most once a
    // second, warned about (the line is returned).
    std::optional<std::string> note_callback(std::string_view what, pennon_platform::Duration took,
                                             pennon_platform::Instant now);
    // The suffix naming late wake-ups not yet logged (and forgets them).
    std::string unlogged_note();
    // "{label} {ms}" for each kind of the turn's work of 1 ms or more, but `except`.
    std::string work_summary(std::optional<Work> except) const;
    // The end of the turn: the freeze line when it lasted 100 ms or more and no
    // line was written in the last second (the line is also logged).
    std::optional<std::string> end_turn(pennon_platform::Instant now);

    // The report's window: one frame shown, with the CPU spent on it.
    void note_frame(pennon_platform::Duration frame_time);
    void note_cpu(pennon_platform::Duration scripts, pennon_platform::Duration render,
                  pennon_platform::Duration present);
    // The periodic line, once its period has passed since the last one
    // (written to "pennon_perf" and returned).
    std::optional<std::string> log_stats(pennon_platform::Instant now);

    std::uint32_t freezes = 0;
    pennon_platform::Duration longest{};
    Work longest_cause = Work::Input;
    std::uint32_t late_wakes = 0;
    std::uint32_t long_callbacks = 0;
    pennon_platform::Duration longest_callback{};

private:
    std::optional<pennon_platform::Instant> last_line_at_;
    std::uint32_t left_out_ = 0;
    std::uint32_t late_unlogged_ = 0;
    std::optional<pennon_platform::Instant> late_logged_at_;
    std::uint32_t long_unlogged_ = 0;
    std::optional<pennon_platform::Instant> long_logged_at_;
};

// The figures of the minute summary, differences since the last one.
struct SummaryFigures {
    double seconds = 0;
    std::uint64_t presents = 0, drawn = 0, frames = 0;
    std::uint32_t wakes = 0;
    std::uint32_t freezes = 0;
    pennon_platform::Duration longest{};
    Work longest_cause = Work::Input;
    std::optional<std::uint64_t> footprint;
    std::uint32_t clock_frames = 0, clock_off_plan = 0, clock_timer_wakes = 0;
    std::uint32_t late_wakes = 0;
    std::uint32_t long_callbacks = 0;
    pennon_platform::Duration longest_callback{};
};
std::string summary_line(const SummaryFigures& f);

}  // namespace pennon_window
