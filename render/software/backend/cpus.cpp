/*
 * Settles once per process how many threads rasterize. An environment value that parses wins;
 * otherwise the machine's CPU count goes through fixed rules, and the choice is then logged and,
 * for two CPUs, puts the CPU budget in force. The check for drawing small caches beside big ones
 * reads that budget's live state, so its answer can differ before and after the count is first
 * worked out.
 */
#include "render/software/backend/cpus.hpp"

#include <algorithm>
#include <cstdlib>
#include <mutex>

#include "base/log.hpp"
#include "base/switches.hpp"
#include "memory/cpu_budget.hpp"
#include "platform/cpu.hpp"

namespace pennon_render_software::cpus {

void log_once() {
    static std::once_flag logged;
    std::call_once(logged, [] {
        PENNON_INFO("pennon_render_software::cpus", "Process CPUs: {} (from {})",
                    pennon_platform::available_cpu_count(), "available_parallelism");
    });
}

}  // namespace pennon_render_software::cpus

namespace pennon_render_software::engine {

namespace {
constexpr const char* kCpusLog = "pennon_render_software::engine";
}

std::optional<std::uint64_t> parse_count(std::string_view s) {
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty()) return std::nullopt;
    std::uint64_t v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return std::nullopt;
        const auto d = static_cast<std::uint64_t>(c - '0');
        // Tests before multiplying, as unsigned overflow would wrap silently: 1844674407370955161
        // still takes a final 5, giving UINT64_MAX, but a 6 is refused.
        if (v > (UINT64_MAX - d) / 10) return std::nullopt;
        v = v * 10 + d;
    }
    return v;
}

ThreadChoice choose_raster_threads(const char* env, unsigned cpus) {
    ThreadChoice c;
    if (env != nullptr) {
        // Text that doesn't parse, such as "4x" or "-1", falls through to the CPU rules as if
        // unset.
        if (auto v = parse_count(env)) {
            c.from_env = true;
            c.asked = *v;
            c.count = static_cast<std::size_t>(std::clamp<std::uint64_t>(*v, 1, MAX_RASTER_THREADS));
            return c;
        }
    }
    // A CPU count of 0 lands here too, so the result is at least one thread.
    if (cpus <= 1) {
        c.count = 1;
        c.reason = "one CPU";
    } else if (cpus == 2) {
        c.count = 2;
        c.budget = true;
        c.reason = "two CPUs: both rasterize, the second making room for scripts";
    } else {
        // 4 CPUs give 3 threads; 9 or more give 8.
        c.count = std::min<std::size_t>(cpus - 1, 8);
        c.reason = "the CPUs but one, at most 8";
    }
    return c;
}

void settle(const ThreadChoice& choice, unsigned cpus) {
    if (choice.from_env) {
        if (choice.asked > MAX_RASTER_THREADS)
            PENNON_INFO(kCpusLog, "PENNON_RASTER_THREADS asks for {} raster threads: {} at most", choice.asked,
                        MAX_RASTER_THREADS);
        return;
    }
    // Logs the budget itself when this call puts it in force.
    if (choice.budget) pennon_memory::cpu_budget::init_for_machine(2);
    PENNON_INFO(kCpusLog, "Raster threads: {} of {} CPUs ({})", choice.count, cpus, choice.reason);
}

std::size_t raster_threads() {
    static const std::size_t count = [] {
        const char* env = pennon::read_switch("PENNON_RASTER_THREADS");
        // Stays 1 when the environment decides, since neither the rules nor settle read it then.
        // The test below must accept the same values as choose_raster_threads, or this placeholder
        // would be taken for the real count.
        unsigned cpus = 1;
        if (env == nullptr || !parse_count(env)) {
            cpus::log_once();
            cpus = pennon_platform::available_cpu_count();
        }
        const ThreadChoice choice = choose_raster_threads(env, cpus);
        settle(choice, cpus);
        return choice.count;
    }();
    return count;
}

bool beside_allowed(std::size_t threads) {
    const char* reason = nullptr;
    if (threads <= 1) {
        reason = "one raster thread";
    } else if (pennon_memory::cpu_budget::BUDGET.active.load()) {
        reason = "the CPU budget is on: two CPUs";
    }
    static std::once_flag logged;
    // Only the first call's verdict is logged, while the return value is worked out afresh on each
    // call.
    std::call_once(logged, [&] {
        if (reason == nullptr) {
            PENNON_INFO(kCpusLog, "Small caches drawn beside big ones and the banded filter bounds scan: on");
        } else {
            PENNON_INFO(kCpusLog, "Small caches drawn beside big ones and the banded filter bounds scan: off ({})",
                        reason);
        }
    });
    return reason == nullptr;
}

}  // namespace pennon_render_software::engine
