/*
 * Turns the times gathered for a CPU-drawn frame into one frame time, records the room time, and
 * files frames marked for an estimate.
 */
#include "render/software/hybrid/cpu_timing/cpu_frame_timing.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <utility>
#include <vector>

#include "base/log.hpp"
#include "render/software/hybrid/cpu_timing/cpu_records_filing.hpp"

namespace pennon_render_software::hybrid {

// With a raster thread the two parts overlap and the longer one counts: 6, 4 and 1 ms give 7,
// against 11 without it.
float cpu_frame_ms(float raster_ms, float main_ms, float extra_ms, bool raster_thread) {
    return (raster_thread ? std::max(raster_ms, main_ms) : raster_ms + main_ms) + extra_ms;
}

void CpuFrameTiming::note_room(const Router& router, float room_time, Side side) {
    // A pending reset is applied once, just before the new value is noted.
    if (std::exchange(room_reset_, false)) room_ = {};
    const auto refresh = router.around().refresh_ms;
    room_.note(refresh.has_value(), room_time, refresh.value_or(0.0f));
    room_side_ = side;
}

std::optional<float> CpuFrameTiming::note(Router& router, std::optional<float> raster_ms, bool raster_thread,
                                          const CpuTimingCalls& calls) {
    // Cleared even without a raster time, whereas main_ms_ and extra_ms_ then carry over to the
    // next call.
    const float a = std::exchange(show_a_, 0.0f);
    const float b = std::exchange(show_b_, 0.0f);
    if (!raster_ms) return std::nullopt;
    const float r = *raster_ms;
    const float main = a + std::exchange(main_ms_, 0.0f);
    const float x = std::exchange(extra_ms_, 0.0f);
    const float t = cpu_frame_ms(r, main, x, raster_thread);

    auto frame = router.take_cpu_frame();
    const bool in_between = frame && frame->in_between;
    if (!in_between) {
        // Room time leaves out the b share, floored at 0.
        const float m2 = std::max(main - b, 0.0f);
        note_room(router, x + (raster_thread ? std::max(r, m2) : r + m2), Side::Cpu);
    }
    if (!frame || !frame->estimate) return t;
    file_cpu_frame(router, *frame, t, r, main, calls);
    return t;
}

}  // namespace pennon_render_software::hybrid
