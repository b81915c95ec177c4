#pragma once
// The random generator behind Math.random and AVM1's random(): one state word
// per player, seeded from the wall clock on first use.
#include <chrono>
#include <cstdint>

namespace pennon_core {

class AvmRng {
public:
    // A number in [0, 2^31); `now` is the current UTC time, read only when seeding.
    std::int32_t generate_random_number(std::chrono::system_clock::time_point now) noexcept;
    std::uint32_t state() const noexcept { return state_; }

private:
    std::uint32_t state_ = 0;  // 0: not seeded yet
};

}  // namespace pennon_core
