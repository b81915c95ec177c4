/*
 * Stores two process-wide callbacks, each behind its own shared mutex. Installing takes the lock
 * exclusively and calling takes it shared, so several threads may run a hook at once, while a
 * replacement waits for them to finish.
 */
#include "memory/host_hooks.hpp"

#include "memory/saturating.hpp"

#include <mutex>
#include <shared_mutex>

namespace pennon_memory::alloc_admission {

namespace {
std::shared_mutex& shed_lock() {
    // Allocated once and never freed, so a call during process exit still finds it.
    static auto* lock = new std::shared_mutex;
    return *lock;
}
ShedHook& shed_slot() {
    static auto* slot = new ShedHook;
    return *slot;
}
}  // namespace

void set_shed_hook(ShedHook hook) {
    std::unique_lock lock(shed_lock());
    shed_slot() = std::move(hook);
}

std::uint64_t call_shed_hook() {
    // Held while the hook runs, so a hook that calls set_shed_hook would block on itself.
    std::shared_lock lock(shed_lock());
    const ShedHook& hook = shed_slot();
    return hook ? hook() : 0;
}

}  // namespace pennon_memory::alloc_admission

namespace pennon_memory::refusal {

namespace {
std::shared_mutex& ledger_lock() {
    static auto* lock = new std::shared_mutex;
    return *lock;
}
LedgerHook& ledger_slot() {
    static auto* slot = new LedgerHook;
    return *slot;
}
}  // namespace

std::uint64_t LedgerFigures::total() const noexcept {
    using saturating::add;
    return add(add(kept_paths, gradient_ramps), add(shape_strips, tinted_copies));
}

void set_ledger(LedgerHook hook) {
    std::unique_lock lock(ledger_lock());
    ledger_slot() = std::move(hook);
}

LedgerFigures read_ledger() {
    LedgerFigures figures;
    std::shared_lock lock(ledger_lock());
    const LedgerHook& hook = ledger_slot();
    if (hook) hook(figures);
    return figures;
}

}  // namespace pennon_memory::refusal
