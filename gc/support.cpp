/*
 * Raises the panics for broken handle and borrow rules, and keeps dynamic root sets, whose weak
 * slots are traced while their owners last.
 */
#include "base/panic.hpp"
#include "gc/dynamic_roots.hpp"
#include "gc/lock.hpp"

#include <atomic>

namespace pennon_gc {

void borrow_conflict(bool for_change) {
    // A changing borrow fails on any open borrow, a shared one only on a changing borrow.
    pennon::panic(for_change ? "RefLock already borrowed" : "RefLock already mutably borrowed");
}

void base_not_first() { pennon::panic("A base held at an offset inside an arena object cannot be a handle"); }

void foreign_dynamic_root() { pennon::panic("DynamicRoot fetched from a set that did not make it"); }

std::uint64_t DynamicRootSet::next_id() noexcept {
    // Relaxed order is enough, since only the uniqueness of the ids matters.
    static std::atomic<std::uint64_t> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}

std::size_t DynamicRootSet::size() const noexcept {
    std::size_t n = 0;
    // Expired slots stay in the list until the next trace, so slots_.size() could be too high.
    for (const auto& w : slots_) n += w.expired() ? 0 : 1;
    return n;
}

void DynamicRootSet::trace(Tracer& tracer) const {
    // Handles dropped since the last trace are forgotten here.
    std::size_t keep = 0;
    for (std::size_t i = 0; i < slots_.size(); ++i) {
        if (auto slot = slots_[i].lock()) {
            tracer.visit(GcErased(slot->header));
            // Closes gaps in order: with live, dropped, live, the third slot moves to index 1 and
            // two remain.
            if (keep != i) slots_[keep] = std::move(slots_[i]);
            ++keep;
        }
    }
    slots_.resize(keep);
}

}  // namespace pennon_gc
