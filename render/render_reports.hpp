#pragma once
// What a renderer reports about itself: its name and words, where frames
// were drawn, the regions and reasons of redraws, and its stage timings.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "render/bitmap.hpp"
#include "render/duration.hpp"

namespace pennon_render {

struct RedrawStats {
    static constexpr int kReasons = 14;
    std::uint64_t reasons[kReasons] = {};
    std::uint64_t invalidated = 0;
    std::uint64_t mostly_changed_frames = 0;
    std::uint64_t cheaper_whole_frames = 0;
    std::uint64_t other_whole_frames = 0;
    std::uint64_t partly_frames = 0;
    std::uint64_t unchanged_frames = 0;
    std::uint64_t skipped_frames = 0;
    double partly_fraction_sum = 0;     // of the picture, over partly drawn frames
    std::uint64_t partly_rect_sum = 0;  // rectangles of partly drawn frames
    // One invalidated cache; bits 14 and 15 of `reasons` are not counted.
    void count_invalidated(std::uint16_t reason_bits);
};
inline constexpr const char* kRedrawReasonNames[RedrawStats::kReasons] = {
    "size",   "quality",  "device",  "hand-over", "unshown",    "pipelines", "caches",
    "memory", "mismatch", "setting", "resizing",  "background", "setup",     "unlisted"};

struct PerfReport {
    struct Stage {
        std::string name;
        Duration total{};
        std::uint64_t count = 0;
    };
    std::vector<Stage> stages;
    std::vector<std::pair<std::string, std::uint64_t>> memory;
};

struct RedrawRegions {
    std::vector<PixelRegion> regions;
    std::uint32_t count = 0;
    bool whole = false;
};

class RenderReports {
public:
    virtual ~RenderReports() = default;

    // The renderer's own words about itself, for reports.
    virtual std::string debug_info() const = 0;
    // A constant name of the renderer ("" for none).
    virtual std::string_view name() const = 0;
    // Where frames were drawn, for the player's self-report.
    virtual std::string route_summary() const { return {}; }
    // The regions the last frame redrew.
    virtual RedrawRegions redraw_regions() const { return {}; }
    // The performance report since the last one (handed over and reset).
    virtual std::optional<PerfReport> take_perf_report() = 0;
    // The redraw counters since the last call (handed over and reset).
    virtual RedrawStats take_redraw_stats() = 0;
};

}  // namespace pennon_render
