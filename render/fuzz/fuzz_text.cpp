// The memory system's readers of outside text: the "PENNON_TEST_RAM_MB" value
// and the process status and statm texts the footprint comes from.
#include "memory/memory_ceiling.hpp"
#include "platform/memory_footprint.hpp"

#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    constexpr std::uint64_t MAX = std::numeric_limits<std::uint64_t>::max();
    if (auto bytes = pennon_memory::memory_ceiling::device_ram::parse_test_ram_mb(text)) {
        // Whole MB, or saturated; never a wrapped small figure.
        if (*bytes != MAX && (*bytes & ((1u << 20) - 1)) != 0) std::abort();
        // Some digit must be there.
        if (text.find_first_of("0123456789") == std::string_view::npos) std::abort();
    }
    (void)pennon_platform::parse_status_footprint(text);
    (void)pennon_platform::parse_statm_anon(text, 4096);
    return 0;
}
