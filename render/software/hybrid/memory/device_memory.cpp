/*
 * Reads a GPU device's memory kind and usage from its descriptors, treating each source as
 * optional.
 */
#include "render/software/hybrid/memory/device_memory.hpp"

#include "render/gpu/device/descriptors.hpp"
#include "render/gpu/device/memory_hints.hpp"

namespace pennon_render_software::hybrid {

bool gpu_memory_is_ram(const pennon_render_gpu::Descriptors& d) {
    if (d.backend != pennon_webgpu::Api::Metal || d.device_type == pennon_webgpu::DeviceType::Cpu) return true;
    const auto report = d.memory_report ? d.memory_report() : std::nullopt;
    // Reached for a Metal adapter that isn't a CPU one; a missing report then answers false, as
    // memory of the GPU's own.
    return report && report->unified;
}

MemoryHeld memory_held(const pennon_render_gpu::Descriptors& d) {
    MemoryHeld held;
    if (const auto report = d.memory_report ? d.memory_report() : std::nullopt) {
        held.reported = true;
        held.report_bytes = report->usage;
    }
    // Independent of the report above; the flags tell a true 0 from no answer.
    if (d.device) {
        held.allocator_bytes = pennon_render_gpu::device_memory_in_use(d.device);
        held.allocator_reported = true;
    }
    return held;
}

std::uint64_t our_gpu_count(const pennon_render_gpu::Descriptors& d) { return d.memory ? d.memory->in_use() : 0; }

}  // namespace pennon_render_software::hybrid
