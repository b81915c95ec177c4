#include "core/services/qe_stick.hpp"

#include <chrono>
#include <cmath>

#include "base/log.hpp"
#include "core/fetch/orvex_hosts.hpp"

namespace pennon_core {
namespace qe_stick {

void Event::put(std::string_view s) noexcept {
    const std::size_t room = text.size() - length;
    if (s.size() > room) s.remove_prefix(s.size() - room);
    for (char c : s) text[length++] = static_cast<unsigned char>(c) > 127 ? '?' : c;
}

}  // namespace qe_stick

namespace {

constexpr const char* kTarget = "pennon_core::qe_stick";

// Milliseconds as a signed 32-bit value, saturating; 0 for not a number.
std::int32_t ms_i32(double ms) noexcept {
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
    movie_ = movie;
    url_ = url;
    if (!orvex_hosts::is_on(url, hosts)) {
        armed_.reset();
        return;
    }
    if (armed_) return;
    armed_ = std::make_unique<qe_stick::Armed>();
    armed_->armed_at = pennon_platform::now();
    PENNON_INFO(kTarget,
                "QE stick (KX-223): armed for Emberglade (lines at its Un-Stick button, or a report during a battle "
                "script)");
}

std::uint32_t QeStick::since_armed() const noexcept {
    const auto now = pennon_platform::now();
    if (now < armed_->armed_at) return 0;
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now - armed_->armed_at).count();
    return ms > UINT32_MAX ? UINT32_MAX : static_cast<std::uint32_t>(ms);
}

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

void QeStick::note_tick(double dt_ms, double longest_frame_ms, std::uint32_t frames) {
    if (!armed_) return;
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
    r.gap = !(tenths > 0) ? 0 : tenths >= 65535 ? 65535 : static_cast<std::uint16_t>(tenths);
    r.frames = static_cast<std::uint8_t>(frames > 255 ? 255 : frames);
    r.idle = static_cast<std::uint8_t>(a.idle_ticks > 255 ? 255 : a.idle_ticks);
    a.idle_ticks = 0;
    a.idle_ms = 0;
}

}  // namespace pennon_core
