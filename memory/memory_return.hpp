#pragma once
// Giving freed heap back to the system, off the asking thread, on short-lived
// threads named "memory return": a plain give-back spaced at least 5 s apart, a
// joined give-back for scene changes, and the shed lane that gives back after
// the first frame drawn short of memory and measures the footprint around it.
// Reasons are static texts.
#include "platform/clock.hpp"

#include <cstdint>
#include <optional>
#include <string_view>

namespace pennon_memory::memory_return {

// Plain give-back, at least 5 s after the last plain run; a request while one is
// busy is parked and served by it.
void give_back(std::string_view reason);

// Joined give-back for scene changes: at once, at most once per slot (0 or 1) and entry.
void give_back_join(std::uint32_t entry, unsigned slot, std::string_view reason);

// Joined give-backs started and finished, for frames and renders that overlap one.
std::uint32_t joins_started() noexcept;
std::uint32_t joins_done() noexcept;
// Raises the longest frame seen while a joined give-back ran (microseconds).
void raise_longest_frame(std::uint64_t micros) noexcept;

// After a cache shed: parked for the shed lane while the window refuses and the
// lane hasn't served this entry; otherwise a plain give-back.
void give_back_shed(std::string_view reason);

// The shed lane's trigger, once per frame while the window is on, from the CPU
// renderer's frame accounting: `shed_then_frame` when a shed happened in this
// entry and a frame has been counted since.
void lane_frame(bool shed_then_frame);

// The give-back counters: runs started and ended (odd while one runs), bytes
// given back so far, and runs of the shed lane. Any thread.
std::uint32_t releases() noexcept;
std::uint64_t given() noexcept;
std::uint32_t lane_ran() noexcept;

// One call of the relief function, with its line; false when it is missing.
bool release(std::string_view reason);
// The same without the line, for a caller that gives back every few frames
// and says so itself.
bool release_unsaid(std::string_view reason);

struct Measurement {
    bool available = false;
    std::optional<std::uint64_t> before;  // footprint, bytes
    std::optional<std::uint64_t> after;
    pennon_platform::Duration took{};
    std::string_view mechanism;
};

// The system's relief: its name and the call, answering the bytes it released.
struct Relief {
    std::string_view name;
    std::uint64_t (*call)();
};

}  // namespace pennon_memory::memory_return

namespace pennon_memory::memory_return::testing {
// Puts another relief in place of the system's (none = missing); restores the
// system's with reset().
void set_relief(std::optional<Relief> relief);
// Makes thread starts fail, as when the system is out of threads.
void fail_spawns(bool fail);
// Forgets every run, parked reason and counter.
void reset();
// True while a plain, joined or lane run is busy.
bool busy();
}  // namespace pennon_memory::memory_return::testing
