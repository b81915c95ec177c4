#include "memory/cpu_budget.hpp"

#include "base/log.hpp"

#include <algorithm>
#include <condition_variable>
#include <mutex>

namespace pennon_memory::cpu_budget {

namespace {
constexpr const char* kCpuBudgetLog = "pennon_render::cpu_budget";

// Waiters for a token sleep here; a give-back wakes them only when someone waits,
// so the common path takes no lock.
struct Returns {
    std::mutex lock;
    std::condition_variable returned;
    std::atomic<std::size_t> waiters{0};
    std::atomic<std::uint64_t> begun{0};
};

Returns& returns() {
    static Returns* r = new Returns();  // never destroyed: band threads may wait at exit
    return *r;
}

void wake_waiters() noexcept {
    Returns& r = returns();
    if (r.waiters.load() != 0) {
        std::lock_guard guard(r.lock);
        r.returned.notify_all();
    }
}

}  // namespace

constinit Budget BUDGET{};
thread_local std::uint32_t FORCED = 0;

void give_back(std::size_t n) noexcept {
    if (n == 0) return;
    BUDGET.in_use.fetch_sub(n);
    // Pairs with the waiter's count-then-recheck: either it sees the lower
    // in_use, or this sees its count and wakes it.
    wake_waiters();
}

bool try_take_one() noexcept {
    std::size_t in_use = BUDGET.in_use.load();
    for (;;) {
        if (in_use >= BUDGET.allowance()) return false;
        if (BUDGET.in_use.compare_exchange_weak(in_use, in_use + 1)) return true;
    }
}

void wait_for_return(std::chrono::microseconds timeout, std::size_t needed) noexcept {
    Returns& r = returns();
    std::unique_lock guard(r.lock);
    r.waiters.fetch_add(1);
    if (BUDGET.in_use.load() + needed > BUDGET.allowance()) {
        r.begun.fetch_add(1, std::memory_order_relaxed);
        r.returned.wait_for(guard, timeout);
    }
    r.waiters.fetch_sub(1);
}

std::uint64_t waits_begun() noexcept { return returns().begun.load(std::memory_order_relaxed); }

ForcedToken::ForcedToken() noexcept {
    if (!BUDGET.active.load()) return;
    BUDGET.in_use.fetch_add(1);
    ++FORCED;
    held_ = true;
}

ForcedToken::~ForcedToken() {
    if (!held_) return;
    if (FORCED > 0) --FORCED;
    give_back(1);
}

LentForced::LentForced() noexcept {
    if (!BUDGET.active.load() || FORCED == 0) return;
    give_back(1);
    lent_ = true;
}

LentForced::~LentForced() {
    if (lent_) BUDGET.in_use.fetch_add(1);
}

void Budget::init(std::size_t cpu_count) {
    bool expected = false;
    if (!active.compare_exchange_strong(expected, true)) return;
    // A raster thread that sees `active` before this store finds an allowance of
    // 0 and waits the moment out.
    cpus.store(cpu_count);
    PENNON_INFO(kCpuBudgetLog, "CPU budget: {} CPUs, {} tokens while scripts run", cpu_count,
                std::max<std::size_t>(cpu_count > 0 ? cpu_count - 1 : 0, 1));
}

std::size_t Budget::allowance() const noexcept {
    const std::size_t n = cpus.load();
    if (!scripts_running.load()) return n;
    return std::max<std::size_t>(n > 0 ? n - 1 : 0, 1);
}

bool init_for_machine(std::size_t cpu_count) {
    if (cpu_count != 2) return false;
    BUDGET.init(cpu_count);
    return true;
}

ScriptsScope::ScriptsScope() noexcept : was_active_(BUDGET.active.load()) {
    if (was_active_) previous_ = BUDGET.scripts_running.exchange(true);
}

ScriptsScope::~ScriptsScope() {
    if (!was_active_) return;
    BUDGET.scripts_running.store(previous_);
    // The allowance grew back.
    if (!previous_) wake_waiters();
}

Tokens::Tokens(std::size_t wanted) noexcept : granted_(wanted) {
    if (wanted == 0 || !BUDGET.active.load()) return;
    for (;;) {
        const std::size_t allowance = BUDGET.allowance();
        // Never more than the allowance, so that a wide filter can't overshoot it
        // and can't wait for ever either.
        const std::size_t n = std::min(wanted, std::max<std::size_t>(allowance, 1));
        std::size_t in_use = BUDGET.in_use.load();
        if (in_use + n <= allowance && BUDGET.in_use.compare_exchange_weak(in_use, in_use + n)) {
            held_ = n;
            granted_ = n;
            return;
        }
        wait_for_return(std::chrono::milliseconds(1), n);
    }
}

Tokens::~Tokens() { give_back(held_); }

}  // namespace pennon_memory::cpu_budget
