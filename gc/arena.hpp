#pragma once
// Arena<Root>: owns every object, reached only through mutate(). Collection
// runs between mutate calls, never inside one, so handles held in C++ locals
// need no stack scanning; handles kept outside the arena between calls go
// through a DynamicRootSet.
#include "gc/core.hpp"
#include "gc/gc.hpp"

#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

namespace pennon_gc {

template <class Root>
class Arena {
    static_assert(Traceable<Root>, "the root needs `void trace(Tracer&) const`");

public:
    // Builds the root from a function of the Mutation (so it can allocate).
    template <class Make>
    requires std::is_invocable_r_v<Root, Make&, Mutation&>
    explicit Arena(Make&& make) {
        core_.set_root(this, &Arena::trace_root);
        Entry entry(core_, "mutate");
        Mutation mc(core_);
        root_.emplace(Builder<Make>{make, mc});
    }
    Arena() requires std::is_default_constructible_v<Root> {
        core_.set_root(this, &Arena::trace_root);
        root_.emplace();
    }
    Arena(const Arena&) = delete;
    Arena& operator=(const Arena&) = delete;
    // The root goes first, then every object (destructors of arena objects must
    // not follow their handles: the targets may already be gone).
    ~Arena() { root_.reset(); }

    // The only way in: fn(Mutation&, Root&). Applies the root's write barrier.
    template <class F>
    decltype(auto) mutate(F&& fn) {
        Entry entry(core_, "mutate");
        core_.root_barrier();
        Mutation mc(core_);
        return std::invoke(std::forward<F>(fn), mc, *root_);
    }
    // Same, with the root read-only (no root barrier).
    template <class F>
    decltype(auto) mutate_const(F&& fn) {
        Entry entry(core_, "mutate");
        Mutation mc(core_);
        return std::invoke(std::forward<F>(fn), mc, std::as_const(*root_));
    }

    // --- readings ---
    CollectionPhase phase() const noexcept { return core_.phase(); }
    double allocation_debt() const noexcept { return core_.allocation_debt(); }
    std::size_t live_objects() const noexcept { return core_.live_objects(); }
    std::size_t live_bytes() const noexcept { return core_.live_bytes(); }
    // Outside memory (text, pixels, storage) that live objects report owning.
    std::size_t external_bytes() const noexcept { return core_.external_bytes(); }
    std::uint64_t cycles_finished() const noexcept { return core_.cycles_finished(); }
    double work_done() const noexcept { return core_.work_done(); }
    double artificial_debt() const noexcept { return core_.artificial_debt(); }
    void add_artificial_debt(double amount) noexcept { core_.add_artificial_debt(amount); }
    void sub_artificial_debt(double amount) noexcept { core_.sub_artificial_debt(amount); }
    void set_pacing(const Pacing& pacing) noexcept { core_.set_pacing(pacing); }

    // --- collection (never from inside mutate) ---

    // Work until the debt is paid or the stopping point is reached.
    void collect_debt(StopAt stop = StopAt::Never) {
        guarded([&] { core_.collect_debt(stop); });
    }
    // About `budget` debt units of work whatever the debt (starting a cycle
    // when sleeping), or less when the stopping point comes first.
    ArenaCore::Outcome collect_step(double budget, StopAt stop = StopAt::Never) {
        ArenaCore::Outcome out;
        guarded([&] { out = core_.work(budget, stop); });
        return out;
    }
    // Marking to the end of the current cycle (starting one when sleeping; a
    // sweep in progress is finished first). Leaves the arena Marked.
    void mark_all() {
        guarded([&] { core_.work(kUnbounded, StopAt::Marked); });
    }
    // The finalisation window, in Marked only: fn(Finalization&, Root&). True
    // when marking is still finished afterwards; false when fn marked something
    // or changed the root (finish marking, then finalise again).
    template <class F>
    bool finalize(F&& fn) {
        bool still = false;
        guarded([&] { still = core_.finalize([&](Finalization& fc) { std::invoke(fn, fc, *root_); }); });
        return still;
    }
    // A finalisation hook run by every collection call when marking finishes
    // (collect_debt, collect_step, collect_all, finish_cycle).
    template <class F>
    void set_finalizer(F fn) {
        core_.set_finalizer([this, fn = std::move(fn)](Finalization& fc) mutable { fn(fc, *root_); });
    }
    // In Marked only.
    void begin_sweep() {
        guarded([&] { core_.begin_sweep(); });
    }
    // Completes the running cycle, if any.
    void finish_cycle() {
        guarded([&] { core_.finish_cycle(); });
    }
    // A full collection: finishes the running cycle, then runs a whole fresh
    // one, so everything unreachable at the call is freed.
    void collect_all() {
        guarded([&] { core_.collect_all(); });
    }

    ArenaCore& core() noexcept { return core_; }

private:
    static constexpr double kUnbounded = 1e300;

    struct Entry {
        Entry(ArenaCore& c, const char* what) : core(c), outer(detail::entered) {
            core.enter(what);
            detail::entered = &core;
        }
        ~Entry() {
            detail::entered = outer;
            core.leave();
        }
        ArenaCore& core;
        ArenaCore* outer;
    };
    template <class Make>
    struct Builder {
        Make& make;
        Mutation& mc;
        operator Root() const { return make(mc); }
    };
    template <class F>
    void guarded(F&& f) {
        Entry entry(core_, "collect");
        f();
    }
    static void trace_root(void* self, Tracer& tracer) { tracer.visit(*static_cast<Arena*>(self)->root_); }

    ArenaCore core_;
    std::optional<Root> root_;
};

}  // namespace pennon_gc
