/*
 * Records recent ticks and events in two fixed-size rings while the root movie comes from a listed
 * host, and turns them into log lines on demand. follow_movie creates or drops the record; without
 * one, note and note_tick return at once. Both rings stamp entries in milliseconds since arming,
 * so their times can be compared. write logs the caller's state line and then both rings, limited
 * to the ten seconds before the newest entry.
 */
#include "core/services/qe_stick.hpp"

#include <charconv>
#include <chrono>
#include <cmath>
#include <vector>

#include <fmt/core.h>

#include "base/log.hpp"
#include "core/fetch/orvex_hosts.hpp"

namespace pennon_core {
namespace qe_stick {

void Event::put(std::string_view s) noexcept {
    // No more than the free part of the 40 characters is written, so length can't pass the array:
    // with 38 used, "abcd" adds "cd".
    const std::size_t room = text.size() - length;
    if (s.size() > room) s.remove_prefix(s.size() - room);
    for (char c : s) text[length++] = static_cast<unsigned char>(c) > 127 ? '?' : c;
}

std::string cut(std::string_view s) {
    // Characters, not bytes: a UTF-8 lead byte starts one.
    std::size_t chars = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if ((static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) continue;
        // The 121st character's first byte triggers the cut, so no UTF-8 character is split and
        // exactly 120 come back whole.
        if (chars == 120) return std::string(s.substr(0, i)) + "...";
        ++chars;
    }
    return std::string(s);
}

std::string show_number(double d) {
    if (std::isnan(d)) return "NaN";
    if (std::isinf(d)) return d > 0 ? "inf" : "-inf";
    // Fixed notation gets long: the largest double has 309 digits before the point and the
    // smallest positive one takes 326 characters.
    char buf[400];
    auto [end, ec] = std::to_chars(buf, buf + sizeof(buf), d, std::chars_format::fixed);
    if (ec != std::errc{}) return "NaN";
    return std::string(buf, end);
}

std::string newest_items(std::string_view header, std::span<const std::string> items, std::string_view separator) {
    constexpr std::size_t kMax = 6000;
    std::string out(header);
    out += " ::";
    if (items.empty()) return out + " none";
    // From the newest back while they fit, room kept for " ...".
    std::size_t used = out.size() + 4;
    std::size_t first = items.size();
    while (first > 0) {
        // The newest item is charged the single space and older ones a separator; printing gives
        // the space to the oldest kept, with the same sum. A 100-byte header leaves 5893 bytes,
        // enough for 113 items of 50 bytes with a two-byte separator (51 + 112 * 52 = 5875).
        const std::size_t cost = items[first - 1].size() + (first == items.size() ? 1 : separator.size());
        if (used + cost > kMax) break;
        used += cost;
        --first;
    }
    if (first > 0) out += " ...";
    for (std::size_t i = first; i < items.size(); ++i) {
        out += i == first ? " " : std::string(separator);
        out += items[i];
    }
    return out;
}

std::string event_text(const Event& e) {
    const std::string text(e.text_view());
    switch (e.kind) {
        case Kind::StallTick: return fmt::format("stall tick {} ms, frame {} ms", e.value1, e.value2);
        case Kind::Timer: return fmt::format("timer #{} {}", e.value1, text);
        case Kind::GotoInTimer:
            return fmt::format("goto in timer {} f{} {}", text, e.value1, e.value2 ? "play" : "stop");
        case Kind::FrameRate:
            // The values are hundredths of a frame per second: 2997 shows as 29.97.
            return fmt::format("Stage.frameRate {} -> {}", show_number(e.value1 / 100.0),
                               show_number(e.value2 / 100.0));
        case Kind::Down: return fmt::format("down {}", text);
        case Kind::Up: return fmt::format("up {}", text);
        case Kind::Focus: return fmt::format("focus {}", e.value1 ? "in" : "out");
        case Kind::Shown: return e.value1 ? "shown" : "hidden or paused";
        case Kind::ActiveClipScript: return fmt::format("active clip script {} f{}", text, e.value1);
    }
    return "?";
}

}  // namespace qe_stick

namespace {

constexpr const char* kQeStickTarget = "pennon_core::qe_stick";

// Milliseconds as a signed 32-bit value, saturating; 0 for not a number.
std::int32_t ms_i32(double ms) noexcept {
    // These checks come before the cast, which is undefined for a double that doesn't fit.
    if (std::isnan(ms)) return 0;
    if (ms >= 2147483647.0) return INT32_MAX;
    if (ms <= -2147483648.0) return INT32_MIN;
    return static_cast<std::int32_t>(ms);
}

}  // namespace

void QeStick::follow_movie(const void* movie, std::string_view url) {
    follow_movie(movie, url, orvex_hosts::sticky_panel_hosts());
}

void QeStick::follow_movie(const void* movie, std::string_view url, std::span<const std::string_view> hosts) {
    // The URL too: a new movie may be made where a collected one was.
    if (movie == movie_ && url == url_) return;
    // Remembered before the host test, so a movie from elsewhere isn't tested again on later
    // calls.
    movie_ = movie;
    url_ = url;
    if (!orvex_hosts::is_on(url, hosts)) {
        armed_.reset();
        return;
    }
    // Going from one listed movie to another keeps the record and its time origin.
    if (armed_) return;
    armed_ = std::make_unique<qe_stick::Armed>();
    armed_->armed_at = pennon_platform::now();
    PENNON_INFO(kQeStickTarget,
                "QE stick (KX-223): armed for Emberglade (lines at its Un-Stick button, or a report during a battle "
                "script)");
}

// Needs an armed record. A clock reading before armed_at gives 0, and the value stops at
// UINT32_MAX, after about 49.7 days.
std::uint32_t QeStick::since_armed() const noexcept {
    const auto now = pennon_platform::now();
    if (now < armed_->armed_at) return 0;
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now - armed_->armed_at).count();
    return ms > UINT32_MAX ? UINT32_MAX : static_cast<std::uint32_t>(ms);
}

// The pointer lets a caller add more text with put; it names a ring slot that the 128th event
// after this one overwrites and that disarming frees.
qe_stick::Event* QeStick::note(qe_stick::Kind kind, std::int32_t value1, std::int32_t value2, std::string_view text) {
    if (!armed_) return nullptr;
    qe_stick::Event& e = armed_->events.push();
    e.time = since_armed();
    e.value1 = value1;
    e.value2 = value2;
    e.kind = kind;
    e.put(text);
    return &e;
}

namespace {

// The newest time of a tick record or an event; none when neither exists.
std::optional<std::uint32_t> newest_time(const qe_stick::Armed& a) {
    std::optional<std::uint32_t> t;
    if (a.ticks.count) t = a.ticks.at(a.ticks.count - 1).time;
    if (a.events.count) t = std::max(t.value_or(0), a.events.at(a.events.count - 1).time);
    return t;
}

// Within the 10 s before the reference time (the difference taken saturating at 0).
bool counted(std::uint32_t time, std::uint32_t reference) {
    // A reference of 25000 counts times from 15000 on; one of 4000 counts from 0.
    return time >= (reference > 10000 ? reference - 10000 : 0);
}

}  // namespace

std::string QeStick::ticks_line() const {
    const auto& a = *armed_;
    const std::uint32_t now = since_armed();
    // Counting back from the newest entry rather than from now keeps the last activity visible
    // when the report comes long after it.
    const std::uint32_t reference = newest_time(a).value_or(now);
    std::uint64_t frames = 0, ticks = 0;
    std::optional<std::uint32_t> last;
    std::vector<std::string> items;
    const qe_stick::TickRecord* group = nullptr;
    std::size_t repeat = 0;
    auto flush = [&] {
        if (!group) return;
        std::string item = fmt::format("{:.1f}/{}", group->gap / 10.0, group->frames);
        if (group->idle) item += fmt::format("+{}idle", group->idle);
        if (repeat > 1) item += fmt::format("x{}", repeat);
        items.push_back(std::move(item));
    };
    for (std::size_t i = 0; i < a.ticks.count; ++i) {
        const auto& r = a.ticks.at(i);
        if (!counted(r.time, reference)) continue;
        frames += r.frames;
        ticks += 1 + r.idle;
        last = r.time;
        // Neighbours merge when their whole milliseconds and both counts agree, and the first
        // one's tenths are shown: gaps 167 and 163 with one frame print as "16.7/1x2".
        if (group && group->gap / 10 == r.gap / 10 && group->frames == r.frames && group->idle == r.idle) {
            ++repeat;
            continue;
        }
        flush();
        group = &r;
        repeat = 1;
    }
    // The last group has no successor to flush it.
    flush();
    const std::string last_frame = last ? fmt::format("-{} ms", now >= *last ? now - *last : 0) : "none";
    const std::string header = fmt::format(
        "QE stick (KX-223) ticks: {} frames in {} ticks in the {} s before the newest record; the last frame {}; {} "
        "ticks since ran none; ms since the tick before/frames",
        frames, ticks, 10, last_frame, a.idle_ticks);
    return qe_stick::newest_items(header, items, " ");
}

std::string QeStick::events_line() const {
    const auto& a = *armed_;
    const std::uint32_t now = since_armed();
    const std::uint32_t reference = newest_time(a).value_or(now);
    std::vector<std::string> items;
    for (std::size_t i = 0; i < a.events.count; ++i) {
        const auto& e = a.events.at(i);
        if (!counted(e.time, reference)) continue;
        items.push_back(fmt::format("-{}ms {}", now >= e.time ? now - e.time : 0, qe_stick::event_text(e)));
    }
    return qe_stick::newest_items("QE stick (KX-223) events, oldest first", items, "; ");
}

void QeStick::write(const std::string& state_line) {
    if (writes_ >= qe_stick::kMaxWrites) return;
    ++writes_;
    PENNON_INFO(kQeStickTarget, "{}", state_line);
    if (armed_) {
        PENNON_INFO(kQeStickTarget, "{}", ticks_line());
        PENNON_INFO(kQeStickTarget, "{}", events_line());
    }
    if (writes_ == qe_stick::kMaxWrites)
        PENNON_INFO(kQeStickTarget, "QE stick (KX-223): {} written, no more this run", qe_stick::kMaxWrites);
}

void QeStick::note_tick(double dt_ms, double longest_frame_ms, std::uint32_t frames) {
    if (!armed_) return;
    // Tested before the early return, so a long tick that ran no frames is noted too.
    if (dt_ms > 100 || longest_frame_ms > 100) note(qe_stick::Kind::StallTick, ms_i32(dt_ms), ms_i32(longest_frame_ms));
    auto& a = *armed_;
    if (frames == 0) {
        ++a.idle_ticks;
        a.idle_ms += dt_ms;
        return;
    }
    qe_stick::TickRecord& r = a.ticks.push();
    r.time = since_armed();
    const double tenths = (a.idle_ms + dt_ms) * 10;
    // Idle time is part of the gap: ticks of 5, 5 and 6.5 ms, the last running one frame, give gap
    // 165, frames 1, idle 2. The negated test also turns NaN into 0, and the cap is about 6.5 s.
    r.gap = !(tenths > 0) ? 0 : tenths >= 65535 ? 65535 : static_cast<std::uint16_t>(tenths);
    r.frames = static_cast<std::uint8_t>(frames > 255 ? 255 : frames);
    r.idle = static_cast<std::uint8_t>(a.idle_ticks > 255 ? 255 : a.idle_ticks);
    a.idle_ticks = 0;
    a.idle_ms = 0;
}

}  // namespace pennon_core
