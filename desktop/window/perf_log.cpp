#include "desktop/window/perf_log.hpp"

#include <fmt/format.h>

#include "base/log.hpp"

namespace pennon_window {

const char* work_name(Work w) {
    static constexpr const char* names[] = {"input",   "loading and network",    "running the game",   "freeing memory",
                                            "drawing", "waiting for the screen", "waiting for the GPU"};
    return names[static_cast<std::size_t>(w)];
}

std::string ms(pennon_platform::Duration d) {
    return fmt::format("{} ms", std::chrono::duration_cast<std::chrono::milliseconds>(d).count());
}

std::optional<std::string> PerfLog::end_turn(pennon_platform::Instant now) {
    if (!turn_started) return std::nullopt;
    const auto start = *turn_started;
    turn_started.reset();
    const auto length = now > start ? now - start : pennon_platform::Duration::zero();
    if (length < std::chrono::milliseconds(100)) return std::nullopt;

    ++freezes;
    std::size_t cause = 0;
    pennon_platform::Duration sum{};
    for (std::size_t i = 0; i < work_kinds; ++i) {
        sum += turn.work[i];
        if (turn.work[i] >= turn.work[cause]) cause = i;
    }
    const Work cause_kind = static_cast<Work>(cause);
    if (freezes == 1 || length > longest) {
        longest = length;
        longest_cause = cause_kind;
    }
    if (last_line_at_ && now - *last_line_at_ < std::chrono::seconds(1)) {
        ++left_out_;
        return std::nullopt;
    }
    last_line_at_ = now;

    const auto outside = length > sum ? length - sum : pennon_platform::Duration::zero();
    const auto cause_total = turn.work[cause];
    std::string line;
    if (outside > 2 * cause_total) {
        line = fmt::format("Freeze of {}: the game spent {} outside of its own work, in the window system or elsewhere",
                           ms(length), ms(outside));
    } else {
        line = fmt::format("Freeze of {}, caused by {}: {}", ms(length), work_name(cause_kind), ms(cause_total));
        std::string detail;
        switch (cause_kind) {
            case Work::Input:
                detail = turn.moves_sent > 0
                             ? fmt::format("{} mouse moves and {} other events", turn.moves_sent, turn.window_events)
                             : fmt::format("{} events", turn.window_events);
                break;
            case Work::Loading: detail = fmt::format("{} tasks", turn.tasks_polled); break;
            case Work::Game: detail = fmt::format("{} frames", turn.frames_run); break;
            default: break;
        }
        if (!detail.empty()) line += " for " + detail;
    }
    std::string also;
    for (std::size_t i = 0; i < work_kinds; ++i) {
        if (i == cause || turn.work[i] < std::chrono::milliseconds(1)) continue;
        if (!also.empty()) also += ", ";
        also += fmt::format("{} {}", work_name(static_cast<Work>(i)), ms(turn.work[i]));
    }
    if (!also.empty()) line += fmt::format(" (also {})", also);
    if (left_out_ > 0) line += fmt::format(" ({} like this left out since the last)", left_out_);
    left_out_ = 0;
    PENNON_WARN("pennon_desktop::perf_log", "{}", line);
    return line;
}

std::string summary_line(const SummaryFigures& f) {
    const double s = f.seconds > 0 ? f.seconds : 1;
    std::string line = fmt::format(
        "Last {:.1f} s: {:.1f} pictures ({:.1f} drawn) and {:.1f} game frames and {:.1f} "
        "wake-ups a second, ",
        f.seconds, f.presents / s, f.drawn / s, f.frames / s, f.wakes / s);
    if (f.freezes == 0) line += "no freezes";
    else line += fmt::format("{} freezes (longest {}, {})", f.freezes, ms(f.longest), work_name(f.longest_cause));
    if (f.footprint) line += fmt::format(", memory {} MB", *f.footprint >> 20);
    line +=
        fmt::format(", display clock: {} frames, {} off their planned refresh, {} timer wakes between them (KX-215)",
                    f.clock_frames, f.clock_off_plan, f.clock_timer_wakes);
    return line;
}

}  // namespace pennon_window
