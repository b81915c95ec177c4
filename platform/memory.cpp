/*
 * Asks sysconf for the installed memory, /proc/meminfo for the available part, and glibc's
 * malloc_trim to give free heap back.
 */
#include "platform/memory.hpp"

#include "platform/proc_field.hpp"
#include "platform/read_file.hpp"

#include <malloc.h>
#include <unistd.h>

#include <charconv>
#include <limits>

namespace pennon_platform {

std::optional<std::uint64_t> physical_memory() {
    long pages = ::sysconf(_SC_PHYS_PAGES);
    long page_size = ::sysconf(_SC_PAGESIZE);
    if (pages <= 0 || page_size <= 0) return std::nullopt;
    auto p = static_cast<std::uint64_t>(pages);
    auto s = static_cast<std::uint64_t>(page_size);
    // Tested by division before multiplying, so a product past 64 bits becomes the largest value
    // instead of wrapping to a small one.
    if (p > std::numeric_limits<std::uint64_t>::max() / s) return std::numeric_limits<std::uint64_t>::max();
    return p * s;
}

std::optional<std::uint64_t> parse_meminfo_available(std::string_view meminfo) {
    return proc_field_bytes(meminfo, "MemAvailable");
}

std::optional<std::uint64_t> available_memory() {
    auto text = read_small_file("/proc/meminfo");
    if (!text) return std::nullopt;
    return parse_meminfo_available(*text);
}

// The 0 asks for no spare room to be kept at the top of the heap.
bool release_free_memory() { return ::malloc_trim(0) != 0; }

}  // namespace pennon_platform
