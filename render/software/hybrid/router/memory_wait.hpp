#pragma once
// The router's wait after frames moved to the CPU for want of GPU memory: 10 s,
// doubled (at most 60 s) when frames had come back to the GPU less than the
// wait before, and the "moved" line said at most once a minute.
#include <cstdint>
#include <optional>
#include <string>

#include "platform/clock.hpp"

namespace pennon_render_software::hybrid {

class MemoryWait {
public:
    // Frames came back to the GPU.
    void came_back(pennon_platform::Instant now) { came_back_at_ = now; }
    // Frames moved to the CPU for memory: the wait is set; answers the line to
    // log, when one is due.
    std::optional<std::string> moved(pennon_platform::Instant now);
    // The wait since the last such move still holds (a clock gone backwards
    // counts as recent).
    bool holds(pennon_platform::Instant now) const;
    // The time left of it, none when none or past.
    std::optional<pennon_platform::Duration> left(pennon_platform::Instant now) const;
    pennon_platform::Duration backoff() const { return backoff_; }

private:
    pennon_platform::Duration backoff_ = std::chrono::seconds(10);
    std::optional<pennon_platform::Instant> came_back_at_;
    std::optional<pennon_platform::Instant> moved_at_;
    std::uint32_t moved_count_ = 0;
    std::optional<pennon_platform::Instant> said_at_;
};

}  // namespace pennon_render_software::hybrid
