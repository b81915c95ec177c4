#pragma once
// Memory in use as the ceiling sees it, with the GPU's part added as the
// memory family says, and the ceiling weighed against; without a process
// ceiling, a stand-in worked out from the GPU's memory size.
#include <cstdint>
#include <optional>

#include "platform/clock.hpp"
#include "render/software/hybrid/memory/figures.hpp"

namespace pennon_render_software::hybrid {

// What the renderer knows of its GPU's memory.
struct GpuMemory {
    std::uint64_t ours = 0;             // our GPU count
    std::optional<std::uint64_t> size;  // the GPU's memory size (the RAM's for unified memory)
};

// How the GPU's part is counted.
struct GpuPart {
    enum Mode : std::uint8_t { NotCounted, MeasureNow, NoReading, Reading };
    Mode mode = NotCounted;
    std::uint64_t reading_unseen = 0;  // the unseen bytes of a reading already made
};

struct InUse {
    std::uint64_t in_use = 0;
    std::uint64_t ceiling = 0;
};

// The ceiling used when the process has none.
std::uint64_t ceiling_without_limit(std::optional<std::uint64_t> gpu_size);

// The unseen bytes of the latest GPU reading for an Apple family, none when it
// isn't classified; `measured` takes the measured percent when there is one.
std::optional<std::uint64_t> classified_unseen(const GpuMemory& gpu, pennon_platform::Instant now,
                                               std::optional<std::uint64_t>* measured = nullptr);

InUse memory_in_use_as(const MemoryFigures& f, const MemoryFamily& family, const GpuMemory& gpu, GpuPart part,
                       pennon_platform::Instant now);

}  // namespace pennon_render_software::hybrid
