/*
 * Updates the frame clock and the loads in flight, then opens, counts or ends the load stretch on
 * the router. Time without a stretch builds up an allowance that an open stretch spends, and this
 * is what bounds how much goes unweighed. It measures the interval from its own previous call, so
 * it is meant to run once per frame.
 */
#include "render/software/hybrid/router/load_watch.hpp"

#include <algorithm>

#include "base/log.hpp"

namespace pennon_render_software::hybrid {

void watch_loads(Router& router, pennon_platform::Instant now, std::uint64_t loads) {
    using std::chrono::seconds;
    Surroundings& a = router.around();
    a.loads_in_flight = loads;
    if (!a.first_frame) a.first_frame = now;
    if (loads > 0) {
        if (!a.loads_began) a.loads_began = now;
    } else {
        a.loads_began.reset();
    }
    // A first frame or a clock that didn't advance gives zero, so the allowance never changes by a
    // negative amount.
    const auto interval = a.previous_frame && now > *a.previous_frame ? now - *a.previous_frame : Duration{0};
    a.previous_frame = now;
    // Two seconds without a stretch allow a two-second stretch, and the allowance stops growing at
    // 5 s.
    if (!router.load_stretch_open()) {
        a.left_out = std::min<Duration>(a.left_out + interval, seconds(5));
    } else {
        a.left_out = a.left_out > interval ? a.left_out - interval : Duration{0};
    }
    if (loads == 0) {
        a.loads_clock.reset();
        router.end_load_stretch(now, "the loads finished", false);
        return;
    }
    if (a.loads_clock && now - *a.loads_clock >= seconds(60) && !a.said_loads_long) {
        a.said_loads_long = true;
        PENNON_INFO(kRouterLogTarget,
                    "Router: loads have been in flight for over {} s ({} now): frames drawn as content loads are "
                    "weighed until none are (KX-131)",
                    60, loads);
    }
    if (router.side() == Side::Cpu) {
        router.end_load_stretch(now, "frames are on the CPU", false);
        return;
    }
    if (router.load_stretch_open() && a.left_out == Duration{0}) {
        // Setting this clock keeps a new stretch from opening while the same loads last, even as
        // the allowance grows again; it is cleared when no loads are left.
        a.loads_clock = now;
        router.end_load_stretch(now,
                                fmt::format("loads went on past what's left out ({} s a stretch, half the time at "
                                            "most): frames count until they finish",
                                            5),
                                false);
    } else if (!router.load_stretch_open()) {
        // Where the GPU has already measured slower on like work, no stretch is opened, so its
        // frames go on being weighed.
        if (auto slower = router.gpu_measured_slower(5, now)) {
            if (!a.said_loads_slower) {
                a.said_loads_slower = true;
                PENNON_INFO(kRouterLogTarget,
                            "Router: frames drawn as content loads are weighed on the GPU side: it took {} ms a frame, "
                            "the CPU's own frames {} (KX-198)",
                            slower->gpu_ms, slower->cpu_ms);
            }
        } else if (!a.loads_clock && router.pin() == Route::Auto && a.left_out != Duration{0}) {
            router.open_load_stretch(now, loads);
        }
    } else {
        router.count_stretch_frame(loads);
    }
}

}  // namespace pennon_render_software::hybrid
