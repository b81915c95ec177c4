#include "frontend-utils/navigator/fetch/huge_pages.hpp"

#include <sys/mman.h>
#include <unistd.h>

namespace pennon_navigator::fetch {

void prefer_huge_pages(std::vector<std::uint8_t>& bytes) {
    constexpr std::size_t worth_it = std::size_t{4} << 20;
    if (bytes.capacity() < worth_it) return;
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto start = reinterpret_cast<std::uintptr_t>(bytes.data());
    const std::uintptr_t from = (start + page - 1) & ~(page - 1);
    const std::uintptr_t to = (start + bytes.capacity()) & ~(page - 1);
    if (to <= from) return;
#ifdef MADV_HUGEPAGE
    ::madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
#endif
}

std::vector<std::uint8_t> reserved_bytes(std::size_t size) {
    std::vector<std::uint8_t> bytes;
    bytes.reserve(size);
    prefer_huge_pages(bytes);
    return bytes;
}

}  // namespace pennon_navigator::fetch
