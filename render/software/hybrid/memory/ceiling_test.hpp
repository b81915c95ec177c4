#pragma once
// The GPU side's price and whether making it now would pass the memory
// ceiling (or, for a GPU with memory of its own, 85% of the device's budget).
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include "platform/clock.hpp"
#include "render/gpu/device/budget_check.hpp"
#include "render/software/hybrid/memory/in_use.hpp"

namespace pennon_render_software::hybrid {

struct CeilingRefusal {
    std::uint64_t in_use = 0;
    std::uint64_t price = 0;
    std::uint64_t ceiling = 0;
    std::uint64_t released = 0;
};

// What the test weighs beside the process figures.
struct CeilingAsk {
    bool side_exists = false;
    bool memory_is_ram = true;
    std::optional<pennon_render_gpu::MemoryReport> device_report;  // a GPU with memory of its own
    std::uint32_t width = 1, height = 1;                           // the viewport
    bool gpu_refused = false;                                      // the last test refused
    bool price_join_reserve = false;
    bool memory_class_tight = false;
    bool self_check_running = false;
    // The GPU driver's own part (memory family kind 0): the largest recent
    // measured value and what a start is priced with.
    std::optional<std::uint64_t> driver_learned;
    std::uint64_t driver_assumed = 0;
    // Bytes of the CPU side's cache bitmaps that could go; walked at most once.
    std::function<std::uint64_t()> cache_bytes;
};

struct CeilingAnswer {
    std::optional<CeilingRefusal> refusal;
    std::optional<std::string_view> driver_note;  // weighed by the driver rule only
    bool driver_rule = false;
};

// `measure_said_at` is the reading time the KX-154 comparison last logged for.
CeilingAnswer ceiling_refuses(const MemoryFigures& f, const MemoryFamily& family, const GpuMemory& gpu,
                              const CeilingAsk& ask, pennon_platform::Instant now,
                              std::optional<pennon_platform::Instant>& measure_said_at);

}  // namespace pennon_render_software::hybrid
