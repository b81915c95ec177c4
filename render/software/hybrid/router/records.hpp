#pragma once
// The router's records of what frames cost: the GPU's frame times and work,
// the CPU's predicted times for the GPU's frames, the try's frames and ledger,
// and the CPU's own records (written by the CPU frame timing).
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "platform/clock.hpp"
#include "render/software/backend/software_backend.hpp"
#include "render/software/hybrid/router/bounded.hpp"
#include "render/software/hybrid/router/cpu_model.hpp"

namespace pennon_render_software::hybrid {

using pennon_platform::Duration;
using pennon_platform::Instant;

// The GPU's frames since frames last moved, and its figure.
struct GpuRecords {
    Bounded<float> times{9};   // every timed frame, also those getting the side ready
    Bounded<float> recent{5};  // frames not getting the side ready
    std::vector<float> first;  // the first 5 of those since the last move
    Bounded<double> works{9};
    Bounded<std::pair<double, float>> pairs{32};  // (work, ms) per timed frame
    std::optional<float> figure;
    std::optional<Instant> measured_at;
    std::optional<Instant> slow_since;  // frames over 4 budgets since
    std::uint64_t frames_timed = 0;
    std::uint64_t frames_measured = 0;
    std::uint64_t works_noted = 0;
    std::uint32_t moved_measures = 0;
    std::uint32_t skip_times = 0;
};

// What the CPU would take for the GPU's frames.
struct PredictedRecords {
    Bounded<float> cpu{9};
    std::vector<float> log;  // at most 16384; the oldest 8192 go at once
    Bounded<double> overdraw{9};
    std::optional<float> last;
    std::optional<Estimate> last_estimate;

    void log_push(float ms) {
        if (log.size() >= 16384) log.erase(log.begin(), log.begin() + 8192);
        log.push_back(ms);
    }
};

// One GPU frame of the try, settled into the ledger a frame after it closed.
struct TryFrame {
    Instant started{};
    float wait_ms = 0;
    float worst_ms = 0;
    bool left_out = false;
    bool ready = false;
    bool first = false;
    bool counts = true;
    float span_ms = 0;
};

struct TryLedger {
    float own_ms = 0;
    std::uint32_t frames = 0;
    float gaps_ms = 0;
    float left_out_ms = 0;
    std::uint32_t left_out_frames = 0;
    float ready_ms = 0;
    float light_ms = 0;
    float first_ms = 0;

    // Adds a frame of that span; w is what a frame may take at no cost.
    void settle(const TryFrame& f, float span_ms, float w, float budget_ms);
};

// The CPU's warm figure: its recent frames' median ms, mean work and overdraw.
struct CpuWarm {
    bool overdraw_known = false;
    double overdraw = 0;
    Instant at{};
    double work = 0;
    float ms = 0;
};

// The CPU's records: the CPU frame timing writes them, the verdicts read them.
struct CpuRecords {
    Bounded<float> times{4};
    Bounded<double> works{4};
    Bounded<CpuSample> samples{15};
    std::optional<CpuWarm> warm;
    Bounded<CpuWarm> warm_history{4};
    Bounded<std::uint64_t> caches{4};
    Bounded<std::pair<float, Estimate>> lately{4};
    std::vector<Estimate> back_frames;
    std::optional<float> back_figure;
    std::optional<float> back_check;
    std::optional<double> jump_work;
    std::optional<Instant> gpu_quicker_since;
    // The first frames back: left out, then put aside; the jump test is off meanwhile.
    std::uint32_t skip_back = 0;
    std::uint32_t aside_back = 0;

    // Weighs one frame: its time and work, dropped in step.
    void weigh(float ms, double work) {
        times.push(ms);
        works.push(work);
    }
    std::vector<CpuSample> sample_list() const { return {samples.begin(), samples.end()}; }
};

// A CPU frame as frame submission hands it to the router, for the CPU frame
// timing to weigh: its time so far, what it drew and where it falls.
struct CpuFrameNote {
    float ms = 0;             // estimate, preparing and (with the raster thread) drawing
    float prepare_ms = 0;     // preparing the GPU side apart from the CPU's time
    bool in_between = false;  // an interpolated in-between frame
    std::optional<Estimate> estimate;
    bool jump = false;     // taken for a jump in work
    bool in_load = false;  // a load stretch is open
    // Set by the router: among the first frames back left out (or in a shed
    // window), or among those put aside after them.
    bool left_out = false;
    bool first_back = false;
    bool shed = false;
};

// The window after a memory shed, during which CPU frames are not weighed.
struct ShedWindow {
    std::optional<Instant> end;
    std::uint64_t peak = 0;
    bool extended = false;
    std::uint32_t frames = 0;
};

// A stretch of frames drawn while content loads, not weighed on the GPU.
struct LoadStretch {
    std::optional<Instant> since;
    std::optional<Instant> over_since;
    std::size_t max_loads = 0;
    std::uint32_t frames = 0;
    std::optional<Instant> cut_at;
};

}  // namespace pennon_render_software::hybrid
