#pragma once
// A real arena for the pacing tests: a root with a live set and an orphan list,
// and a view of it whose collection work moves a manual clock by a fixed cost
// per debt unit, so that time budgets are checked without timing anything.
#include <array>
#include <chrono>
#include <vector>

#include "core/frame/gc_paced_arena.hpp"
#include "core/frame/orphans.hpp"
#include "gc/arena.hpp"
#include "platform/clock.hpp"

namespace pennon_core::testing {

struct Blob {
    std::array<char, 240> pad{};
    pennon_gc::Gc<Blob> next;
    void trace(pennon_gc::Tracer& t) const { t.visit(next); }
};

struct Root {
    pennon_gc::Gc<Blob> live;  // a chain, so that marking it is incremental
    OrphanManager orphans;
    void trace(pennon_gc::Tracer& t) const {
        t.visit(live);
        t.visit(orphans);
    }
};

inline auto settle_root = [](pennon_gc::Finalization& fc, Root& root) { root.orphans.forget_dead(fc); };
using RootPacing = ArenaPacing<Root, decltype(settle_root)>;

class TimedArena final : public PacedArena {
public:
    TimedArena(pennon_gc::Arena<Root>& arena, pennon_platform::ManualClock& clock, double ns_per_unit)
        : inner_(arena, settle_root), arena_(arena), clock_(clock), ns_(ns_per_unit) {}

    pennon_gc::CollectionPhase phase() const override { return inner_.phase(); }
    double debt() const override { return inner_.debt(); }
    std::size_t live_objects() const override { return inner_.live_objects(); }
    std::uint64_t cycles_finished() const override { return inner_.cycles_finished(); }
    void add_artificial_debt(double a) override { inner_.add_artificial_debt(a); }
    void sub_artificial_debt(double a) override { inner_.sub_artificial_debt(a); }
    void pay_debt(pennon_gc::StopAt stop) override {
        timed([&] { inner_.pay_debt(stop); });
    }
    bool settle() override {
        bool r = false;
        timed([&] { r = inner_.settle(); });
        return r;
    }
    void begin_sweep() override { inner_.begin_sweep(); }
    void collect_all() override {
        timed([&] { inner_.collect_all(); });
    }

private:
    template <class F>
    void timed(F&& f) {
        const double before = arena_.work_done();
        f();
        const double units = arena_.work_done() - before;
        clock_.advance(std::chrono::nanoseconds(static_cast<std::int64_t>(units * ns_)));
    }
    RootPacing inner_;
    pennon_gc::Arena<Root>& arena_;
    pennon_platform::ManualClock& clock_;
    double ns_;
};

}  // namespace pennon_core::testing

#include <thread>

#include "memory/memory_return.hpp"

namespace pennon_core::testing {

// The give-backs the pacer asks for run a relief that does nothing; at the end
// the manual clock is moved until every run has ended.
class QuietGiveBacks {
public:
    explicit QuietGiveBacks(pennon_platform::ManualClock& clock) : clock_(clock) {
        pennon_memory::memory_return::testing::reset();
        pennon_memory::memory_return::testing::set_relief(pennon_memory::memory_return::Relief{"no relief", &none});
    }
    ~QuietGiveBacks() {
        for (int i = 0; i < 100000 && pennon_memory::memory_return::testing::busy(); ++i) {
            clock_.advance(std::chrono::seconds(5));
            std::this_thread::yield();
        }
        pennon_memory::memory_return::testing::reset();
    }

private:
    static std::uint64_t none() { return 0; }
    pennon_platform::ManualClock& clock_;
};

// Links `n` blobs into the live chain.
inline void grow_chain(pennon_gc::Arena<Root>& arena, std::size_t n) {
    for (std::size_t done = 0; done < n;) {
        arena.mutate([&](pennon_gc::Mutation& mc, Root& root) {
            for (std::size_t i = 0; i < 100'000 && done < n; ++i, ++done) {
                auto b = mc.alloc<Blob>();
                b.write(mc).next = root.live;
                root.live = b;
            }
        });
    }
}

}  // namespace pennon_core::testing
