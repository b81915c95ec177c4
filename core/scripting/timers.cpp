/*
 * Keeps timers sorted by due time on a microsecond clock and runs those that have fallen due. The
 * schedule is ordered by key, and an index from id to key finds a timer by its id, so the two must
 * change together. Timers added while update_timers is running callbacks wait in a pending list
 * and join the schedule when the run ends. Callbacks may take, retime or clear timers, so each key
 * is looked up again before use.
 */
#include "core/scripting/timers.hpp"

#include <cmath>
#include <limits>

namespace pennon_core {
namespace {

std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) noexcept {
    std::uint64_t r;
    return __builtin_add_overflow(a, b, &r) ? std::numeric_limits<std::uint64_t>::max() : r;
}

std::uint64_t saturating_u64(double v) noexcept {
    if (!(v > 0)) return 0;  // NaN and negatives
    // The literal is 2^64, the first double that no longer fits; casting it would be undefined, so
    // this test must precede the cast.
    if (v >= 18446744073709551616.0) return std::numeric_limits<std::uint64_t>::max();
    return static_cast<std::uint64_t>(v);
}

}  // namespace

std::uint64_t timer_delay_ms(double delay) noexcept { return saturating_u64(delay); }

std::int32_t next_timer_object_number(std::int32_t last) noexcept {
    // Unsigned arithmetic, as signed overflow is undefined: 2147483647 goes to -2147483648, and -2
    // goes to 0.
    auto next = static_cast<std::int32_t>(static_cast<std::uint32_t>(last) + 1u);
    return next == -1 ? 0 : next;
}

namespace {
std::uint64_t interval_of(std::uint64_t interval_ms) noexcept {
    // Saturates instead of wrapping, then lifts short intervals: 5 ms is 5000 and becomes 16666,
    // 20 ms stays 20000.
    const std::uint64_t interval = interval_ms > std::numeric_limits<std::uint64_t>::max() / 1000
                                       ? std::numeric_limits<std::uint64_t>::max()
                                       : interval_ms * 1000;
    return interval < kMinTimerInterval ? kMinTimerInterval : interval;
}
}  // namespace

TimerId Timers::add_timer(TimerCallback callback, std::uint64_t interval_ms, bool is_timeout, TimerKind kind) {
    TimerId id{kind, 0};
    // The two kinds count separately, so a number can occur in both and only the whole id is
    // unique.
    if (kind == TimerKind::Script) {
        script_counter_ = static_cast<std::int32_t>(static_cast<std::uint32_t>(script_counter_) + 1u);
        id.number = script_counter_;
    } else {
        object_counter_ = next_timer_object_number(object_counter_);
        id.number = object_counter_;
    }
    const std::uint64_t interval = interval_of(interval_ms);
    Timer timer{std::move(callback), id, TimerKey{saturating_add(cur_time_, interval), ++sequence_}, interval,
                is_timeout};
    if (running_) pending_.push_back(std::move(timer));
    else enter(std::move(timer));
    return id;
}

bool Timers::contains(TimerId id) const {
    return index_.contains(id) || std::ranges::any_of(pending_, [&](const Timer& t) { return t.id == id; });
}

void Timers::clear() {
    schedule_.clear();
    index_.clear();
    pending_.clear();
}

void Timers::trace(pennon_gc::Tracer& t) const {
    t.visit(schedule_);
    t.visit(pending_);
}

void Timers::enter(Timer timer) {
    // The index must hold the key the timer is stored under, so a changed key has to be set before
    // this call.
    index_[timer.id] = timer.key;
    TimerKey key = timer.key;
    schedule_.insert_or_assign(key, std::move(timer));
}

std::optional<Timer> Timers::take(TimerId id) {
    if (auto it = index_.find(id); it != index_.end()) {
        auto node = schedule_.extract(it->second);
        index_.erase(it);
        if (node) return std::move(node.mapped());
        return std::nullopt;
    }
    // Pending timers are not in the index yet, hence the search by id.
    for (auto it = pending_.begin(); it != pending_.end(); ++it) {
        if (it->id == id) {
            Timer timer = std::move(*it);
            pending_.erase(it);
            return timer;
        }
    }
    return std::nullopt;
}

bool Timers::retime(TimerId id, std::uint64_t interval_ms) {
    const std::uint64_t interval = interval_of(interval_ms);
    const TimerKey key{saturating_add(cur_time_, interval), ++sequence_};
    // A pending timer is changed where it stands and still waits for the end of the run; a
    // scheduled one is taken out and entered again, since its key is its place in the map.
    for (Timer& t : pending_) {
        if (t.id != id) continue;
        t.interval = interval;
        t.key = key;
        return true;
    }
    auto timer = take(id);
    if (!timer) return false;
    timer->interval = interval;
    timer->key = key;
    enter(std::move(*timer));
    return true;
}

void Timers::advance(double elapsed_ms) noexcept {
    cur_time_ = saturating_add(cur_time_, saturating_u64(elapsed_ms * 1000.0));
}

std::optional<double> Timers::update_timers(double elapsed_ms, TimerRunner& runner) {
    advance(elapsed_ms);
    if (schedule_.empty() && pending_.empty()) return std::nullopt;

    running_ = true;
    // Keys already in order: equal due times keep their creation order.
    std::array<TimerKey, kMaxTimersPerTick> due{};
    int collected = 0;
    for (auto it = schedule_.begin(); it != schedule_.end() && collected < kMaxTimersPerTick; ++it) {
        // Sequences start at 1, so this key sorts before those of timers due exactly now, which
        // wait for a later tick.
        if (!(it->first < TimerKey{cur_time_, 0})) break;
        due[collected++] = it->first;
    }
    int ran = 0;
    for (int i = 0; i < collected; ++i) {
        if (!schedule_.contains(due[i])) continue;  // taken by an earlier callback
        run_timer(due[i], runner);
        ++ran;
    }
    // Intervals rescheduled above may still be due; the cap holds for both.
    while (!schedule_.empty()) {
        TimerKey first = schedule_.begin()->first;
        if (first.due >= cur_time_) break;
        // With ten already run, the clock is set to 100 microseconds before the next due time, so
        // that timer is reported as 0.1 ms away.
        if (++ran > kMaxTimersPerTick) {
            // The rest wait for later ticks instead of stalling this one.
            cur_time_ = first.due >= 100 ? first.due - 100 : 0;
            break;
        }
        run_timer(first, runner);
    }
    running_ = false;
    // Must come before the next due time is read, or a timer added by a callback would be left out
    // of the answer.
    flush_pending();

    if (schedule_.empty()) return std::nullopt;
    std::uint64_t next = schedule_.begin()->first.due;
    return static_cast<double>(next > cur_time_ ? next - cur_time_ : 0) / 1000.0;
}

void Timers::flush_pending() {
    std::vector<Timer> pending = std::move(pending_);
    pending_.clear();
    for (auto& timer : pending) {
        if (timer.key.due < cur_time_) timer.key.due = cur_time_;
        enter(std::move(timer));
    }
}

void Timers::run_timer(TimerKey key, TimerRunner& runner) {
    auto it = schedule_.find(key);
    if (it == schedule_.end()) return;
    // A copy: the stored timer stays in place while its callback runs.
    TimerCallback callback = it->second.callback;
    TimerId id = it->second.id;
    bool is_timeout = it->second.is_timeout;
    bool ends = runner.run(callback, id);

    if (ends || is_timeout) {
        // By id, as the callback may have moved the timer to another key.
        take(id);
        return;
    }
    // Also finds nothing when the callback retimed the timer, whose new entry then stays as it is.
    auto node = schedule_.extract(key);
    if (!node) return;  // the callback cleared its own timer
    Timer timer = std::move(node.mapped());
    // From the old due time, so intervals do not drift.
    timer.key.due = saturating_add(timer.key.due, timer.interval);
    // A late timer can be due again at once: due at 100000 with interval 20000 and the clock at
    // 150000, it goes back in at 120000 and update_timers runs it again in the same tick, within
    // the cap.
    enter(std::move(timer));
}

}  // namespace pennon_core
