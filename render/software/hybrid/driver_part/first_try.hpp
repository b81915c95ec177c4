#pragma once
// The GPU side's first try, judged once against the room the next room join
// will need (KX-183): a try that leaves too little sends frames back to the
// CPU and lets the side go.
#include <cstdint>
#include <optional>

#include "platform/clock.hpp"

namespace pennon_render_software::hybrid {

struct FirstTry {
    enum State : std::uint8_t { None, Started, Fits, TooLittle };
    State state = None;
    pennon_platform::Instant started{};  // while Started

    void start(pennon_platform::Instant now) {
        state = Started;
        started = now;
    }
};

struct TrialFacts {
    pennon_platform::Instant now;
    bool side_exists = false;
    std::uint32_t gpu_sides = 0;
    bool ceiling = false;
    bool file_read = false;
    bool join_open = false;
    std::optional<std::uint64_t> recent_measured;  // the driver part's largest recent value
    std::uint64_t in_use = 0;                      // with the GPU part measured now, plus pending
    std::uint64_t ceiling_bytes = 0;
};

// Judges a started try; answers the verdict when one is reached (and logs it).
std::optional<FirstTry::State> judge_trial(FirstTry& first_try, const TrialFacts& facts);

}  // namespace pennon_render_software::hybrid
