/*
 * Measures turns of the window's loop and turns the figures into log lines. start_turn clears the
 * turn's totals, work is then added under its kind, and end_turn sets the turn's length against
 * those totals to name what a freeze was spent on. Late wakes, long callbacks and freezes each
 * have their own one-second limit and their own count of lines left out, which the next line
 * written reports and resets. The optional periodic report is separate: note_frame and note_cpu
 * gather its samples until log_stats writes and clears them.
 */
#include "desktop/window/perf_log.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "base/log.hpp"
#include "base/switches.hpp"
#include "wstr/utf8_check.hpp"

namespace pennon_window {

// Indexed by the enum's value, so the names must stay in the order of Work, and work_kinds must
// match their number.
const char* work_name(Work w) {
    static constexpr const char* names[] = {"input",   "loading and network",    "running the game",   "freeing memory",
                                            "drawing", "waiting for the screen", "waiting for the GPU"};
    return names[static_cast<std::size_t>(w)];
}

// The cast cuts towards zero, so 1.9 ms prints as "1 ms".
std::string ms(pennon_platform::Duration d) {
    return fmt::format("{} ms", std::chrono::duration_cast<std::chrono::milliseconds>(d).count());
}

std::optional<pennon_platform::Duration> report_period(std::optional<std::string_view> value) {
    if (!value) return std::nullopt;
    std::string_view v = *value;
    // The environment's bytes must be UTF-8 to be read at all.
    if (!pennon_wstr::is_valid_utf8(v)) return std::nullopt;
    constexpr std::string_view space = " \t\n\r\f\v";
    const auto first = v.find_first_not_of(space);
    if (first == std::string_view::npos) return std::nullopt;
    v = v.substr(first, v.find_last_not_of(space) - first + 1);
    double seconds = 0;
    const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), seconds);
    // from_chars stops at the first character it can't use, so the end is checked too: " 2.5 "
    // gives 2.5 seconds, while "5s" parses as 5 but stops at the "s" and gives none.
    if (ec != std::errc{} || end != v.data() + v.size()) return std::nullopt;
    // Too large for a duration counts as off, as do NaN, 0 and below.
    if (!(seconds > 0) || !(seconds < 1e9)) return std::nullopt;
    return std::chrono::duration_cast<pennon_platform::Duration>(std::chrono::duration<double>(seconds));
}

PerfLog::PerfLog(std::optional<pennon_platform::Duration> period) {
    // Without a period `report` stays empty, and that alone turns note_frame, note_cpu and
    // log_stats into no-ops. Freezes and late wakes are still recorded.
    if (!period) return;
    report.emplace();
    report->period = *period;
    // The same number as the cap in note_frame, so adding samples doesn't reallocate in the middle
    // of a frame.
    report->frame_us.reserve(16'384);
}

PerfLog PerfLog::from_env() {
    const char* v = pennon::read_switch("PENNON_PERF_LOG");
    return PerfLog(report_period(v ? std::optional<std::string_view>(v) : std::nullopt));
}

std::optional<std::string> PerfLog::start_turn(pennon_platform::Instant now,
                                               std::optional<pennon_platform::Duration> lateness) {
    // Clears the turn's totals alone; `summary` runs on across turns.
    turn = {};
    turn_started = now;
    if (!first_turn) first_turn = now;
    // The report's clock starts with the first turn rather than at construction, so time spent
    // before the loop runs isn't part of the first line. After that log_stats moves line_at.
    if (report && !period_start) {
        period_start = now;
        report->line_at = now;
    }
    if (!lateness || *lateness < std::chrono::milliseconds(50)) return std::nullopt;
    // Counted before the one-second limit, so the total includes the wakes that get no line.
    ++late_wakes;
    if (late_logged_at_ && now - *late_logged_at_ < std::chrono::seconds(1)) {
        ++late_unlogged_;
        return std::nullopt;
    }
    late_logged_at_ = now;
    std::string line = fmt::format("Woke up {} late for the next frame: the system kept the game waiting{}",
                                   ms(*lateness), unlogged_note());
    PENNON_WARN("pennon_desktop::perf_log", "{}", line);
    return line;
}

std::string PerfLog::unlogged_note() {
    // Reading the count also zeroes it, so call this only when the text really goes into a line.
    const std::uint32_t n = std::exchange(late_unlogged_, 0);
    if (n == 0) return {};
    return fmt::format("; {} more since the last one logged", n);
}

std::optional<std::string> PerfLog::note_callback(std::string_view what, pennon_platform::Duration took,
                                                  pennon_platform::Instant now) {
    if (took < std::chrono::milliseconds(100)) return std::nullopt;
    ++long_callbacks;
    longest_callback = std::max(longest_callback, took);
    // With callbacks of 120 ms at 0, 0.3, 0.6 and 1.2 s, the first is logged, the next two are
    // counted, and the fourth's line says "2 more since the last line".
    if (long_logged_at_ && now - *long_logged_at_ < std::chrono::seconds(1)) {
        ++long_unlogged_;
        return std::nullopt;
    }
    long_logged_at_ = now;
    const std::uint32_t n = std::exchange(long_unlogged_, 0);
    std::string line = n > 0 ? fmt::format("Long callback: {} took {} ({} more since the last line)", what, ms(took), n)
                             : fmt::format("Long callback: {} took {}", what, ms(took));
    PENNON_WARN("pennon_desktop::perf_log", "{}", line);
    return line;
}

std::string PerfLog::work_summary(std::optional<Work> except) const {
    std::string out;
    for (std::size_t i = 0; i < work_kinds; ++i) {
        // end_turn passes the cause as `except`, since its line has already dealt with that kind.
        if ((except && i == static_cast<std::size_t>(*except)) || turn.work[i] < std::chrono::milliseconds(1)) continue;
        if (!out.empty()) out += ", ";
        out += fmt::format("{} {}", work_name(static_cast<Work>(i)), ms(turn.work[i]));
    }
    return out;
}

void PerfLog::note_frame(pennon_platform::Duration frame_time) {
    // Once full, further frames are dropped until log_stats clears the list, so the line's frame
    // count stops at 16,384 as well.
    if (!report || report->frame_us.size() >= 16'384) return;
    const auto us = std::chrono::duration_cast<std::chrono::microseconds>(frame_time).count();
    report->frame_us.push_back(static_cast<std::uint32_t>(std::clamp<std::int64_t>(us, 0, UINT32_MAX)));
}

void PerfLog::note_cpu(pennon_platform::Duration scripts, pennon_platform::Duration render,
                       pennon_platform::Duration present) {
    if (!report) return;
    report->scripts += scripts;
    report->render += render;
    report->present += present;
}

// Takes the frame times by value because it sorts them; the caller's list keeps its order.
FrameStats frame_stats(std::vector<std::uint32_t> frame_us, double seconds, pennon_platform::Duration scripts,
                       pennon_platform::Duration render, pennon_platform::Duration present) {
    FrameStats s;
    s.seconds = seconds;
    s.frames = frame_us.size();
    std::ranges::sort(frame_us);
    // With 20 samples, q = 0.95 gives round(0.95 × 19 = 18.05) = 18, the 19th smallest. Must not
    // be called on an empty list, where size() - 1 would wrap round.
    auto at = [&](double q) {
        const auto i = static_cast<std::size_t>(std::llround(q * double(frame_us.size() - 1)));
        return frame_us[i] / 1000.0;
    };
    if (!frame_us.empty()) {
        s.p50 = at(0.5);
        s.p95 = at(0.95);
        s.p99 = at(0.99);
        s.max = frame_us.back() / 1000.0;
    }
    // At least 1, so a period without frames doesn't divide by zero; the CPU figures are then the
    // plain totals.
    const double n = static_cast<double>(std::max<std::size_t>(frame_us.size(), 1));
    auto per_frame = [&](pennon_platform::Duration d) {
        return std::chrono::duration<double, std::milli>(d).count() / n;
    };
    s.scripts = per_frame(scripts);
    s.render = per_frame(render);
    s.present = per_frame(present);
    return s;
}

std::string stats_line(const FrameStats& s) {
    return fmt::format(
        "{:.1f}s frames={} frame_ms p50={:.2f} p95={:.2f} p99={:.2f} max={:.2f} | cpu_ms/frame "
        "scripts={:.3f} render={:.3f} present={:.3f}",
        s.seconds, s.frames, s.p50, s.p95, s.p99, s.max, s.scripts, s.render, s.present);
}

std::optional<std::string> PerfLog::log_stats(pennon_platform::Instant now) {
    // Before the first start_turn line_at is empty, and nothing is written.
    if (!report || !report->line_at || now - *report->line_at < report->period) return std::nullopt;
    PerfReport& r = *report;
    const double seconds = std::chrono::duration<double>(now - *r.line_at).count();
    std::string line = stats_line(frame_stats(r.frame_us, seconds, r.scripts, r.render, r.present));
    PENNON_INFO("pennon_perf", "{}", line);
    // clear() keeps the vector's capacity, so the room reserved at the start serves the next
    // period too.
    r.frame_us.clear();
    r.scripts = r.render = r.present = {};
    // The next period counts from this line, not from when it was due, so a late line isn't
    // followed by an early one.
    r.line_at = now;
    return line;
}

std::optional<std::string> PerfLog::end_turn(pennon_platform::Instant now) {
    if (!turn_started) return std::nullopt;
    const auto start = *turn_started;
    // Cleared at once, so a second call without a new start_turn returns none instead of counting
    // the same turn twice.
    turn_started.reset();
    const auto length = now > start ? now - start : pennon_platform::Duration::zero();
    if (length < std::chrono::milliseconds(100)) return std::nullopt;

    // Freezes are counted, and the longest kept, before the one-second limit below, so turns
    // without a line still reach the summary.
    ++freezes;
    std::size_t cause = 0;
    pennon_platform::Duration sum{};
    for (std::size_t i = 0; i < work_kinds; ++i) {
        sum += turn.work[i];
        // The >= lets the later kind win a tie.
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

    // Stops at zero, because the recorded times can add up to more than the turn's length.
    const auto outside = length > sum ? length - sum : pennon_platform::Duration::zero();
    const auto cause_total = turn.work[cause];
    std::string line;
    // Of a 300 ms turn with 50 ms of drawing and 10 ms of input, 240 ms lie outside, more than 2 ×
    // 50, so no kind of work is blamed. With 100 ms of drawing alone, 200 ms lie outside, which
    // isn't more than 2 × 100, and drawing is named.
    if (outside > 2 * cause_total) {
        line = fmt::format("Freeze of {}: the game spent {} outside of its own work, in the window system or elsewhere",
                           ms(length), ms(outside));
    } else {
        line = fmt::format("Freeze of {}, caused by {}: {}", ms(length), work_name(cause_kind), ms(cause_total));
        std::string detail;
        // These three kinds have counters in TurnTotals to tell how much was handled; for the
        // others the line gives the time alone.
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
    const std::string also = work_summary(cause_kind);
    if (!also.empty()) line += fmt::format(" (also {})", also);
    if (left_out_ > 0) line += fmt::format(" ({} like this left out since the last)", left_out_);
    left_out_ = 0;
    PENNON_WARN("pennon_desktop::perf_log", "{}", line);
    return line;
}

std::string summary_line(const SummaryFigures& f) {
    // A span of zero or less divides by 1, so the rates come out as the raw counts.
    const double s = f.seconds > 0 ? f.seconds : 1;
    std::string line = fmt::format(
        "Last {:.1f} s: {:.1f} pictures ({:.1f} drawn) and {:.1f} game frames and {:.1f} "
        "wake-ups a second, ",
        f.seconds, f.presents / s, f.drawn / s, f.frames / s, f.wakes / s);
    if (f.freezes == 0) line += "no freezes";
    else line += fmt::format("{} freezes (longest {}, {})", f.freezes, ms(f.longest), work_name(f.longest_cause));
    if (f.late_wakes > 0) line += fmt::format(", {} late wakes", f.late_wakes);
    if (f.long_callbacks > 0)
        line += fmt::format(", {} long callbacks (longest {})", f.long_callbacks, ms(f.longest_callback));
    // The shift turns bytes into whole units of 1,048,576, rounded down.
    if (f.footprint) line += fmt::format(", memory {} MB", *f.footprint >> 20);
    line +=
        fmt::format(", display clock: {} frames, {} off their planned refresh, {} timer wakes between them (KX-215)",
                    f.clock_frames, f.clock_off_plan, f.clock_timer_wakes);
    return line;
}

}  // namespace pennon_window
