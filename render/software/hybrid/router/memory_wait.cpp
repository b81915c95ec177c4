/*
 * Keeps frames off the GPU for a while after a move for want of memory, with a wait that grows
 * when moves follow each other closely. One call records a move, and the others ask whether its
 * wait still runs.
 */
#include "render/software/hybrid/router/memory_wait.hpp"

#include <algorithm>

#include <fmt/format.h>

namespace pennon_render_software::hybrid {

using std::chrono::seconds;

std::optional<std::string> MemoryWait::moved(pennon_platform::Instant now) {
    // Moving again within the wait after coming back doubles it: 10, 20, 40, then 60 s at most.
    // Otherwise it starts again at 10.
    if (came_back_at_ && now >= *came_back_at_ && now - *came_back_at_ < backoff_) {
        backoff_ = std::min<pennon_platform::Duration>(2 * backoff_, seconds(60));
    } else {
        backoff_ = seconds(10);
    }
    came_back_at_.reset();
    moved_at_ = now;
    ++moved_count_;
    if (said_at_ && now >= *said_at_ && now - *said_at_ < seconds(60)) return std::nullopt;
    auto line = fmt::format(
        "Frames moved to the CPU for want of GPU memory ({} since the last such line): back no sooner than {} s, "
        "once memory fits",
        moved_count_, std::chrono::duration_cast<seconds>(backoff_).count());
    moved_count_ = 0;
    said_at_ = now;
    return line;
}

bool MemoryWait::holds(pennon_platform::Instant now) const {
    if (!moved_at_) return false;
    // A clock reading before the move still holds, though left() gives no remaining time then.
    return now < *moved_at_ || now - *moved_at_ < backoff_;
}

std::optional<pennon_platform::Duration> MemoryWait::left(pennon_platform::Instant now) const {
    if (!moved_at_ || now < *moved_at_) return std::nullopt;
    const auto until = *moved_at_ + backoff_;
    if (now >= until) return std::nullopt;
    return until - now;
}

}  // namespace pennon_render_software::hybrid
