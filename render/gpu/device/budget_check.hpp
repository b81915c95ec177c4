#pragma once
// Where the GPU memory limit comes from and what running out of memory
// taught, with the periodic check that moves it.
#include <cstdint>
#include <optional>

namespace pennon_render_gpu {

// The device's own figures of its memory, when it reports them.
struct MemoryReport {
    std::uint64_t budget = 0;
    std::uint64_t usage = 0;
    std::uint64_t size = 0;
    bool unified = false;
};

struct GpuBudget {
    enum class Source : std::uint8_t { Frontend, Driver, System, Unknown };
    Source source = Source::Unknown;
    std::uint64_t value = 0;  // the source's figure (none for Unknown)
    std::uint64_t grown = 0;
    std::optional<std::uint64_t> ran_out_at;
    std::uint32_t frames_since_ran_out = 0;

    // The limit the figures give (no limit: none).
    std::optional<std::uint64_t> limit() const;
    // Moves the figures by what the last `frames` frames showed; true when the limit changed.
    bool check(std::uint32_t frames, std::uint64_t in_use, bool ran_out, const std::optional<MemoryReport>& report);
};

}  // namespace pennon_render_gpu
