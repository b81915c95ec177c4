/*
 * Keeps one atomic count of its own and reads three figures whose atomics are declared elsewhere,
 * so no call here takes a lock.
 */
#include "memory/gpu_sides.hpp"

#include <atomic>

#include "memory/state_internal.hpp"

namespace pennon_memory::memory_ceiling {

namespace {
constinit std::atomic<std::uint32_t> GPU_SIDES{0};
}  // namespace

std::uint32_t gpu_sides() noexcept { return GPU_SIDES.load(); }
void raise_gpu_sides() noexcept { GPU_SIDES.fetch_add(1); }
bool lower_gpu_sides() noexcept {
    // A failed exchange reloads n; a successful one leaves the old count in it, so lowering 1 to 0
    // still answers true.
    std::uint32_t n = GPU_SIDES.load();
    while (n != 0 && !GPU_SIDES.compare_exchange_weak(n, n - 1)) {}
    return n != 0;
}
bool moving_wall() noexcept { return MOVING_WALL.load(); }

void testing::set_gpu_sides(std::uint32_t count) noexcept { GPU_SIDES.store(count); }

}  // namespace pennon_memory::memory_ceiling

namespace pennon_memory::alloc_admission {
std::uint64_t hard_basis() noexcept { return HARD_BASIS.load(); }
std::uint64_t sheddable() noexcept { return SHEDDABLE.load(); }
}  // namespace pennon_memory::alloc_admission
