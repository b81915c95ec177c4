// The GPU driver's own part learned when the GPU side is let go of: the
// file-backed figure still holds what the driver kept for it.
#include <algorithm>

#include "memory/gpu_sides.hpp"
#include "memory/memory_ceiling.hpp"
#include "memory/saturating.hpp"
#include "render/software/hybrid/memory/backend_memory.hpp"

namespace pennon_render_software::hybrid {

void BackendMemory::learn_at_let_go(std::uint64_t ours, pennon_platform::Instant now) {
    namespace mc = pennon_memory::memory_ceiling;
    namespace sat = pennon_memory::saturating;
    if (!policy_.memory_is_ram || policy_.family.kind != MemoryFamily::Learned) return;
    constexpr std::uint64_t kLetGoCap = std::uint64_t{768} << 20;
    const bool ceiling_on = mc::limit() != 0;
    const auto file = ceiling_on ? system_.file_backed(now) : std::nullopt;
    std::optional<DriverPart::Report> report;
    if (ceiling_on && mc::gpu_sides() == 1 && file) {
        const std::uint64_t measured =
            std::min(sat::sub(sat::sub(*file, ours), policy_.driver.baseline().value_or(0)), kLetGoCap);
        report = policy_.driver.learn(measured, *file, std::nullopt);
    } else {
        policy_.driver.raise_unmeasured();
    }
    say_driver_part(report, ours, policy_.family.said_percent());
}

}  // namespace pennon_render_software::hybrid
