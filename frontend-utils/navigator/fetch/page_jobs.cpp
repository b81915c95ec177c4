/*
 * Pushers and takers claim a position by advancing tail_ or head_ with a compare-exchange, then
 * own its slot until they store its next turn. That release store, read with acquire by the other
 * side, hands over the pages. The counters themselves stay relaxed.
 */
#include "frontend-utils/navigator/fetch/page_jobs.hpp"

namespace pennon_navigator::fetch {

static_assert((PageJobs::capacity & (PageJobs::capacity - 1)) == 0, "positions wrap on the ring's size");

namespace {
constexpr std::size_t mask = PageJobs::capacity - 1;
}

PageJobs::PageJobs() {
    for (std::size_t i = 0; i < capacity; ++i) slots_[i].turn.store(i, std::memory_order_relaxed);
}

bool PageJobs::push(Pages pages) {
    std::size_t at = tail_.load(std::memory_order_relaxed);
    for (;;) {
        Slot& slot = slots_[at & mask];
        const std::size_t turn = slot.turn.load(std::memory_order_acquire);
        const auto ahead = static_cast<std::ptrdiff_t>(turn - at);
        if (ahead == 0) {
            if (tail_.compare_exchange_weak(at, at + 1, std::memory_order_relaxed)) {
                slot.pages = pages;
                slot.turn.store(at + 1, std::memory_order_release);
                return true;
            }
        } else if (ahead < 0) {
            // With 1024 jobs untaken, position 1024 meets slot 0 still at turn 1, so ahead is
            // -1023.
            return false;
        } else {
            at = tail_.load(std::memory_order_relaxed);
        }
    }
}

std::optional<Pages> PageJobs::pop() {
    std::size_t at = head_.load(std::memory_order_relaxed);
    for (;;) {
        Slot& slot = slots_[at & mask];
        const std::size_t turn = slot.turn.load(std::memory_order_acquire);
        const auto ahead = static_cast<std::ptrdiff_t>(turn - (at + 1));
        if (ahead == 0) {
            if (head_.compare_exchange_weak(at, at + 1, std::memory_order_relaxed)) {
                const Pages pages = slot.pages;
                // One lap on: emptying position 5 leaves turn 1029, the value a push at 1029 looks
                // for.
                slot.turn.store(at + capacity, std::memory_order_release);
                return pages;
            }
        } else if (ahead < 0) {
            // Empty, or the pusher that claimed this position has not stored its turn yet, even if
            // later slots are filled.
            return std::nullopt;
        } else {
            at = head_.load(std::memory_order_relaxed);
        }
    }
}

}  // namespace pennon_navigator::fetch
