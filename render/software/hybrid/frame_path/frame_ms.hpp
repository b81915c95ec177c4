#pragma once
// Milliseconds between two instants of a frame, none when the clock went back.
#include <chrono>

#include "platform/clock.hpp"

namespace pennon_render_software::hybrid {

inline float ms_between(pennon_platform::Instant from, pennon_platform::Instant to) {
    if (to < from) return 0.0f;
    return std::chrono::duration<float, std::milli>(to - from).count();
}

}  // namespace pennon_render_software::hybrid
