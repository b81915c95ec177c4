#pragma once
// The pacer's view of an Arena<Root>: `settle(Finalization&, Root&)` settles the
// root's weak structures in the finalisation window. Included only where the
// player's arena is entered.
#include "base/panic.hpp"
#include "core/frame/gc_pacer.hpp"
#include "gc/arena.hpp"

namespace pennon_core {

// The pacer's debt unit: 64 of the arena's (about 64 bytes traced or swept),
// so that its smallest chunks (64 and 1024 units) are worth more than their
// own bookkeeping.
inline constexpr double kArenaUnitsPerDebt = 64;

template <class Root, class Settle>
class ArenaPacing final : public PacedArena {
public:
    ArenaPacing(pennon_gc::Arena<Root>& arena, Settle settle) : arena_(arena), settle_(std::move(settle)) {}

    pennon_gc::CollectionPhase phase() const override { return arena_.phase(); }
    double debt() const override { return arena_.allocation_debt() / kArenaUnitsPerDebt; }
    std::size_t live_objects() const override { return arena_.live_objects(); }
    std::uint64_t cycles_finished() const override { return arena_.cycles_finished(); }
    void add_artificial_debt(double amount) override { arena_.add_artificial_debt(amount * kArenaUnitsPerDebt); }
    void sub_artificial_debt(double amount) override { arena_.sub_artificial_debt(amount * kArenaUnitsPerDebt); }
    void pay_debt(pennon_gc::StopAt stop) override { arena_.collect_debt(stop); }
    bool settle() override {
        return arena_.finalize([this](pennon_gc::Finalization& fc, Root& root) { settle_(fc, root); });
    }
    void begin_sweep() override { arena_.begin_sweep(); }
    // Finishes a sweep in progress, marks to the end, settles until nothing
    // more is marked, then sweeps to the end.
    void collect_all() override {
        using pennon_gc::CollectionPhase;
        arena_.mark_all();
        if (arena_.phase() != CollectionPhase::Marked) pennon::panic("Marking can't be sweeping");
        while (!settle()) arena_.mark_all();
        arena_.mark_all();
        if (arena_.phase() != CollectionPhase::Marked) pennon::panic("Marking stays finished after settling");
        arena_.begin_sweep();
        if (arena_.phase() != CollectionPhase::Sweeping) pennon::panic("Sweeping begins once marking has finished");
        arena_.finish_cycle();
    }

private:
    pennon_gc::Arena<Root>& arena_;
    Settle settle_;
};

}  // namespace pennon_core
