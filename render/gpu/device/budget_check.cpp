#include "render/gpu/device/budget_check.hpp"

#include "base/log.hpp"

#include <algorithm>

namespace pennon_render_gpu {

namespace {
constexpr const char* kBudgetCheckTarget = "pennon_render_gpu::budget";
// Frames without running out after which the learned cap is eased by an eighth.
constexpr std::uint32_t kEaseFrames = 900;
// The least a learned cap may be.
constexpr std::uint64_t kLeastCap = std::uint64_t{64} << 20;
}  // namespace

std::optional<std::uint64_t> GpuBudget::limit() const {
    std::optional<std::uint64_t> limit;
    switch (source) {
        case Source::Frontend:
        case Source::System: limit = value; break;
        case Source::Driver: limit = std::max(value, grown); break;
        case Source::Unknown: return ran_out_at;
    }
    if (ran_out_at) limit = std::min(*limit, *ran_out_at);
    return limit;
}

bool GpuBudget::check(std::uint32_t frames, std::uint64_t in_use, bool ran_out,
                      const std::optional<MemoryReport>& report) {
    PENNON_TRACE(kBudgetCheckTarget, "GPU memory check: {} frames, {} MB in use, ran out: {}, driver: {}, {}", frames,
                 in_use >> 20, ran_out, report ? report->budget >> 20 : 0, report ? report->usage >> 20 : 0);
    const auto before = limit();
    if (ran_out) {
        // Never below a floor: a cap of nothing would ease by an eighth of nothing
        // and keep the GPU refused for the rest of the run.
        std::uint64_t cap = in_use / 10 * 9;
        if (before) cap = std::min(cap, *before);
        cap = std::max(cap, kLeastCap);
        ran_out_at = ran_out_at ? std::min(*ran_out_at, cap) : cap;
        grown = std::min(grown, cap);
        frames_since_ran_out = 0;
    } else if (ran_out_at) {
        frames_since_ran_out = frames > UINT32_MAX - frames_since_ran_out ? UINT32_MAX : frames_since_ran_out + frames;
        if (frames_since_ran_out >= kEaseFrames) {
            frames_since_ran_out = 0;
            const std::uint64_t eased = *ran_out_at + *ran_out_at / 8;
            std::optional<std::uint64_t> figure;
            if (source == Source::Frontend || source == Source::System) figure = value;
            else if (source == Source::Driver) figure = std::max(value, grown);
            // Without a figure of its own the learned cap is the only limit; it goes at the first easing.
            if (figure && eased < *figure) ran_out_at = eased;
            else ran_out_at.reset();
        }
    }
    if (source == Source::Driver && report) {
        value = std::max(value, report->budget);
        const std::uint64_t larger = std::max(value, grown);
        if (!ran_out_at && report->usage < report->budget && in_use > larger / 10 * 9)
            grown = std::min(value * 2, larger / 4 * 5);
    }
    return limit() != before;
}

}  // namespace pennon_render_gpu
