/*
 * Turns frames handed to the GPU into timed figures. The completion callback's value goes through
 * an atomic shared with the queued frame, where zero means still in flight. A harvest closes what
 * has finished and carries at most one unfinished frame over to the next harvest, using the
 * recorded waits to refine the figures.
 */
#include "render/software/hybrid/frame_path/gpu_frame.hpp"

#include <algorithm>
#include <chrono>
#include <optional>

#include "render/gpu/device/descriptors.hpp"
#include "render/software/hybrid/frame_path/frame_ms.hpp"

namespace pennon_render_software::hybrid {

namespace {

using pennon_platform::Instant;

TimedFrame closed(const GpuFrame& f, float figure) {
    return TimedFrame{f.submitted,       figure,       f.left_out,         f.getting_ready,
                      f.in_load_stretch, f.in_between, f.main_ms > 3000.0f};
}

}  // namespace

std::uint64_t done_ns(Instant submitted, Instant completed) {
    // Never 0, which would leave a finished frame looking as if it were in flight.
    if (completed < submitted) return 1;
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(completed - submitted).count();
    return ns <= 0 ? 1 : static_cast<std::uint64_t>(ns);
}

std::vector<TimedFrame> harvest(std::deque<GpuFrame>& frames, Instant now, std::span<const Wait> waits) {
    std::deque<GpuFrame> taken;
    // The caller's queue is left empty, so a carried frame goes back in ahead of frames queued
    // later and the order stays oldest first.
    taken.swap(frames);
    std::size_t in_flight = 0;
    for (const auto& f : taken) in_flight += f.done->load(std::memory_order_acquire) == 0 ? 1 : 0;

    std::vector<TimedFrame> out;
    for (auto& f : taken) {
        const std::uint64_t done = f.done->load(std::memory_order_acquire);
        if (done != 0) {
            const Instant completed = f.submitted + std::chrono::nanoseconds(done);
            std::optional<Instant> latest_start;
            for (const auto& [start, end] : waits) {
                // Submitted at 0 ms with 4 ms of main-thread time, a wait from 9 to 12 and
                // completion at 14 give 9 ms; without that wait the figure is 4.
                if (end < completed && (!latest_start || start > *latest_start)) latest_start = start;
            }
            float figure = f.main_ms;
            if (f.kind == 1) figure = std::max(figure, f.carried_ms);
            if (latest_start && *latest_start > f.submitted) {
                figure = std::max(figure, ms_between(f.submitted, *latest_start));
            }
            out.push_back(closed(f, figure));
            continue;
        }
        const float flying = ms_between(f.submitted, now);
        // With three in flight the count goes 3, 2, 1: the two older ones are closed and the last
        // falls through to be carried.
        if (in_flight >= 2) {
            --in_flight;
            out.push_back(closed(f, std::max(flying, f.main_ms)));
            continue;
        }
        f.kind = 1;
        f.carried_ms = flying;
        frames.push_back(std::move(f));
    }
    return out;
}

std::vector<Wait> recent_waits() {
    auto& ring = pennon_render_gpu::waits::waits_record();
    const Instant epoch = pennon_render_gpu::waits::records_epoch();
    std::vector<Wait> out;
    out.reserve(ring.start.size());
    for (std::size_t i = 0; i < ring.start.size(); ++i) {
        const std::uint64_t end = ring.end[i].load(std::memory_order_relaxed);
        // A zero end marks a slot with no finished wait to report.
        if (end == 0) continue;
        const std::uint64_t start = ring.start[i].load(std::memory_order_relaxed);
        out.emplace_back(epoch + std::chrono::nanoseconds(start), epoch + std::chrono::nanoseconds(end));
    }
    return out;
}

}  // namespace pennon_render_software::hybrid
