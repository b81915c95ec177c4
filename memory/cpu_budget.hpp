#pragma once
// The CPU budget of two-CPU machines: raster and filter work takes tokens before
// it runs on a worker thread, and while the player runs scripts one token fewer
// is handed out. Off on every other machine: nothing is counted, nobody waits.
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>

namespace pennon_memory::cpu_budget {

struct Budget {
    std::atomic<std::size_t> cpus{0};    // written once, by the caller that set `active`
    std::atomic<std::size_t> in_use{0};  // tokens held by raster and filter work
    std::atomic<bool> active{false};     // set once, never cleared
    std::atomic<bool> scripts_running{false};

    // Puts the budget in force for `cpus` CPUs; only the first call does anything.
    void init(std::size_t cpu_count);
    // The allowance now: cpus, or max(cpus - 1, 1) while scripts run.
    std::size_t allowance() const noexcept;
};

// The one process-wide budget.
extern Budget BUDGET;

// Gives `n` tokens back to the budget and wakes the threads waiting for one.
void give_back(std::size_t n) noexcept;

// One token within the allowance, by compare-and-swap; false when none is free.
bool try_take_one() noexcept;

// Sleeps until a token comes back or `timeout` passes, whichever is first; at
// once when `needed` tokens are free already.
void wait_for_return(std::chrono::microseconds timeout, std::size_t needed = 1) noexcept;

// Waits for a return begun so far, by any thread: a test sees a job blocked.
std::uint64_t waits_begun() noexcept;

// Tokens this thread took without looking at the allowance.
extern thread_local std::uint32_t FORCED;

// The software renderer's rule: the budget is for machines with exactly two CPUs.
// True when it put the budget in force.
bool init_for_machine(std::size_t cpu_count);

// Marks script work (a tick, a frame, a render, an input event) for its lifetime.
// Nested scopes leave the flag set until the outermost one ends.
class ScriptsScope {
public:
    ScriptsScope() noexcept;
    ~ScriptsScope();
    ScriptsScope(const ScriptsScope&) = delete;
    ScriptsScope& operator=(const ScriptsScope&) = delete;

private:
    bool was_active_;
    bool previous_ = false;
};

// Tokens held by raster or filter work; given back when it ends, also by an
// exception.
class Tokens {
public:
    // Waits until tokens are free. A request for more tokens than the allowance
    // is granted the whole allowance; granted() tells how many threads to use.
    explicit Tokens(std::size_t wanted) noexcept;
    ~Tokens();
    Tokens(const Tokens&) = delete;
    Tokens& operator=(const Tokens&) = delete;

    // Threads the work may use: all it wanted while the budget is off.
    std::size_t granted() const noexcept { return granted_; }
    // Tokens counted against the budget (0 while it is off).
    std::size_t held() const noexcept { return held_; }

private:
    std::size_t granted_;
    std::size_t held_ = 0;
};

// One token taken without looking at the allowance, counted in FORCED while held
// (the raster thread, which always draws). Nothing while the budget is off.
class ForcedToken {
public:
    ForcedToken() noexcept;
    ~ForcedToken();
    ForcedToken(const ForcedToken&) = delete;
    ForcedToken& operator=(const ForcedToken&) = delete;

private:
    bool held_ = false;
};

// A thread holding a forced token lends it out while it blocks on other threads'
// work, and takes it back (without a limit check) when the guard ends.
class LentForced {
public:
    LentForced() noexcept;
    ~LentForced();
    LentForced(const LentForced&) = delete;
    LentForced& operator=(const LentForced&) = delete;

private:
    bool lent_ = false;
};

}  // namespace pennon_memory::cpu_budget
