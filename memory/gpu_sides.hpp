#pragma once
// Process-wide figures that the hybrid renderers share: the count of live GPU
// sides, and two figures of the ceiling that had no public reader (the moving
// wall and the hard line's basis). Any thread.
#include <cstdint>

namespace pennon_memory::memory_ceiling {

// Live GPU sides of all renderers of the process.
std::uint32_t gpu_sides() noexcept;
// One side more.
void raise_gpu_sides() noexcept;
// One side less; stays at 0 when none is counted (answers whether it lowered).
bool lower_gpu_sides() noexcept;
// The ceiling moves with the readings.
bool moving_wall() noexcept;

}  // namespace pennon_memory::memory_ceiling

namespace pennon_memory::alloc_admission {
// The hard line's basis in bytes (hard line = ceiling + half of it).
std::uint64_t hard_basis() noexcept;
// What the refusable caches could give up, as last set.
std::uint64_t sheddable() noexcept;
}  // namespace pennon_memory::alloc_admission

namespace pennon_memory::memory_ceiling::testing {
void set_gpu_sides(std::uint32_t count) noexcept;
}  // namespace pennon_memory::memory_ceiling::testing
