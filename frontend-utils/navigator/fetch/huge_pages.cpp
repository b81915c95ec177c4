/*
 * Allocates rooms through the allocator's admission call and advises the kernel to back large ones
 * with huge pages before their bytes are written.
 */
#include "frontend-utils/navigator/fetch/huge_pages.hpp"

#include <sys/mman.h>
#include <unistd.h>

namespace pennon_navigator::fetch {

void prefer_huge_pages(void* data, std::size_t capacity) {
    constexpr std::size_t worth_it = std::size_t{4} << 20;
    if (capacity < worth_it) return;
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto start = reinterpret_cast<std::uintptr_t>(data);
    // Rounded inwards so the advice never reaches memory beside the room: with 4096-byte pages, a
    // start of 4100 becomes 8192.
    const std::uintptr_t from = (start + page - 1) & ~(page - 1);
    const std::uintptr_t to = (start + capacity) & ~(page - 1);
    if (to <= from) return;
#ifdef MADV_HUGEPAGE
    ::madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
#endif
}

std::optional<Room> reserved_bytes(std::size_t size) {
    auto room = pennon_memory::alloc_admission::alloc_bytes(size);
    if (room) prefer_huge_pages(room->data(), room->capacity());
    return room;
}

}  // namespace pennon_navigator::fetch
