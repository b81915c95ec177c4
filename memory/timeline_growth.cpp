/*
 * Keeps the last footprint and ceiling in two atomics, so that one question in kReadEvery pays for
 * a reading and the others just compare. last_reading() hands out the same two figures.
 */
#include "memory/timeline_growth.hpp"

#include <algorithm>
#include <atomic>

#include "memory/fixed_ceiling.hpp"
#include "memory/memory_ceiling.hpp"
#include "memory/saturating.hpp"
#include "platform/memory_footprint.hpp"

namespace pennon_memory::timeline_growth {

namespace {

std::atomic<std::uint32_t> g_questions{0};
std::atomic<std::uint64_t> g_in_use{0};
std::atomic<std::uint64_t> g_ceiling{0};

}  // namespace

bool admits() {
    // fetch_add gives the count before adding, so questions 0, 64, 128 and so on read. The 32-bit
    // count wraps to 0, itself a multiple of 64, which keeps the spacing.
    if (g_questions.fetch_add(1, std::memory_order_relaxed) % kReadEvery == 0) {
        const std::uint64_t ceiling = memory_ceiling::ceiling_or_default();
        // The next drawing takes its working memory on top of what is made now.
        const std::uint64_t in_use =
            saturating::add(std::max(memory_ceiling::used(), pennon_platform::process_footprint().value_or(0)),
                            memory_ceiling::drawing_work());
        g_ceiling.store(ceiling, std::memory_order_relaxed);
        g_in_use.store(in_use, std::memory_order_relaxed);
    }
    const std::uint64_t ceiling = g_ceiling.load(std::memory_order_relaxed);
    // A ceiling of 0, also the value before a first reading is stored, admits whatever the use;
    // use equal to the ceiling still passes.
    return ceiling == 0 || g_in_use.load(std::memory_order_relaxed) <= ceiling;
}

Reading last_reading() { return {g_in_use.load(std::memory_order_relaxed), g_ceiling.load(std::memory_order_relaxed)}; }

}  // namespace pennon_memory::timeline_growth

namespace pennon_memory::timeline_growth::testing {
// Only the count goes back; the old figures stand until the next admits() replaces them.
void reset() { g_questions.store(0, std::memory_order_relaxed); }
}  // namespace pennon_memory::timeline_growth::testing
