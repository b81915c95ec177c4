#include "frontend-utils/navigator/fetch/prefault.hpp"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>

#include "frontend-utils/navigator/runtime.hpp"

namespace pennon_navigator::fetch {

namespace {
constexpr std::uint64_t prefault_step = std::uint64_t{8} << 20;
}

void RoomPrefault::room(const void* data, std::uint64_t capacity, std::uint64_t size) {
    base_ = reinterpret_cast<std::uintptr_t>(data);
    capacity_ = capacity;
    asked_ = size;
    filled(size);
}

void RoomPrefault::filled(std::uint64_t filled) {
#ifdef MADV_POPULATE_WRITE
    const std::uint64_t until = std::min(capacity_, filled + prefault_window);
    // Asked for in steps, each once: the pool works while the bytes come.
    if (until < asked_ + prefault_step && until != capacity_) return;
    if (until <= asked_) return;
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const std::uintptr_t from = (base_ + asked_ + page - 1) & ~(page - 1);
    const std::uintptr_t to = (base_ + until) & ~(page - 1);
    asked_ = until;
    if (to <= from) return;
    // Faulting pages in changes no byte, so it stays harmless even when the
    // room is given up before the pool gets to it.
    run_blocking([from, to] { ::madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE); });
#else
    (void)filled;
#endif
}

}  // namespace pennon_navigator::fetch
