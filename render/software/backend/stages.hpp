#pragma once
// Drawing time by (context, stage) cell, counted once in the innermost stage
// running on a thread, and the performance report built from it. Costs one
// flag test per stage until the first report turns timing on.
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "render/software/filters/stages.hpp"  // stages::ON, shared with the filters

namespace pennon_render_software::stages {

enum class Context : std::uint8_t { Frame = 0, Cache = 1, Offscreen = 2 };
enum class Stage : std::uint8_t {
    Shapes = 0,
    Bitmaps1to1,
    BitmapsScaled,
    Layers,
    Rasterize,
    CopyOut,
    Blur,
    Glow,
    DropShadow,
    Bevel,
    ColorMatrix,
    OtherFilter,
    Damage,
    Ready,
};

inline constexpr std::size_t CONTEXTS = 3;
inline constexpr std::size_t STAGES = 14;
inline constexpr std::size_t CELLS = CONTEXTS * STAGES;

inline constexpr std::array<std::string_view, CONTEXTS> CONTEXT_NAMES = {"frame", "cache", "offscreen"};
inline constexpr std::array<std::string_view, STAGES> STAGE_NAMES = {
    "shapes", "bitmaps_1to1", "bitmaps_scaled", "layers",       "rasterize",    "copy_out", "blur",
    "glow",   "drop_shadow",  "bevel",          "color_matrix", "other_filter", "damage",   "ready"};

constexpr std::size_t cell_of(Context c, Stage s) {
    return static_cast<std::size_t>(c) * STAGES + static_cast<std::size_t>(s);
}

// Own nanoseconds per cell since the last noted frame, and pixels per cell since
// the last report. (The filters' own tables in filters/stages.hpp are apart.)
extern std::array<std::atomic<std::uint64_t>, CELLS> CELL_NS;
extern std::array<std::atomic<std::uint64_t>, CELLS> CELL_PIXELS;

// This thread's context, and the nanoseconds its finished stages accounted.
extern thread_local Context CTX;
extern thread_local std::uint64_t COUNTED;

// Sets this thread's context for its life and restores the one before.
class ContextScope {
public:
    explicit ContextScope(Context c) : before_(CTX) { CTX = c; }
    ~ContextScope() { CTX = before_; }
    ContextScope(const ContextScope&) = delete;
    ContextScope& operator=(const ContextScope&) = delete;

private:
    Context before_;
};

// Times one stage on this thread; nested scopes' time is taken off its own.
// A scope that started while timing was off measures nothing.
class Scope {
public:
    explicit Scope(Stage stage) {
        if (ON.load(std::memory_order_relaxed)) [[unlikely]]
            start(stage);
    }
    ~Scope() {
        if (active_) end(0);
    }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

    // Ends the stage, adding `pixels` to its cell. Once only; later calls do nothing.
    void end(std::uint64_t pixels) {
        if (active_) [[unlikely]]
            finish(pixels);
    }

private:
    void start(Stage stage);
    void finish(std::uint64_t pixels);
    std::int64_t start_ns_ = 0;
    std::uint64_t counted_ = 0;
    std::uint8_t cell_ = 0;
    bool active_ = false;
};

using Row = std::array<std::uint64_t, CELLS>;

struct StageProfile {
    std::vector<float> ms;  // one per noted frame, in frame order
    std::string context;
    std::string stage;
    std::uint64_t pixels = 0;
    friend bool operator==(const StageProfile&, const StageProfile&) = default;
};

// Takes the pixel counters (zeroing them) and yields the cells that had time or pixels.
std::vector<StageProfile> profiles(const std::vector<Row>& rows);

// Per-frame rows of one backend; touched only on its owning thread.
class StageFrames {
public:
    static constexpr std::size_t MOST_ROWS = 1200;
    static constexpr std::size_t DROPPED_ROWS = 600;
    // Moves the finished frame's cell times into a new row (nothing while timing is off).
    void note();
    std::vector<Row> take() { return std::exchange(rows_, {}); }
    const std::vector<Row>& rows() const { return rows_; }

private:
    std::vector<Row> rows_;
};

struct PerfReport {
    std::vector<std::pair<std::string, std::uint64_t>> memory;  // "framebuffer", "bitmaps"
    std::uint64_t memory_total = 0;
    std::vector<float> raster_times;  // milliseconds
    std::vector<StageProfile> stages;
};

// Turns timing on (for good) and takes the rows, raster times and pixel counters.
PerfReport take_report(std::uint64_t framebuffer_bytes, std::uint64_t bitmap_bytes, StageFrames& frames,
                       std::vector<float>& raster_times);

// PENNON_SW_SKIP, read once; empty when unset or not valid text.
const std::string& skips();
// The switch's value as `skips` takes it: empty for none or for bytes that aren't UTF-8.
std::string skips_from(const char* value);

}  // namespace pennon_render_software::stages
