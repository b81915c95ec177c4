/*
 * Passes frame timings on to the router, each function holding back what its own rule excludes. A
 * frame left out reaches neither the router nor the governor, while a pinned route stops only
 * feed_gpu_frame().
 */
#include "render/software/hybrid/frame_path/router_feed.hpp"

#include <cmath>

#include "base/log.hpp"

namespace pennon_render_software::hybrid {

std::size_t feed_gpu_times(Router& router, std::span<const TimedFrame> frames, pennon_platform::Instant started,
                           const std::function<void(float)>& govern_with) {
    std::size_t taken = 0;
    for (const auto& t : frames) {
        // Frames left out as getting ready count nothing.
        if (t.left_out) continue;
        if (t.figure_ms > 2.0f * router.budget_ms()) {
            PENNON_DEBUG(kRouterLogTarget, "Slow frame: the GPU took {} ms to finish it (budget {} ms)", t.figure_ms,
                         router.budget_ms());
        }
        router.note_gpu_took(t.getting_ready, t.in_load_stretch, t.main_over_3s, started, t.figure_ms, t.submitted);
        ++taken;
        // The governor is fed more strictly than the router: a frame in between, or one whose
        // figure isn't finite, counts as taken but doesn't govern.
        if (!t.in_load_stretch && !t.in_between && std::isfinite(t.figure_ms) && govern_with) govern_with(t.figure_ms);
    }
    return taken;
}

void feed_gpu_main(Router& router, bool getting_ready, float main_ms) {
    if (!router.load_stretch_open()) router.note_prior_freeze(getting_ready, main_ms);
    if (std::isfinite(main_ms)) router.set_pending_wait(std::max(main_ms, 0.0f), getting_ready);
}

void feed_old_timing(Router& router, std::atomic<std::uint64_t>& gpu_time_ns, pennon_platform::Instant now) {
    // Reading and zeroing in one atomic step loses no time that another thread adds meanwhile;
    // 2,500,000 ns is noted as 2.5 ms.
    const std::uint64_t ns = gpu_time_ns.exchange(0);
    if (ns != 0) router.note_gpu(now, static_cast<float>(static_cast<double>(ns) / 1e6));
}

void feed_gpu_frame(Router& router, const std::optional<Estimate>& estimate, pennon_platform::Instant now) {
    if (router.pin() != Route::Auto) return;
    router.note_gpu_frame(estimate, now);
}

}  // namespace pennon_render_software::hybrid
