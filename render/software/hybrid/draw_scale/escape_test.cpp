/*
 * Tests the facts in a fixed order where the first match decides, so a pinned route or a lack of
 * credits means no escape whatever the timings say.
 */
#include "render/software/hybrid/draw_scale/escape_test.hpp"

#include <algorithm>

namespace pennon_render_software::hybrid {

bool no_escape(const EscapeFacts& f) {
    if (f.route_pinned || f.credits < 1) return true;
    if (f.side == Side::Gpu) {
        if (f.gpu_only_recent) return true;
        if (f.hopeless_try_open) return false;
        if (!f.gpu_figure) return false;
        if (!f.cpu_for_gpu_frames) return true;
        const float g = *f.gpu_figure;
        const float c = f.cpu_figure ? std::max(*f.cpu_for_gpu_frames, *f.cpu_figure) : *f.cpu_for_gpu_frames;
        // Of 10 window frames, 6 fitting are enough (10 < 12) and 5 are not (10 < 10 fails).
        const bool fits = f.fit_streak || (f.window_frames > 0 && f.window_frames < 2 * f.window_fitting);
        // With a 16 ms budget, 40 ms on the GPU and 29 ms expected on the CPU, 40 > 32 and 30 > 29
        // hold, so cpu_left_alike is enough without fitting frames.
        const bool escape = g > 2.0f * f.budget_ms && 0.75f * g > c ? (f.cpu_left_alike || fits) : fits;
        return !escape;
    }
    if (!f.gpu_can_take) return true;
    if (f.one_try_pending && f.try_waits) return false;
    if (f.return_pending) return false;
    return f.gpu_slower;
}

}  // namespace pennon_render_software::hybrid
