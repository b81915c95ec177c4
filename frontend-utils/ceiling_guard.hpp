#pragma once
// The desktop's publisher of the memory ceiling. Once per turn of the event loop
// the window hands it the memory in use and the ceiling that applies; the guard
// smooths the readings (memory just given back still counts for a while, sudden
// rises are seen), turns them into a shed level with delays and hysteresis, runs
// the emergency reserve's episode after a failed allocation, publishes the
// result to the memory system and logs each change of level.
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <utility>

#include "platform/clock.hpp"

namespace pennon_memory::alloc_reserve {
class Arm;
}

namespace pennon_frontend {

// The process-wide figures the guard reads. The process's own are the default;
// tests put fakes in their place.
class MemoryFigures {
public:
    virtual ~MemoryFigures() = default;
    virtual std::uint64_t unseen() = 0;                        // GPU bytes the used figure can't see
    virtual std::uint64_t transient() = 0;                     // transient allocations in flight
    virtual std::uint32_t releases() = 0;                      // give-backs started and ended, odd while one runs
    virtual std::uint64_t given() = 0;                         // bytes given back to the system so far
    virtual std::uint32_t lane_ran() = 0;                      // runs of the give-back lane
    virtual std::uint32_t failures() = 0;                      // failed allocations so far
    virtual std::uint32_t let_gos() = 0;                       // reserve blocks let go of so far
    virtual unsigned last_let_go() = 0;                        // size class of the block let go of last
    virtual pennon_memory::alloc_reserve::Arm* reserve() = 0;  // the installed reserve, if any
    virtual void note_alloc_failed() = 0;
    virtual std::string owners_summary() = 0;

    static MemoryFigures& process();
};

class CeilingGuard {
public:
    explicit CeilingGuard(MemoryFigures& figures = MemoryFigures::process()) : figures_(&figures) {}

    // One publication: `used` and `ceiling` in bytes (ceiling 0 = none),
    // `from_room` when the ceiling comes from the system's reading of what it can
    // still give, `physically_short` the caller's flag.
    void publish_with(pennon_platform::Instant now, std::uint64_t used, std::uint64_t ceiling, bool from_room,
                      bool physically_short);

    std::uint8_t published_level() const noexcept { return published_level_; }

private:
    struct Forced {
        bool level2 = false;
        bool rising = false;
        bool physically_short = false;
    };
    Forced reserve_step(pennon_platform::Instant now, std::uint64_t used, std::uint64_t total, std::uint64_t ceiling);

    MemoryFigures* figures_;
    std::optional<std::uint64_t> given_seen_;
    std::optional<std::uint32_t> releases_seen_;
    std::uint64_t credit_ = 0;
    std::optional<pennon_platform::Instant> credit_until_;
    std::optional<std::uint64_t> total_seen_;
    std::deque<std::pair<pennon_platform::Instant, std::uint64_t>> peak_window_;
    std::deque<std::pair<pennon_platform::Instant, std::uint64_t>> floor_window_;
    bool refill_ = false;
    std::optional<pennon_platform::Instant> near_since_;
    std::optional<pennon_platform::Instant> over_since_;
    std::optional<pennon_platform::Instant> raised_at_;
    std::uint8_t published_level_ = 0;
    std::uint8_t logged_level_ = 0;
};

}  // namespace pennon_frontend

namespace pennon_frontend::ceiling_testing {
// Forgets the process-wide reserve episode and the previous turn's record.
void reset_episode();
}  // namespace pennon_frontend::ceiling_testing
