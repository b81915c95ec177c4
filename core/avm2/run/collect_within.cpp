// Collection inside a script run, at the safe points of its collectable
// loops: what the run holds is traced beside the root, and what existed when
// the run began is kept (the native frames that began it hold handles no
// trace sees, but none made since).
#include <algorithm>
#include <chrono>

#include "base/log.hpp"
#include "core/avm2/run/activation.hpp"
#include "memory/script_growth.hpp"

namespace pennon_core::avm2 {

namespace {

void trace_run(void* self, pennon_gc::Tracer& t) {
    const Avm2& m = *static_cast<const Avm2*>(self);
    m.stack.trace(t);
    m.calls.trace(t);
    t.visit(m.scopes);
    for (const RunningLoop* l = m.running; l; l = l->outer) trace_activation(*l->entry, t);
    trace_loop_calls(m, t);
    for (const auto& [alias, cls] : m.class_aliases) {
        alias.trace(t);
        t.visit(cls);
    }
    for (const auto& list : m.events.broadcast) {
        list.type.trace(t);
        for (const auto& entry : list.objects) t.visit(entry.second);
    }
}

}  // namespace

void trace_activation(const Activation& a, pennon_gc::Tracer& t) {
    a.outer.trace(t);
    t.visit(a.method);
    t.visit(a.bound_super);
}

Result<void> Avm2::loop_check_slow() {
    if (run_may_collect && in_collectable_loop()) collect_within();
    return time_check_slow();
}

void Avm2::collect_within() {
    pennon_gc::ArenaCore& core = cx.mc().core();
    const double held = static_cast<double>(core.live_bytes() + core.external_bytes());
    // Element arrays and tables grow outside the arena.
    const double made = core.allocated_since() + static_cast<double>(grown_outside_arena - outside_paced_from);
    const auto outside = static_cast<double>(core.external_bytes());
    if (!collect_every && !pennon_memory::collection_due(made, held, outside, kCollectWithinFrom)) return;
    const auto t0 = std::chrono::steady_clock::now();
    core.collect_at_safe_point(this, trace_run, run_keep_from);
    ++collections_within;
    PENNON_DEBUG("avm2_collect",
                 "collection {} inside a run: {:.1f} MB allocated, {:.1f} MB held, {:.1f} MB kept, {:.2f} ms",
                 collections_within, made / 1e6, held / 1e6,
                 static_cast<double>(core.live_bytes() + core.external_bytes()) / 1e6,
                 std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    // Cached call targets may name what was freed; the slots above the
    // frames may hold it.
    renew_sites();
    stack.forget_above_top();
    // The memory check steps from what is left; what grew outside the
    // arena so far is the footprint's to see.
    outside_forgotten = grown_outside_arena;
    outside_paced_from = grown_outside_arena;
    memory_mark = std::min(memory_mark, counted_bytes(core));
}

}  // namespace pennon_core::avm2
