// Switch credits, the 10 s between moves and the waits that damp flapping.
#include <algorithm>
#include <cmath>

#include "base/log.hpp"
#include "render/software/hybrid/router/router.hpp"
#include "render/software/hybrid/router/router_time.hpp"

namespace pennon_render_software::hybrid {

namespace {
constexpr auto kDampTenSeconds = std::chrono::seconds(10);
}

// Refills one credit a minute up to 6, then tells whether one can be spent with `keep` left over:
// keep 1 needs 2 credits. It only checks and takes none. The refill runs only when time has moved
// forward, so an earlier `now` can't take credits away.
bool Router::may_escape_keeping(Instant now, std::uint32_t keep) {
    if (now > credits_at_) {
        credits_ = std::min(6.0f, credits_ + static_cast<float>(router_seconds(credits_at_, now) / 60.0));
        credits_at_ = now;
    }
    if (static_cast<float>(keep) + 1.0f <= credits_) return true;
    if (!said_) {
        said_ = true;
        PENNON_INFO(kRouterLogTarget, "Frames stay on the {} for now: {} switches made lately", side_name(side_), 6);
    }
    return false;
}

bool Router::may_switch_keeping(Instant now, std::uint32_t keep) {
    // Called before the time test so that the refill happens even within the 10 s.
    const bool credit = may_escape_keeping(now, keep);
    return credit && (!switched_at_ || now - *switched_at_ >= kDampTenSeconds);
}

bool Router::may_leave_hopeless(Instant now, LeaveTest test, float here_ms, float there_ms) {
    // When the other side takes a quarter of the time or less, such as 25 ms against 100, credits
    // are passed over and only the 10 s since the last switch count. Otherwise the caller's usual
    // test decides.
    if (there_ms > 0.25f * here_ms) {
        switch (test) {
            case LeaveTest::MaySwitch: return may_switch(now);
            case LeaveTest::MayEscape: return may_escape(now);
            case LeaveTest::MayEscapeKeepingOne: return may_escape_keeping_one(now);
        }
    }
    const bool allowed = !switched_at_ || now - *switched_at_ >= kDampTenSeconds;
    if (allowed && credits_ < 1.0f) {
        say_once(fmt::format("Frames leave the {} with no switch left: {} ms a frame there, {} on the other side",
                             side_name(side_), here_ms, there_ms));
    }
    return allowed;
}

// Within the wait after a switch, at most 60 s, a known GPU figure must be beaten clearly: at 20
// ms there, the CPU has to take over 40.
bool Router::escape_allowed(Instant now, float cpu_ms) const {
    if (side_ == Side::Gpu || !switched_at_) return true;
    if (now - *switched_at_ >= std::min<Duration>(return_wait_, std::chrono::seconds(60))) return true;
    return !gpu_.figure || cpu_ms > 2.0f * *gpu_.figure;
}

Duration Router::decayed_wait(Instant now) const {
    unsigned h = 0;
    // One halving for each full ten minutes since the last switch, at most 8: 25 minutes give 2,
    // so a wait of 80 s becomes 20. The result never falls under 10 s.
    if (switched_at_) h = static_cast<unsigned>(std::min(std::floor(router_seconds(*switched_at_, now) / 600.0), 8.0));
    return std::max<Duration>(halved(return_wait_, h), kDampTenSeconds);
}

Duration Router::return_wait(Instant now) const {
    const Duration w = decayed_wait(now);
    const Duration minute = std::chrono::seconds(60);
    // Under this policy a GPU within budget, or not yet measured, keeps the whole decayed wait;
    // only one over budget has it capped at a minute.
    if (faster_policy()) {
        if (gpu_.figure && *gpu_.figure > budget_ms_) return std::min(w, minute);
        return w;
    }
    const std::uint64_t need = memory_tight_ ? 5 : 9;
    // A GPU measured on enough frames and still over twice the budget isn't worth waiting on, so
    // the shortest wait applies.
    if (gpu_.frames_measured >= need && gpu_.figure && *gpu_.figure > 2.0f * budget_ms_) return kDampTenSeconds;
    return std::min(w, minute);
}

}  // namespace pennon_render_software::hybrid
