/*
 * Answers from counters and timestamps alone; the one state carried between calls is the caller's
 * join_since, which must be the same variable each time.
 */
#include "core/frame/room_joining.hpp"

#include <chrono>

namespace pennon_core {

namespace {

using namespace std::chrono_literals;

// A boost started in the future (the clock went back) counts as just started.
bool boost_recent(const std::optional<pennon_platform::Instant>& scene_at,
                  const std::optional<pennon_platform::Instant>& settled_at, pennon_platform::Instant now) {
    return scene_at && settled_at && (*settled_at > now || now - *settled_at < 4s);
}

}  // namespace

bool joining(const JoinSignals& s, pennon_platform::Instant now, std::optional<pennon_platform::Instant>& join_since) {
    // Updated before the returns below, so the unbroken loading time stays right even when another
    // signal decides the answer. After 60 s, loads stop counting until a call sees none.
    if (s.loads != 0) {
        if (!join_since) join_since = now;
    } else {
        join_since.reset();
    }
    if (s.scene_changes != s.seen_scene_changes) return true;
    if (boost_recent(s.scene_at, s.settled_at, now)) return true;
    return join_since && (*join_since > now || now - *join_since < 60s);
}

std::uint32_t loads_told(std::uint32_t loads, const std::optional<pennon_platform::Instant>& scene_at,
                         const std::optional<pennon_platform::Instant>& settled_at, pennon_platform::Instant now) {
    if (!boost_recent(scene_at, settled_at, now)) return loads;
    // The largest count stays put, as adding one would wrap it to 0.
    return loads == ~std::uint32_t{0} ? loads : loads + 1;
}

}  // namespace pennon_core
