#pragma once
// The timing of one presenter's picture shows, and the slow-show line: at
// most one every 10 s, counting the slow shows it left out.
#include "platform/clock.hpp"

#include <chrono>
#include <cstdint>
#include <optional>

namespace pennon_render_gpu {

struct ShowTimes {
    pennon_platform::Duration uploads{0};
    pennon_platform::Duration slowest_band{0};
    std::optional<pennon_platform::Instant> last_line;
    std::uint64_t uploaded = 0;
    std::uint32_t rows = 0;
    std::uint32_t bands = 0;
    std::uint32_t skipped = 0;

    // A show begins: the per-show figures go back to zero.
    void start();
    // One band of `rows` rows and `bytes` bytes took `took`.
    void band(pennon_platform::Duration took, std::uint32_t rows, std::uint64_t bytes);
    // At the end of every show.
    void finish(pennon_platform::Duration total, pennon_platform::Duration submit, std::uint32_t width,
                std::uint32_t height);
};

}  // namespace pennon_render_gpu
