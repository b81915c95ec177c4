#pragma once
// The one schedule of script timers of a player: setInterval and setTimeout of
// both script machines and the Timer objects of ActionScript 3. It lives in
// the root so that the callbacks it holds stay alive. Its clock counts
// microseconds of player time; due timers run once per tick, at most ten.
#include <algorithm>
#include <array>
#include <compare>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/seams/script_value.hpp"

namespace pennon_core {

enum class TimerKind : std::uint8_t { Script = 0, Object = 1 };

struct TimerId {
    static constexpr bool gc_leaf = true;
    TimerKind kind = TimerKind::Script;
    std::int32_t number = 0;
    auto operator<=>(const TimerId&) const = default;
};

// Timers due at the same moment run in the order they were made.
struct TimerKey {
    static constexpr bool gc_leaf = true;
    std::uint64_t due = 0;
    std::uint64_t sequence = 0;
    auto operator<=>(const TimerKey&) const = default;
};

struct Avm1FunctionCallback {
    pennon_gc::GcErased function;
    std::vector<ScriptValue> args;
    void trace(pennon_gc::Tracer& t) const {
        t.visit(function);
        t.visit(args);
    }
};
struct Avm1MethodCallback {
    pennon_gc::GcErased this_object;
    std::string method;
    std::vector<ScriptValue> args;
    void trace(pennon_gc::Tracer& t) const {
        t.visit(this_object);
        t.visit(args);
    }
};
struct Avm2ClosureCallback {
    std::optional<pennon_gc::GcErased> function;  // none when the script passed null
    std::vector<ScriptValue> args;
    void trace(pennon_gc::Tracer& t) const {
        t.visit(function);
        t.visit(args);
    }
};
using TimerCallback = std::variant<Avm1FunctionCallback, Avm1MethodCallback, Avm2ClosureCallback>;

struct Timer {
    TimerCallback callback;
    TimerId id;
    TimerKey key;
    std::uint64_t interval = 0;  // microseconds
    bool is_timeout = false;
    void trace(pennon_gc::Tracer& t) const { t.visit(callback); }
};

// Runs one callback for the schedule (the script machines, through the
// player). True ends the timer for good.
class TimerRunner {
public:
    virtual ~TimerRunner() = default;
    virtual bool run(const TimerCallback& callback, TimerId id) = 0;
};

// Shortest interval: about 60 runs a second at most.
inline constexpr std::uint64_t kMinTimerInterval = 16'666;
inline constexpr int kMaxTimersPerTick = 10;

// A script's delay as whole milliseconds: toward zero, negative and NaN as 0,
// saturating.
std::uint64_t timer_delay_ms(double delay) noexcept;
// The id after `last` for a Timer object: wrapping, never -1.
std::int32_t next_timer_object_number(std::int32_t last) noexcept;

class Timers {
public:
    TimerId add_timer(TimerCallback callback, std::uint64_t interval_ms, bool is_timeout, TimerKind kind);
    std::optional<Timer> take(TimerId id);
    // A new interval counted from now, with a new place among equal due
    // times; false when no timer has the id.
    bool retime(TimerId id, std::uint64_t interval_ms);
    // Advances the clock and runs the due timers; the milliseconds until the
    // next one is due, or nothing when none is scheduled.
    std::optional<double> update_timers(double elapsed_ms, TimerRunner& runner);
    // The clock step of update_timers alone.
    void advance(double elapsed_ms) noexcept;
    void run_timer(TimerKey key, TimerRunner& runner);

    // Whether a timer with the id is scheduled or pending.
    bool contains(TimerId id) const;
    std::uint64_t cur_time() const noexcept { return cur_time_; }
    std::size_t size() const noexcept { return schedule_.size() + pending_.size(); }
    // Every timer goes (a new root movie keeps none); ids are not reused.
    void clear();

    void trace(pennon_gc::Tracer& t) const;

private:
    void enter(Timer timer);
    void flush_pending();

    std::map<TimerKey, Timer> schedule_;
    std::map<TimerId, TimerKey> index_;
    std::vector<Timer> pending_;
    std::uint64_t cur_time_ = 0;
    std::uint64_t sequence_ = 0;
    std::int32_t script_counter_ = 0;
    std::int32_t object_counter_ = 0;
    bool running_ = false;
};

}  // namespace pennon_core
