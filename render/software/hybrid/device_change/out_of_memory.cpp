/*
 * Turns a new out-of-memory time into at most one log line and the seconds frames will stay on the
 * CPU. The caller keeps ran_out_seen between calls, and comparing it with the facts is what makes
 * a second call with the same time do nothing.
 */
#include "render/software/hybrid/device_change/out_of_memory.hpp"

#include <algorithm>
#include <cmath>

#include "base/log.hpp"
#include "render/software/hybrid/memory/gpu_refusal.hpp"

namespace pennon_render_software::hybrid {

std::optional<std::uint64_t> see_gpu_out_of_memory(const OutOfMemoryFacts& f,
                                                   std::optional<pennon_platform::Instant>& ran_out_seen) {
    if (!f.ran_out_at || f.ran_out_at == ran_out_seen) return std::nullopt;
    const auto wait = refusal_wait(f.memory_refusals);
    // The seen time moves on even when nothing is logged below, so refusals that each follow the
    // last within the wait stay quiet as a chain. A time earlier than the previous one counts as 0
    // s apart.
    const auto previous = std::exchange(ran_out_seen, f.ran_out_at);
    if (previous) {
        const auto d = *f.ran_out_at < *previous
                           ? std::chrono::seconds(0)
                           : std::chrono::duration_cast<std::chrono::seconds>(*f.ran_out_at - *previous);
        if (d < wait) return std::nullopt;
    }
    double left = 0;
    if (f.memory_stay_end && *f.memory_stay_end > f.frame_started) {
        left = std::chrono::duration<double>(*f.memory_stay_end - f.frame_started).count();
    }
    // With a wait of 30 s and 41.2 s left, the stay is 42 s.
    const auto stay = static_cast<std::uint64_t>(std::max(static_cast<double>(wait.count()), std::ceil(left)));
    if (f.memory_refusals > 0) {
        PENNON_INFO("pennon_render_software::hybrid",
                    "The GPU ran out of memory: frames stay on the CPU for {} s, then it is tried again", stay);
    } else {
        PENNON_INFO(
            "pennon_render_software::hybrid",
            "The window's picture or an upload got no GPU memory (the driver's or the memory ceiling's refusal): "
            "frames stay on the CPU for {} s, then the GPU may be tried again",
            stay);
    }
    return stay;
}

}  // namespace pennon_render_software::hybrid
