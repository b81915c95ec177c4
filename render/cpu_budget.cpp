/*
 * Limits how many CPUs worker threads use at once by handing out tokens from one shared counter.
 * Tokens waits in its constructor until its share fits and gives it back in its destructor, while
 * ScriptsScope lowers the allowance for as long as it lives.
 */
#include "render/cpu_budget.hpp"

#include "base/log.hpp"

#include <algorithm>
#include <thread>

namespace pennon_render::cpu_budget {

namespace {
constexpr const char* TARGET = "pennon_render::cpu_budget";

inline void pause() noexcept {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}
}  // namespace

constinit Budget BUDGET{};

void Budget::init(std::size_t cpu_count) {
    // The exchange lets only the first call through; later ones change nothing.
    bool expected = false;
    if (!active.compare_exchange_strong(expected, true)) return;
    // A raster thread that sees `active` before this store finds an allowance of
    // 0 and waits the moment out.
    cpus.store(cpu_count);
    PENNON_INFO(TARGET, "CPU budget: {} CPUs, {} tokens while scripts run", cpu_count,
                std::max<std::size_t>(cpu_count > 0 ? cpu_count - 1 : 0, 1));
}

std::size_t Budget::allowance() const noexcept {
    const std::size_t n = cpus.load();
    if (!scripts_running.load()) return n;
    // Leaves one CPU to the scripts but never drops below 1, so work goes on: 2 CPUs give 1 token.
    return std::max<std::size_t>(n > 0 ? n - 1 : 0, 1);
}

bool init_for_machine(std::size_t cpu_count) {
    // On other machines the budget stays inactive and Tokens grants whatever is asked.
    if (cpu_count != 2) return false;
    BUDGET.init(cpu_count);
    return true;
}

ScriptsScope::ScriptsScope() noexcept : was_active_(BUDGET.active.load()) {
    // Remembers the old flag so that an inner scope's end doesn't clear it for the outer one.
    if (was_active_) previous_ = BUDGET.scripts_running.exchange(true);
}

ScriptsScope::~ScriptsScope() {
    if (was_active_) BUDGET.scripts_running.store(previous_);
}

// Don't ask again while holding the full allowance: the wait would never end.
Tokens::Tokens(std::size_t wanted) noexcept : granted_(wanted) {
    if (wanted == 0 || !BUDGET.active.load()) return;
    for (unsigned attempt = 0;; ++attempt) {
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
        if (attempt < 64) {
            pause();
        } else {
            std::this_thread::yield();
        }
    }
}

Tokens::~Tokens() {
    if (held_ != 0) BUDGET.in_use.fetch_sub(held_);
}

}  // namespace pennon_render::cpu_budget
