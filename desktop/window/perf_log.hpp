#pragma once
// Where a turn of the loop spent its time, and the freeze report at its end.
#include <array>
#include <cstdint>
#include <optional>
#include <string>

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

class PerfLog {
public:
    TurnTotals turn;     // the current turn's, reset when it starts
    TurnTotals summary;  // kept for the minute summary
    std::optional<pennon_platform::Instant> turn_started;

    void start_turn(pennon_platform::Instant now) {
        turn = {};
        turn_started = now;
    }
    void add(Work w, pennon_platform::Duration d) {
        turn.add(w, d);
        summary.add(w, d);
    }
    // The end of the turn: the freeze line when it lasted 100 ms or more and no
    // line was written in the last second (the line is also logged).
    std::optional<std::string> end_turn(pennon_platform::Instant now);

    std::uint32_t freezes = 0;
    pennon_platform::Duration longest{};
    Work longest_cause = Work::Input;

private:
    std::optional<pennon_platform::Instant> last_line_at_;
    std::uint32_t left_out_ = 0;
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
};
std::string summary_line(const SummaryFigures& f);

}  // namespace pennon_window
