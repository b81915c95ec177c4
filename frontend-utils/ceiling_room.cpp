#include "frontend-utils/ceiling_room.hpp"

#include <algorithm>

#include "memory/memory_log.hpp"

namespace pennon_frontend {

namespace {
constexpr std::uint64_t MiB = std::uint64_t{1} << 20;
constexpr std::uint64_t GiB = std::uint64_t{1} << 30;
}  // namespace

CeilingRoom ceiling_room(std::optional<std::uint64_t> ram, std::optional<std::uint64_t> test_ram) {
    std::uint64_t figure = ram.value_or(0);
    if (test_ram) figure = std::min(figure == 0 ? 3 * GiB : figure, *test_ram);
    const bool known = figure != 0;
    const std::uint64_t r0 = known ? figure : 4 * GiB;
    const std::uint64_t r = r0 >= 512 * MiB ? r0 : 3 * GiB;
    const std::uint64_t half_less = r / 2 > 600 * MiB ? r / 2 - 600 * MiB : 0;
    const std::uint64_t floor = std::max(half_less, 768 * MiB);
    const std::uint64_t cap = std::max(((r / 4) / 25) * 39, 2472 * MiB);
    CeilingRoom out;
    out.ram_read = known;
    if (half_less <= cap) {
        out.fallback_ceiling = floor;
        out.fallback_reason =
            r0 < 512 * MiB ? "the RAM couldn't be read: taken as a 3 GB phone's" : "half the RAM less 600 MB";
    } else {
        out.fallback_ceiling = cap;
        out.fallback_reason = "0.39 of the RAM: half the RAM less 600 MB would pass it";
    }
    const std::uint64_t spare_base = ((r / 512) / 7) * 1960;
    out.spare = spare_base > out.fallback_ceiling ? spare_base - out.fallback_ceiling : 0;
    out.small_device = r < 4 * GiB + GiB / 2;
    out.low_water = std::max(r0 / 16, 256 * MiB);
    return out;
}

void log_ceiling_room(const CeilingRoom& room) {
    pennon_memory::memory_log::say(
        pennon::log::Level::Info, "pennon_frontend::ceiling",
        "Memory ceiling: what the system can still give plus the app's memory, less {} MB (the system's low-water "
        "mark){}; {} MB where that can't be read ({}) (KX-152)",
        room.low_water >> 20, "", room.fallback_ceiling >> 20,
        room.ram_read ? room.fallback_reason : std::string_view("the RAM couldn't be read"));
}

}  // namespace pennon_frontend
