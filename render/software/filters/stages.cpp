/*
 * Holds the shared counters of the drawing-stage statistics and reads the clock used to time them.
 */
#include "render/software/filters/stages.hpp"

#include <time.h>

namespace pennon_render_software::stages {

std::atomic<bool> ON{false};
std::atomic<std::size_t> STAGE{0};
std::atomic<std::uint64_t> NESTED_NS{0};
std::array<std::array<std::atomic<std::uint64_t>, KIND_COUNT>, STAGE_COUNT> NS{};
std::array<std::array<std::atomic<std::uint64_t>, KIND_COUNT>, STAGE_COUNT> PIXELS{};

// On failure out keeps its old value, so callers must test the result.
bool now_ns(std::uint64_t& out) {
    timespec ts{};
    if (clock_gettime(CLOCK_MONOTONIC_RAW, &ts) != 0) return false;
    // Widening before the multiplication keeps it in 64 bits.
    out = static_cast<std::uint64_t>(ts.tv_sec) * 1000000000u + static_cast<std::uint64_t>(ts.tv_nsec);
    return true;
}

}  // namespace pennon_render_software::stages
