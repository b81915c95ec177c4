#pragma once
// What the GPU renderer tells of itself: its debug text, its performance
// report with the process-wide counters behind it, and the cache-copy summary.
#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace pennon_render_gpu {

namespace perf {
// Render pipelines made, by every device of the process (read and reset by each report).
extern std::atomic<std::uint64_t> PIPELINES;
// Bitmap-cache copies made, frames drawn by the GPU renderer, cache pages on the GPU and their bytes.
extern std::atomic<std::uint64_t> CACHE_COPIES;
extern std::atomic<std::uint64_t> CACHE_FRAMES;
extern std::atomic<std::uint64_t> RESIDENT_CACHES;
extern std::atomic<std::uint64_t> RETAINED_BYTES;
// Render passes begun by picture drawing, pixels copied into backdrop snapshots, picture targets made.
extern std::atomic<std::uint64_t> RENDER_PASSES;
extern std::atomic<std::uint64_t> SNAPSHOT_PIXELS;
extern std::atomic<std::uint64_t> LAYERS;
// Multisample resolves done by passes and region copies.
extern std::atomic<std::uint64_t> RESOLVES;
}  // namespace perf

// The backend's performance report since the one before.
struct GpuPerfReport {
    std::optional<std::uint64_t> gpu_ceiling;
    std::optional<std::uint64_t> system_used, system_budget;
    // "bitmaps", "pooled", "geometry", "buffers", "context3d".
    std::vector<std::pair<std::string, std::uint64_t>> memory;
    std::vector<float> raster_ms, gpu_ms;
    struct Timing {
        std::string group, name;
        std::vector<float> ms;
        std::uint64_t count = 0;
    };
    std::vector<Timing> timings;
    std::uint64_t counted = 0;
    std::uint64_t uploaded = 0;
    std::uint64_t pipelines = 0;
    std::uint64_t belt_trims = 0;
};

// "cache_copies/frame={} resident={} retained_MB={}", the copies per frame
// since the last summary (`last_copies`, `last_frames` are moved on).
std::string route_summary_line(std::uint64_t copies, std::uint64_t frames, std::uint64_t resident,
                               std::uint64_t retained_bytes, std::uint64_t& last_copies, std::uint64_t& last_frames);

// A number in the shortest form that reads back as the same value, without exponent ("1", "0.5").
std::string shortest_decimal(double value);

}  // namespace pennon_render_gpu
