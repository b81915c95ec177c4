#pragma once
// The memory hints a device is requested with: the block sizes it sub-allocates
// from and the per-GPU memory workarounds, each decision with its log line.
#include "render/gpu/env.hpp"
#include "render/webgpu/webgpu.hpp"

#include <string>
#include <vector>

namespace pennon_render_gpu {

struct MemoryHintsDecision {
    pennon_webgpu::MemoryHints hints;
    std::vector<std::string> lines;  // info lines, in the order decided
};

// Pure form: reads the switches through `env`.
MemoryHintsDecision decide_memory_hints(const pennon_webgpu::AdapterInfo& info, const EnvLookup& env);

// Decides from the process environment and logs every line at info level.
pennon_webgpu::MemoryHints memory_hints(const pennon_webgpu::AdapterInfo& info);

// Bytes of GPU memory the device holds (its allocator's reserved total).
std::uint64_t device_memory_in_use(const pennon_webgpu::Device& device);

// "{name} ({API}, driver {driver, driver info})".
std::string gpu_description(const pennon_webgpu::AdapterInfo& info);

}  // namespace pennon_render_gpu
