#include "desktop/window/memory_tick.hpp"

#include <algorithm>

#include "platform/memory.hpp"
#include "platform/memory_footprint.hpp"

namespace pennon_window {

MemoryTurn MemoryWatch::decide(const MemoryReading& r) {
    const bool low =
        r.footprint && r.machine ? r.pressure_critical || *r.footprint > *r.machine / 3 : r.pressure_critical;
    if (!low) {
        low_noted_ = false;
        low_footprint_known_ = false;
        return MemoryTurn::NotLow;
    }
    bool still = false;
    if (low_footprint_known_ && r.footprint) {
        const std::uint64_t growth = std::min<std::uint64_t>(low_footprint_ / 10, 104'857'600);
        still = *r.footprint <= low_footprint_ + growth && low_noted_;
    } else if (!low_footprint_known_) {
        still = low_noted_;
    }
    if (still) return MemoryTurn::StillLow;
    low_noted_ = true;
    low_footprint_known_ = r.footprint.has_value();
    low_footprint_ = r.footprint.value_or(0);
    return MemoryTurn::ReleaseNow;
}

MemoryReading read_memory() {
    return MemoryReading{pennon_platform::process_footprint(), pennon_platform::physical_memory(), false};
}

}  // namespace pennon_window
