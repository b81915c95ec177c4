#pragma once
// What one replaying player keeps: the recording, its clock, how many
// answers of each key were served, and the misses already reported.
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "base/future.hpp"
#include "frontend-utils/navigator/session/recording.hpp"
#include "platform/clock.hpp"

namespace pennon_navigator::session {

// Time since the replay started, on the program's monotonic clock (so a
// ManualClock drives it in tests).
class ReplayClock {
public:
    ReplayClock() : start_(pennon_platform::now()) {}
    std::chrono::nanoseconds now() const;
    // Ready once now() reaches `due`; at once when it already has.
    pennon::Future<void> sleep_until(std::chrono::nanoseconds due) const;

private:
    pennon_platform::Instant start_;
};

struct ReplayStats {
    std::vector<std::string> misses;
};

struct ReplayState {
    Recording recording;
    ReplayClock clock;
    std::map<std::string, std::uint64_t> strict_served;
    std::map<std::string, std::uint64_t> loose_served;
    std::map<std::string, std::uint64_t> socket_served;
    std::shared_ptr<ReplayStats> stats = std::make_shared<ReplayStats>();
    bool latency = true;

    // Logs the "Replaying ..." line and reads PENNON_REPLAY_LATENCY.
    static std::shared_ptr<ReplayState> start(Recording recording);

    // The next recorded answer of `key`; the last one again once all were served.
    static FetchRec find(const std::vector<FetchRec>& records, std::map<std::string, std::uint64_t>& served,
                         const std::string& key);
    // Warns once per distinct text.
    void miss(const std::string& text);
};

// Latency is off only for exactly "0".
bool latency_from(const char* value);

}  // namespace pennon_navigator::session
