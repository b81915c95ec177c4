#pragma once
// Spans between the router's instants, as its rules and messages count them.
#include <chrono>
#include <cstdint>

#include "platform/clock.hpp"

namespace pennon_render_software::hybrid {

// Seconds from `from` to `to`; 0 when `to` is earlier.
inline double router_seconds(pennon_platform::Instant from, pennon_platform::Instant to) {
    if (to < from) return 0.0;
    return std::chrono::duration<double>(to - from).count();
}
// Milliseconds from `from` to `to`; 0 when `to` is earlier.
inline float router_ms(pennon_platform::Instant from, pennon_platform::Instant to) {
    if (to < from) return 0.0f;
    return std::chrono::duration<float, std::milli>(to - from).count();
}
inline std::uint64_t whole_seconds(pennon_platform::Duration d) {
    return d.count() <= 0 ? 0 : static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::seconds>(d).count());
}
inline double in_seconds(pennon_platform::Duration d) { return std::chrono::duration<double>(d).count(); }
inline pennon_platform::Duration halved(pennon_platform::Duration d, unsigned times) {
    return pennon_platform::Duration(d.count() >> times);
}
inline pennon_platform::Duration from_seconds(double s) {
    return std::chrono::duration_cast<pennon_platform::Duration>(std::chrono::duration<double>(s));
}

}  // namespace pennon_render_software::hybrid
