/*
 * Adds each render's time to sums held in the pacer, turns them into a frame-time sample about
 * once a second and writes a log line about every 30 s. Both periods are checked only when a
 * render is noted, so they may run longer than their nominal length. The sums are cleared as their
 * period closes.
 */
#include "core/frame/render_timing.hpp"

#include <chrono>

#include "base/log.hpp"
#include "core/frame/gc_pacer.hpp"
#include "memory/memory_owners.hpp"
#include "memory/memory_return.hpp"

namespace pennon_core {
namespace {

using namespace std::chrono_literals;

float ms_of(pennon_platform::Duration d) { return std::chrono::duration<float, std::milli>(d).count(); }

}  // namespace

void note_render(GcPacer& p, pennon_memory::frame_room::FrameRoom& room, const RenderSample& s,
                 ReportServices& services) {
    const auto now = pennon_platform::now();
    const auto took = now > s.t0 ? now - s.t0 : pennon_platform::Duration{0};
    if (!s.between_frames) {
        // The wait for the display is taken off only for the frame room; render_time below gets
        // the whole duration.
        const auto work = took > s.display_wait_growth ? took - s.display_wait_growth : pennon_platform::Duration{0};
        room.note(s.refresh_ms.has_value(), ms_of(work), static_cast<float>(s.refresh_ms.value_or(0)));
    }
    p.render_time += took;
    // True when a joined run was still going at the render's start or began during it.
    if (pennon_memory::memory_return::joins_started() > s.joins_done_at_start)
        pennon_memory::memory_return::raise_longest_frame(
            static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(took).count()));

    if (!p.second_start) p.second_start = now;
    if (!p.report_start) p.report_start = now;
    if (now - *p.second_start >= 1s) {
        // A period without frames adds no sample and leaves slow_seconds as it is.
        if (p.second_frames != 0) {
            const float ms = ms_of(p.render_time + p.frame_work) / static_cast<float>(p.second_frames);
            // Taken before this second's sample is added, so a slow second can't raise its own
            // bar: with a median of 16 ms, anything above 24 ms counts as slow, once 10 samples
            // exist.
            const float m = median(p.frame_samples) * 1.5f;
            p.slow_seconds = (p.frame_samples.size() >= 10 && ms > m) ? p.slow_seconds + 1 : 0;
            if (p.frame_samples.size() >= 60) p.frame_samples.erase(p.frame_samples.begin());
            p.frame_samples.push_back(ms);
        }
        p.second_start = now;
        p.frame_work = p.render_time = pennon_platform::Duration{0};
        p.second_frames = 0;
    }

    if (now - *p.report_start >= 30s) {
        const std::string route = services.route_summary();
        const ReportCounts c = services.counts();
        p.report_start = now;
        // Avoids dividing by zero when no frame was counted.
        const std::uint32_t frames = p.report_frames == 0 ? 1 : p.report_frames;
        PENNON_INFO("pennon_core::gc",
                    "Self-report ({}): libraries={} orphans={} enter_frame_listeners={} loads={} frame_ms={} "
                    "median_ms={} gc_ms_per_frame={} gc_max_ms={} early_cycles={} scene_changes={} {}{}",
                    "every 30 s", c.libraries, c.orphans, c.enter_frame_listeners, c.loads,
                    p.frame_samples.empty() ? 0.0f : p.frame_samples.back(), median(p.frame_samples),
                    ms_of(p.total_time) / static_cast<float>(frames), ms_of(p.longest_pass), p.early_cycles,
                    p.scene.scene_changes, route, "");
        p.total_time = p.longest_pass = pennon_platform::Duration{0};
        p.report_frames = 0;
        services.count_owners();
    }
}

}  // namespace pennon_core
