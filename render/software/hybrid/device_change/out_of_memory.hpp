#pragma once
// While frames are on the CPU, a new out-of-memory time of the device is said
// once, with how long frames stay on the CPU; one within the refusal wait of
// the previous one seen is not.
#include <cstdint>
#include <optional>

#include "platform/clock.hpp"

namespace pennon_render_software::hybrid {

struct OutOfMemoryFacts {
    std::optional<pennon_platform::Instant> ran_out_at;  // the device set's last out-of-memory time
    std::uint32_t memory_refusals = 0;
    std::optional<pennon_platform::Instant> memory_stay_end;  // frames moved for memory + the router's wait
    pennon_platform::Instant frame_started;
};

// Answers the stay in seconds when a line was logged.
std::optional<std::uint64_t> see_gpu_out_of_memory(const OutOfMemoryFacts& facts,
                                                   std::optional<pennon_platform::Instant>& ran_out_seen);

}  // namespace pennon_render_software::hybrid
