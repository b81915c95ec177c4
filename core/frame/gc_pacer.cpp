#include "core/frame/gc_pacer.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>

#include "base/log.hpp"
#include "base/panic.hpp"
#include "memory/memory_ceiling.hpp"
#include "memory/memory_owners.hpp"
#include "memory/memory_return.hpp"
#include "memory/refusal_window.hpp"
#include "memory/reserve_alloc.hpp"

namespace pennon_core {
namespace {

using namespace std::chrono_literals;
using pennon_gc::CollectionPhase;
using pennon_gc::StopAt;
constexpr const char* kGcPacerTarget = "pennon_core::gc";
// 5 s at 60 fps: cycles paid from debt alone take up to about 200 frames.
constexpr std::uint32_t kCycleFramesBeforeSlices = 300;

double to_ms(pennon_platform::Duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

pennon_platform::Duration since(pennon_platform::Instant a, pennon_platform::Instant b) {
    return b > a ? b - a : pennon_platform::Duration{0};
}

}  // namespace

ProcessReadings ProcessReadings::current() noexcept {
    namespace mem = pennon_memory;
    ProcessReadings r;
    r.alloc_failures = mem::alloc_reserve::PROCESS.failures.load(std::memory_order_relaxed);
    r.past_refusing = mem::refusal::past_refusing();
    r.limit = mem::memory_ceiling::limit();
    r.used = mem::memory_ceiling::used();
    r.unseen = mem::memory_ceiling::unseen();
    r.gpu_in_used = mem::memory_ceiling::gpu_in_used();
    return r;
}

float median(std::vector<float> values) {
    if (values.empty()) return 0.0f;
    std::sort(values.begin(), values.end(), [](float a, float b) {
        // IEEE total order: NaNs sort by sign at the ends.
        auto key = [](float f) {
            std::int32_t i;
            std::memcpy(&i, &f, sizeof i);
            return i ^ static_cast<std::int32_t>(static_cast<std::uint32_t>(i >> 31) >> 1);
        };
        return key(a) < key(b);
    });
    return values[values.size() / 2];
}

void GcPacer::note_pass(std::string_view label, CollectionPhase before, CollectionPhase after, Duration took,
                        double debt, std::size_t objects) {
    if (took < 4ms) return;
    const Instant now = pennon_platform::now();
    if (long_pass_said_at && since(*long_pass_said_at, now) < 10s) {
        ++long_passes_unsaid;
        return;
    }
    long_pass_said_at = now;
    const std::uint32_t unsaid = long_passes_unsaid;
    long_passes_unsaid = 0;
    PENNON_INFO(kGcPacerTarget,
                "Long collector pass: {} ms ({}), phase {} -> {}, debt {}, {} objects; {} other long passes not logged "
                "since the last line",
                static_cast<float>(to_ms(took)), label, pennon_gc::phase_name(before), pennon_gc::phase_name(after),
                debt, objects, unsaid);
}

void GcPacer::note_arena_pass(PacedArena& arena, std::string_view label, CollectionPhase before,
                              std::uint64_t cycles_before, Duration took) {
    const CollectionPhase after = arena.phase();
    // Cycles that ended in the pass (a new one may have started at once).
    for (auto n = cycles_before; n < arena.cycles_finished(); ++n) scene.cycle_ended(pennon_platform::now());
    note_pass(label, before, after, took, arena.debt(), arena.live_objects());
}

void GcPacer::full_collection(PacedArena& arena, std::string_view label) {
    const CollectionPhase before = arena.phase();
    const Instant t0 = pennon_platform::now();
    arena.collect_all();
    const Instant t1 = pennon_platform::now();
    // A cycle the pacer had not seen start ends here as a whole.
    if (!cycle_running) scene.cycle_ended(t1);
    note_pass(label, before, arena.phase(), since(t0, t1), arena.debt(), arena.live_objects());
}

void GcPacer::collect_at_wall(PacedArena& arena, PacerServices& services, const ProcessReadings& r) {
    wall_now = false;
    const std::uint32_t fails = r.alloc_failures;
    const bool unchanged = fails == wall_fails_seen;
    if (!unchanged) {
        wall_interval = 10s;
    } else if (!(r.past_refusing && fails != 0)) {
        return;
    }
    const Instant now = pennon_platform::now();
    if (wall_at && since(*wall_at, now) < std::max<Duration>(wall_interval, 10s)) return;

    wall_now = true;
    wall_at = now;
    wall_fails_seen = fails;
    const std::size_t before = arena.live_objects();
    const CollectionPhase phase_before = arena.phase();
    const Instant t0 = pennon_platform::now();
    arena.collect_all();
    const Instant t1 = pennon_platform::now();
    if (!cycle_running) scene.cycle_ended(t1);
    note_pass("full collection, memory wall KX-230", phase_before, arena.phase(), since(t0, t1), arena.debt(),
              arena.live_objects());
    const std::uint64_t after = services.count_owners();
    pennon_memory::memory_return::give_back(unchanged ? "memory wall: past the line with caches refused"
                                                      : "memory wall: an allocation failed");

    if (!wall_said_at || since(*wall_said_at, t1) > 59s) {
        wall_said_at = t1;
        const std::uint32_t unsaid = wall_unsaid;
        wall_unsaid = 0;
        PENNON_WARN(
            kGcPacerTarget,
            "Memory: at the wall ({}): a full collection in {} ms, {} collector objects before, {} after; {} "
            "(parsed shapes and decoded images kept); {}{} (at most once every {} s, said at most once a "
            "minute; KX-230)",
            unchanged ? "the game needs more than the limit leaves with every cache refused" : "an allocation failed",
            to_ms(since(t0, t1)), before, after, "what it freed is given back on the give-back's thread",
            pennon_memory::memory_owners::summary(),
            unsaid ? fmt::format("; {} more since the last line", unsaid) : std::string(), 10);
    } else if (wall_unsaid != UINT32_MAX) {
        ++wall_unsaid;
    }
    const std::uint64_t freed = before > after ? before - after : 0;
    if (unchanged && freed < before / 20)
        wall_interval = std::min<Duration>(2 * std::max<Duration>(wall_interval, 10s), 60s);
}

void GcPacer::debt_step(PacedArena& arena, bool stop_once_sweeping) {
    for (;;) {
        if (arena.phase() == CollectionPhase::Sweeping) {
            arena.pay_debt(StopAt::Swept);
            if (arena.phase() == CollectionPhase::Sweeping) return;
            // The cycle ended. The arena counts its debt afresh from here; what
            // is left is this step's unspent budget, not allocation to pay for,
            // and would start the next cycle with nothing allocated.
            arena.sub_artificial_debt(arena.debt());
            return;
        }
        arena.pay_debt(StopAt::Marked);
        if (arena.phase() != CollectionPhase::Marked) return;
        // Values of live keys may make other keys live: marking resumes.
        if (!arena.settle()) continue;
        arena.pay_debt(StopAt::Marked);
        if (arena.phase() != CollectionPhase::Marked) pennon::panic("Marking stays finished after settling");
        arena.begin_sweep();
        if (arena.phase() != CollectionPhase::Sweeping) pennon::panic("Sweeping begins once marking has finished");
        if (stop_once_sweeping) return;
    }
}

void GcPacer::chunk(PacedArena& arena, std::string_view label, const std::function<bool()>& tight) {
    const CollectionPhase before = arena.phase();
    const double debt = arena.debt();
    const double keep =
        (before == CollectionPhase::Sleeping || before == CollectionPhase::Marking || tight()) ? 1024.0 : 64.0;
    const double lowered = std::max(debt - keep, 0.0);
    arena.sub_artificial_debt(lowered);
    const std::uint64_t cycles = arena.cycles_finished();
    const Instant t0 = pennon_platform::now();
    debt_step(arena, true);
    const Duration took = since(t0, pennon_platform::now());
    // A cycle that ended in the chunk started the arena's debt afresh: what
    // was held back belonged to the allocation that cycle has paid for.
    if (arena.cycles_finished() == cycles) arena.add_artificial_debt(lowered);
    note_arena_pass(arena, label, before, cycles, took);
}

void GcPacer::step(PacedArena& arena, PacerServices& services, const ProcessReadings& r) {
    services.bookkeeping();
    const bool full_request = services.take_full_collection_request();

    collect_at_wall(arena, services, r);

    // Tightness is asked at most once a step, when first needed.
    std::optional<bool> tight_memo;
    std::uint8_t decision = kHoldFollowRam;
    const std::function<bool()> tight = [&] {
        if (!tight_memo) {
            tight_memo = decision == kHoldOff ? true : decision == kHoldOn ? false : services.memory_is_tight();
        }
        return *tight_memo;
    };

    if (full_request) {
        if (!wall_now) full_collection(arena, "full collection, low memory KX-30");
        scene.step_end(pennon_platform::now(), services.loads_in_flight(), cycle_running, tight);
        services.release_sounds();
        return;
    }

    // Readings.
    const std::size_t orphans = services.orphan_count();
    const std::uint32_t loads = services.loads_in_flight();
    if (r.limit > 0) {
        std::uint64_t used = r.used;
        if (!r.gpu_in_used) used = used + r.unseen < used ? UINT64_MAX : used + r.unseen;
        room = CeilingRoom{r.limit > used ? r.limit - used : 0, r.limit};
    } else {
        room.reset();
    }
    // The ceiling keeps no rising-trend reading here: the renderer's answer alone.
    short_of_memory = services.memory_is_short();

    // Cycle edges.
    const Instant now = pennon_platform::now();
    const bool was_sleeping = arena.phase() == CollectionPhase::Sleeping;
    if (!was_sleeping) {
        cycle_running = true;
        if (frame_ran && cycle_frames < UINT32_MAX) ++cycle_frames;
    } else if (cycle_running) {
        early_cycle = false;
        cycle_finished = true;
        scene.cycle_ended(now);
        cycle_running = false;
        cycle_frames = 0;
    }

    // Past the ceiling, a cycle that re-greying keeps open holds every object
    // made since it began: garbage would grow by a frame's allocation each
    // frame until the slices of a long cycle begin. It is finished at once.
    if (cycle_running && room && room->room == 0 && cycle_frames >= kCycleFramesPastCeiling) {
        full_collection(arena, "full collection, a cycle open past the ceiling");
        cycle_running = false;
        cycle_frames = 0;
        cycle_finished = true;
    }

    // Frame boundary and the orphan base.
    bool few_orphans;
    if (frame_ran && cycle_finished) {
        orphan_base = orphans;
        cycle_finished = false;
        few_orphans = true;
    } else {
        few_orphans = orphans < (orphan_base ? *orphan_base + 64 : 64);
    }

    if (frame_ran) scene.look(now, orphans, was_sleeping);
    decision = scene.hold(room, short_of_memory);
    scene.maybe_start_boost(now, loads, decision, room, tight);
    const bool boosting = scene.boosting(now);

    // Early cycle after a burst of orphans, or twice in a boost.
    if (was_sleeping && !cycle_finished) {
        bool start = !few_orphans;
        if (!start && boosting && scene.boost_starts_left > 0) {
            --scene.boost_starts_left;
            start = true;
        }
        if (start) {
            const double raise = std::max(static_cast<double>(arena.live_objects()) / 64.0, 1024.0);
            for (int i = 0; i < 80 && arena.debt() <= 0; ++i) arena.add_artificial_debt(raise);
            early_cycle = true;
            ++early_cycles;
            orphan_base = orphans;
        }
    }

    // The window, the budget and the debt.
    const Instant start = pennon_platform::now();
    bool fresh = frame_ran || !window_start;
    if (!fresh && start >= *window_start + window_spent + 17ms) fresh = true;
    if (fresh) {
        window_start = start;
        window_spent = Duration{0};
    }
    const Duration budget = boosting ? 6ms : 2ms;
    const Instant deadline = start + std::max<Duration>(budget - window_spent, Duration{0});
    const double debt0 = arena.debt();
    if (debt0 > 1024 && tight()) {
        const CollectionPhase before = arena.phase();
        const std::uint64_t cycles = arena.cycles_finished();
        const Instant t0 = pennon_platform::now();
        debt_step(arena, false);
        note_arena_pass(arena, "plain collect, memory tight", before, cycles, since(t0, pennon_platform::now()));
    } else {
        // A fresh window pays at least an eighth of the debt, more within the budget.
        const double target = fresh ? 0.875 * debt0 : debt0;
        while (arena.debt() > 0) {
            const double d = arena.debt();
            if (d <= target && pennon_platform::now() >= deadline) break;
            chunk(arena, "debt chunk", tight);
            if (arena.debt() >= d) break;
        }
        // Debt pays only for what is allocated: frames that re-grey or newly
        // reach more than that keep a cycle open for good. A cycle open for
        // long gets the frame's budget until it ends.
        const bool overdue = cycle_frames > kCycleFramesBeforeSlices;
        if (frame_ran && (early_cycle || overdue || (boosting && arena.phase() != CollectionPhase::Sleeping))) {
            while (pennon_platform::now() < deadline && arena.phase() != CollectionPhase::Sleeping) {
                if (arena.debt() <= 0) {
                    const CollectionPhase p = arena.phase();
                    arena.add_artificial_debt(p == CollectionPhase::Marking ? 1024.0 : tight() ? 1024.0 : 64.0);
                }
                chunk(arena,
                      early_cycle ? "slice, early cycle"
                      : overdue   ? "slice, long cycle"
                                  : "slice, scene boost KX-118",
                      tight);
            }
        }
    }
    const Duration spent = since(start, pennon_platform::now());
    window_spent += spent;
    total_time += spent;
    longest_pass = std::max(longest_pass, spent);
    frame_ran = false;
    if (arena.phase() == CollectionPhase::Sleeping) {
        cycle_running = false;
        cycle_frames = 0;
        if (early_cycle) cycle_finished = true;
        early_cycle = false;
    } else {
        cycle_running = true;
    }

    scene.step_end(pennon_platform::now(), loads, cycle_running, tight);
    services.release_sounds();
}

}  // namespace pennon_core
