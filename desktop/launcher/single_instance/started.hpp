#pragma once
// A process's identity from /proc: when it started and whose it is. A pid
// reused by another process has another start time.
#include <chrono>
#include <cstdint>
#include <optional>

namespace pennon_launcher::single_instance {

struct Started {
    // Since the process started; zero when its start lies in the future.
    std::chrono::microseconds age{0};
    // Microseconds since the Unix epoch, as the lock file holds it.
    std::uint64_t start = 0;
    // Effective user id.
    std::uint32_t uid = 0;
};

// None when the process doesn't exist or can't be read.
std::optional<Started> started(std::int32_t pid);

}  // namespace pennon_launcher::single_instance
