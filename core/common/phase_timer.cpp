/*
 * Adds up wall time and call counts per phase in thread-local state, so no locking is needed. Each
 * Scope raises its phase's depth when built and lowers it when destroyed, and only one that found
 * depth 0 adds to the total.
 */
#include "core/common/phase_timer.hpp"

#include "base/panic.hpp"

namespace pennon_common::phase_timer {

namespace {

struct State {
    std::array<std::uint32_t, kPhaseCount> depth{};
    std::array<Total, kPhaseCount> totals{};
};

State& state() {
    thread_local State s;
    return s;
}

}  // namespace

Total total(Phase phase) { return state().totals[static_cast<std::size_t>(phase)]; }

void reset() { state() = State{}; }

namespace detail {

Scope::Scope(Phase phase) : phase_(static_cast<std::uint8_t>(phase)) {
    previous_depth_ = state().depth[phase_]++;
    start_ = pennon_platform::now();
}

Scope::~Scope() {
    auto end = pennon_platform::now();
    pennon_platform::Duration elapsed = end < start_ ? pennon_platform::Duration{0} : end - start_;
    State& s = state();
    --s.depth[phase_];
    // Three nested scopes see earlier depths 0, 1 and 2, so count rises by 1.
    if (previous_depth_ != 0) return;
    Total& t = s.totals[phase_];
    if (elapsed.count() > INT64_MAX - t.time.count()) pennon::panic("overflow when adding durations");
    t.time += elapsed;
    ++t.count;
}

}  // namespace detail

}  // namespace pennon_common::phase_timer
