#pragma once
// Whether the GPU side may draw the next frames (or be made for them), with
// the reason when it may not. Reasons that keep frames off the GPU for memory
// begin with "memory:"; content only the GPU draws overrides those.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/clock.hpp"
#include "render/software/hybrid/driver_part/driver_part.hpp"
#include "render/software/hybrid/driver_part/first_try.hpp"
#include "render/software/hybrid/hybrid_switches.hpp"
#include "render/software/hybrid/memory/ceiling_test.hpp"

namespace pennon_render_software::hybrid {

// What the checks read of the backend, the router and the device this frame.
struct RefusalFacts {
    pennon_platform::Instant now;
    std::optional<std::string> raster_off;
    bool device_lost = false;
    bool frames_on_cpu = true;
    bool refused_lately = false;
    // Whether the GPU admission takes the side's picture (asked only when needed).
    std::function<bool()> picture_fits;
    std::optional<pennon_platform::Instant> ran_out_at;
    std::uint32_t memory_refusals = 0;
    bool moved_for_memory_lately = false;  // the router's memory wait
    bool shed_lately = false;              // the router saw a shed less than 10 s ago
    bool join_holds = false;
    OsMemory os_memory = OsMemory::Fine;
    bool full_from_ceiling = false;
    CeilingAsk ceiling;
};

// The refusal wait for n refusals in a row: 1, 1, 2, 4, 8, 16, then 30 s.
std::chrono::seconds refusal_wait(std::uint32_t refusals);

// The memory policy's own state.
struct MemoryPolicy {
    MemoryFamily family = MemoryFamily::for_backend(false);
    GpuMemory gpu;  // our GPU count and the GPU's memory size
    bool memory_is_ram = true;
    bool memory_class_tight = false;
    bool gpu_refused = false;
    std::optional<std::string_view> driver_refusal_note;
    std::optional<pennon_platform::Instant> measure_said_at;
    FirstTry first_try;
    bool price_join_reserve = false;
    bool gpu_only_said = false;
    bool shed_due = false;
    bool join_short = false;
    bool join_signals = false;
    DriverPart driver;

    // None when the GPU may draw; `gpu_only_lately` when content only the GPU
    // draws was seen less than 30 s ago.
    std::optional<std::string> gpu_ok_for(const MemoryFigures& f, const RefusalFacts& facts, bool gpu_only_lately);

private:
    std::optional<std::string> refusal_inner(const MemoryFigures& f, const RefusalFacts& facts);
};

}  // namespace pennon_render_software::hybrid
