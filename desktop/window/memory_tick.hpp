#pragma once
// Memory at the tick: at most every 2 s, whether memory is low; caches are let
// go on entering low memory and again only when the footprint keeps growing.
#include <cstdint>
#include <optional>

#include "platform/clock.hpp"

namespace pennon_window {

enum class MemoryTurn : std::uint8_t { NotLow, StillLow, ReleaseNow };

struct MemoryReading {
    std::optional<std::uint64_t> footprint;
    std::optional<std::uint64_t> machine;
    bool pressure_critical = false;
};

class MemoryWatch {
public:
    // The decision of this tick; readings are asked for only when a check is due.
    template <typename Read>
    MemoryTurn at_tick(pennon_platform::Instant now, Read&& read) {
        if (checked_ && now - last_check_at_ < std::chrono::seconds(2)) return MemoryTurn::NotLow;
        checked_ = true;
        last_check_at_ = now;
        return decide(read());
    }
    MemoryTurn decide(const MemoryReading& r);

private:
    bool checked_ = false;
    pennon_platform::Instant last_check_at_{};
    bool low_noted_ = false;
    bool low_footprint_known_ = false;
    std::uint64_t low_footprint_ = 0;
};

// The process's footprint and the machine's memory, as the system says.
MemoryReading read_memory();

}  // namespace pennon_window
