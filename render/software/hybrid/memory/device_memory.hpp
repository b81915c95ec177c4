#pragma once
// What the window's GPU device says of its memory: whether the GPU's memory
// is the system's RAM, and what the device holds by its memory report and by
// its allocator's.
#include <cstdint>

namespace pennon_render_gpu {
class Descriptors;
}

namespace pennon_render_software::hybrid {

// True unless the adapter runs on Metal, is no CPU adapter and its device
// reports no unified memory.
bool gpu_memory_is_ram(const pennon_render_gpu::Descriptors& descriptors);

struct MemoryHeld {
    bool reported = false;  // the device gave a memory report
    std::uint64_t report_bytes = 0;
    bool allocator_reported = false;
    std::uint64_t allocator_bytes = 0;
};
MemoryHeld memory_held(const pennon_render_gpu::Descriptors& descriptors);

// Our GPU count: the device set's counted GPU memory of the renderer.
std::uint64_t our_gpu_count(const pennon_render_gpu::Descriptors& descriptors);

}  // namespace pennon_render_software::hybrid
