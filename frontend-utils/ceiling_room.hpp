#pragma once
// The memory room settings the window's ceiling starts from, worked out once from
// the machine's RAM: the system's low-water mark (also the admission's hard-line
// basis), the fixed ceiling for turns where the system's figure of what it can
// still give can't be read, and the reason for that choice.
#include <cstdint>
#include <optional>
#include <string_view>

namespace pennon_frontend {

struct CeilingRoom {
    std::uint64_t low_water = 0;
    std::uint64_t fallback_ceiling = 0;
    std::string_view fallback_reason;
    std::uint64_t spare = 0;
    bool small_device = false;
    bool ram_read = false;
    // The test figure of the RAM, 0 when unset: the app's memory and what the
    // system can still give never pass it, as on a device of that size.
    std::uint64_t test_ram = 0;
};

// From the RAM figure the system gave (none when it couldn't be read) and the
// test figure of "PENNON_TEST_RAM_MB" (none when unset).
CeilingRoom ceiling_room(std::optional<std::uint64_t> ram, std::optional<std::uint64_t> test_ram);

// The start-up line that says how the ceiling is chosen.
void log_ceiling_room(const CeilingRoom& room);

}  // namespace pennon_frontend
