/*
 * Derives the ceiling settings from one RAM figure and logs the choice; r0 decides the low-water
 * mark and the wording of the reason, r the sizes.
 */
#include "frontend-utils/ceiling_room.hpp"

#include <algorithm>

#include "memory/fixed_ceiling.hpp"
#include "memory/memory_log.hpp"

namespace pennon_frontend {

namespace {
constexpr std::uint64_t MiB = std::uint64_t{1} << 20;
constexpr std::uint64_t GiB = std::uint64_t{1} << 30;
}  // namespace

CeilingRoom ceiling_room(std::optional<std::uint64_t> ram, std::optional<std::uint64_t> test_ram) {
    namespace device_ram = pennon_memory::memory_ceiling::device_ram;
    const device_ram::RamFigure figure = device_ram::ram_figure(ram, test_ram);
    const std::uint64_t r0 = figure.r0;
    const std::uint64_t r = figure.r;
    const device_ram::FixedCeiling fixed = device_ram::fixed_ceiling(r);
    CeilingRoom out;
    out.ram_read = figure.known;
    out.fallback_ceiling = fixed.bytes;
    if (!fixed.capped) {
        out.fallback_reason =
            r0 < 512 * MiB ? "the RAM couldn't be read: taken as a 3 GB phone's" : "half the RAM less 600 MB";
    } else {
        out.fallback_reason = "0.39 of the RAM: half the RAM less 600 MB would pass it";
    }
    // About 0.547 of r. Dividing first keeps the product from overflowing: 4 GiB gives 1198372 *
    // 1960, just under 2240 MiB. Spare is what this leaves above the fallback ceiling, or 0.
    const std::uint64_t spare_base = ((r / 512) / 7) * 1960;
    out.spare = spare_base > out.fallback_ceiling ? spare_base - out.fallback_ceiling : 0;
    out.small_device = r < 4 * GiB + GiB / 2;
    // A sixteenth of the RAM but at least 256 MiB: 8 GiB gives 512 MiB, and 4 GiB or less gives
    // the minimum.
    out.low_water = std::max(r0 / 16, 256 * MiB);
    out.test_ram = test_ram.value_or(0);
    return out;
}

void log_ceiling_room(const CeilingRoom& room) {
    // An unread RAM figure overrides the stored reason, whichever branch chose it.
    pennon_memory::memory_log::say(
        pennon::log::Level::Info, "pennon_frontend::ceiling",
        "Memory ceiling: what the system can still give plus the app's memory, less {} MB (the system's low-water "
        "mark){}; {} MB where that can't be read ({}) (KX-152)",
        room.low_water >> 20, "", room.fallback_ceiling >> 20,
        room.ram_read ? room.fallback_reason : std::string_view("the RAM couldn't be read"));
}

}  // namespace pennon_frontend
