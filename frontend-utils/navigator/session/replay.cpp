/*
 * Keeps replay time and picks which recorded answer comes next. ReplayState::start builds the
 * state shared by one replay, with its clock starting at zero; find then steps through a key's
 * records as requests arrive, and miss remembers what was asked for in vain. ReplayClock turns
 * replay times into deadlines on the platform clock.
 */
#include "frontend-utils/navigator/session/replay.hpp"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "base/log.hpp"
#include "base/switches.hpp"
#include "frontend-utils/navigator/timers.hpp"
#include "url/url.hpp"

namespace pennon_navigator::session {
namespace {

constexpr const char* replay_target = "pennon_frontend_utils::backends::navigator::session";

pennon::Future<void> replay_wait(pennon_platform::Instant deadline) { co_await Sleep(deadline); }

pennon::Future<void> replay_ready() { co_return; }

}  // namespace

std::chrono::nanoseconds ReplayClock::now() const {
    const auto t = pennon_platform::now();
    // Clamped, so replay time is never negative even if the platform clock reads earlier than the
    // start.
    return t < start_ ? std::chrono::nanoseconds(0) : std::chrono::nanoseconds(t - start_);
}

// Works from the time remaining: with a start at 100 s, a current time of 103 s and `due` at 5 s,
// 2 s remain and the deadline is 105 s.
pennon::Future<void> ReplayClock::sleep_until(std::chrono::nanoseconds due) const {
    const auto remaining = due - now();
    if (remaining <= std::chrono::nanoseconds(0)) return replay_ready();
    const auto current = pennon_platform::now();
    // A sum past the clock's range never fires.
    if (remaining.count() > (pennon_platform::Instant::max() - current).count())
        return replay_wait(pennon_platform::Instant::max());
    return replay_wait(current + remaining);
}

// An unset switch keeps latency on, and so does other text such as "off" or "00".
bool latency_from(const char* value) { return value == nullptr || std::strcmp(value, "0") != 0; }

std::shared_ptr<ReplayState> ReplayState::start(Recording recording) {
    // Logged before `recording` is moved into the state below, since its folder and counts can't
    // be relied on afterwards.
    PENNON_WARN(replay_target, "Replaying {} ({} fetches, {} sockets); the network is not used",
                pennon_url::utf8_lossy(recording.folder.native()), recording.fetch_count(), recording.socket_count());
    auto state = std::make_shared<ReplayState>();
    state->latency = latency_from(pennon::read_switch("PENNON_REPLAY_LATENCY"));
    state->recording = std::move(recording);
    // Restarts the clock that make_shared already set going, so the setup above doesn't count as
    // replay time.
    state->clock = ReplayClock();
    return state;
}

// `records` must not be empty, or size() - 1 wraps round. With two records, successive calls
// return indexes 0, 1, 1. The result is a copy, so a coroutine can keep it.
FetchRec ReplayState::find(const std::vector<FetchRec>& records, std::map<std::string, std::uint64_t>& served,
                           const std::string& key) {
    // A key not seen before gets a counter of zero here.
    auto& n = served[key];
    const auto at = std::min<std::uint64_t>(n, records.size() - 1);
    ++n;
    return records[at];
}

void ReplayState::miss(const std::string& text) {
    auto& misses = stats->misses;
    if (std::find(misses.begin(), misses.end(), text) != misses.end()) return;
    PENNON_WARN(replay_target, "Replay: not in the recording: {}", text);
    misses.push_back(text);
}

}  // namespace pennon_navigator::session
