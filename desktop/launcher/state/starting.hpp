#pragma once
// The games that are starting: from Play until the game's window shows, the
// start fails or its deadline passes. At most one entry per address.
#include "platform/clock.hpp"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pennon_launcher {

inline constexpr std::chrono::seconds starting_time_out{30};

class Starting {
public:
    struct Entry {
        std::string address;
        pennon_platform::Instant deadline;
        std::uint64_t id = 0;
    };

    // A new id, or none when the address is starting already.
    std::optional<std::uint64_t> begin(const std::string& address, pennon_platform::Instant now);
    // The address of the entry with that id, which leaves the register.
    std::optional<std::string> end(std::uint64_t id);
    // The entries whose deadline is not later than now, in register order; they
    // leave the register.
    std::vector<std::string> take_expired(pennon_platform::Instant now);
    // The earliest deadline left.
    std::optional<pennon_platform::Instant> next_deadline() const;

    const std::vector<Entry>& entries() const { return entries_; }

private:
    std::vector<Entry> entries_;
    std::uint64_t last_id_ = 0;
};

}  // namespace pennon_launcher
