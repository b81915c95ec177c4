#pragma once
// Optional GPU timings: per frame, drawing against waiting for the GPU
// (`GpuTimes`), and per pass from timestamp queries (`GpuPasses`, when
// PENNON_GPU_PASSES is set).
#include "platform/clock.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pennon_render_gpu {

class Descriptors;

struct GpuTimes {
    std::optional<pennon_platform::Instant> start;
    double drawing = 0, waiting = 0;  // seconds summed
    std::uint32_t frames = 0;
    std::vector<float> waits_ms;  // at most kMaxWaits

    static constexpr std::size_t kMaxWaits = 16384;
    // Ends the frame's timing: waits for the GPU, sums, and every 48 frames says the averages.
    void end(Descriptors& descriptors);
    // The same with the wait already made (t_mid: drawing done, t_end: the GPU done).
    void end_at(pennon_platform::Instant t_mid, pennon_platform::Instant t_end);
};

// One finished timestamp query: its time range in seconds, its label, what ran inside it.
struct PassResult {
    std::optional<std::pair<double, double>> time;
    std::string label;
    std::vector<PassResult> nested;
};

struct PassSeries {
    std::vector<float> samples;  // one per frame, ms
    std::string path;
    std::uint64_t count = 0;
};

// What the perf report gets of one series.
struct TakenSeries {
    std::vector<float> samples;
    std::string group;
    std::string path;
    std::uint64_t count = 0;
};

class GpuPasses {
public:
    // PENNON_GPU_PASSES set to anything, empty too; read once.
    static bool on();
    static bool on_for(std::optional<std::string_view> value) { return value.has_value(); }

    void add(const std::vector<PassResult>& frame);
    std::vector<TakenSeries> take();
    const std::vector<PassSeries>& series() const { return series_; }
    std::uint32_t frames() const { return frames_; }

private:
    std::vector<PassSeries> series_;
    std::uint32_t frames_ = 0;
};

}  // namespace pennon_render_gpu
