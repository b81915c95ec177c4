/*
 * Decides how much cached memory goes when memory is short or a room join starts, and lets it go.
 * `join_starts` only sets flags in the policy; `shed_after_frame` takes them once the frame is
 * drawn and picks a full shed, a lighter one or none. `refuse_kept` works alongside through
 * process-wide scratch counters, where each object records its own share so that the destructor
 * can take it back.
 */
#include "render/software/hybrid/memory/sheds.hpp"

#include <algorithm>

#include "base/log.hpp"
#include "memory/memory_return.hpp"
#include "memory/saturating.hpp"
#include "render/shape_keep.hpp"
#include "render/software/backend/memory_shed.hpp"
#include "render/software/backend/scratch.hpp"
#include "render/software/bitmaps/soft_bitmap.hpp"
#include "render/software/bitmaps/tint.hpp"
#include "render/software/hybrid/memory/counts.hpp"
#include "render/software/strip/strata_front.hpp"
#include "strata/cpu/keep.hpp"

namespace pennon_render_software::hybrid {

namespace {

namespace sat = pennon_memory::saturating;
constexpr std::string_view kShedTarget = "pennon_render_software::hybrid";

// Sums bitmaps, tints and our GPU memory. `shed_undrawn` calls it before and after, and the
// difference is what it reports as freed.
std::uint64_t held_counts(const ShedReach& reach) {
    return sat::add(
        sat::add(BITMAP_BYTES.load(std::memory_order_relaxed), tints::BYTES.load(std::memory_order_relaxed)),
        reach.our_gpu_count ? reach.our_gpu_count() : 0);
}

// Brings a backend's membership of a process-wide count in step.
bool follow_count(bool& member, bool wanted, std::atomic<std::uint32_t>& count) {
    // The flag keeps each backend to one share of the count. True means the membership changed in
    // either direction, not that it is now held.
    if (member == wanted) return false;
    member = wanted;
    if (wanted) {
        count_up(count);
    } else {
        count_down(count);
    }
    return true;
}

}  // namespace

bool short_signals(const MemoryFigures& f, const MemoryPolicy& policy, const ShortFacts& facts) {
    // An unknown GPU size counts as short, and this test also guards the `*policy.gpu.size` read
    // further down.
    if (facts.os_memory != OsMemory::Fine || !policy.gpu.size || f.failed_lately || f.level > 0 || f.physically_short) {
        return true;
    }
    if (facts.side_exists && facts.side_memory_short) return true;
    // GPU memory counts towards the held bytes only where it is RAM.
    const std::uint64_t held =
        sat::add(sat::add(f.bitmap_bytes, f.tint_bytes), policy.memory_is_ram ? policy.gpu.ours : 0);
    const std::uint64_t size = *policy.gpu.size;
    // The share allowed jumps with size: 8 GiB permits about 682 MiB, while 4 GiB permits 128 MiB.
    // Holding exactly the limit isn't short.
    return held > (size > 6 * kGiB ? size / 12 : size / 32);
}

// The counters are shared by the process, so shares left behind would keep the scratch holds on
// for other backends.
Sheds::~Sheds() {
    if (short_scratch_) count_down(scratch::SHORT_HOLDS);
    if (joined_scratch_) count_down(scratch::JOINS);
}

void Sheds::join_starts(MemoryPolicy& policy, const MemoryFigures& f, const ShortFacts& facts, bool router_memory_tight,
                        bool join_open, pennon_platform::Instant now) {
    // Overwrites the flag on each join, so signals from an earlier join don't carry over.
    policy.join_signals = router_memory_tight || short_signals(f, policy, facts);
    refuse_kept(f, facts.os_memory, join_open);
    const InUse seen = memory_in_use_as(f, policy.family, policy.gpu, GpuPart{GpuPart::MeasureNow, 0}, now);
    // Short means less than 256 MiB of room: 1800 MiB in use under a 2000 MiB ceiling leaves 200
    // and sets the flag. Without a process limit the ceiling is an estimate, so it counts only
    // when the memory class is tight or RAM-backed memory is already at a raised level.
    policy.join_short = (f.limit != 0 || policy.memory_class_tight || (policy.memory_is_ram && f.level > 0)) &&
                        seen.ceiling < sat::add(seen.in_use, 256 * kMiB);
}

void Sheds::shed_after_frame(MemoryPolicy& policy, const ShedReach& reach, pennon_platform::Instant now) {
    if (reach.drain_hand_over) handed_over::free_queued();
    // All three flags are taken before any branch, so a request is handled once and a flag that
    // loses to a stronger one doesn't linger into the next frame.
    const bool join_short = std::exchange(policy.join_short, false);
    const bool join_signals = std::exchange(policy.join_signals, false);
    const bool due = std::exchange(policy.shed_due, false);
    if (due) {
        if (reach.note_shed) reach.note_shed(now, true);
        // When both apply, one shed serves both, and its freed bytes are credited to the join.
        if (join_short) {
            const std::uint64_t freed = shed_undrawn("a room join starts", reach);
            if (reach.join_freed) reach.join_freed(freed);
        } else {
            shed_undrawn("the app's memory nears its ceiling or rose fast near it, or the OS asked for less", reach);
            if (reach.join_shed) reach.join_shed();
        }
    } else if (join_short) {
        const std::uint64_t freed = shed_undrawn("a room join starts", reach);
        if (reach.join_freed) reach.join_freed(freed);
    } else if (join_signals) {
        // Signals without real shortness release only kept paths and gradient ramps that the frame
        // didn't draw; bitmaps, scratch and the GPU side aren't touched.
        const auto [paths, path_bytes] = strata::release_undrawn_kept_paths_counted();
        const auto [ramps, ramp_bytes] = strata::release_undrawn_kept_ramps();
        if (paths != 0 || ramps != 0) {
            PENNON_INFO(
                kShedTarget,
                "Memory: a room join starts, let go of {} kept paths ({} MB) and {} kept gradient ramps ({} MB) "
                "the frame didn't draw; made again if drawn",
                paths, sat::mb(path_bytes), ramps, sat::mb(ramp_bytes));
        }
    }
}

std::uint64_t Sheds::shed_undrawn(std::string_view reason, const ShedReach& reach) {
    // Has to be read before anything is let go, or the difference below would miss it.
    const std::uint64_t before = held_counts(reach);
    const auto let = refusal::let_go(true);
    const std::uint64_t scratch_freed = scratch::release();
    pennon_render::shape_cache::release();
    if (reach.release_belt) reach.release_belt();
    std::pair<std::size_t, std::size_t> gone{0, 0};
    // A kept GPU side isn't shed here.
    if (reach.side_exists && !reach.keep_gpu_side && reach.gpu_shed) gone = reach.gpu_shed();
    pennon_memory::memory_return::give_back_shed("KX-152's shed");
    // Saturates to 0 if the counts grew meanwhile. Scratch and kept paths aren't part of this
    // figure; the message lists them separately.
    const std::uint64_t counted = sat::sub(before, held_counts(reach));
    const bool refusing = pennon_memory::refusal::stage() != pennon_memory::refusal::Stage::Off;
    PENNON_INFO(
        kShedTarget,
        "Memory: {}: let go of the shape strips, {} kept paths{} ({} MB of the refusable caches), {} MB of raster "
        "scratch and {} MB of kept GPU command lists, {} GPU textures and {} shapes the frame didn't draw ({} MB "
        "counted){} (KX-152)",
        reason, let.kept_paths, refusing ? ", every one: memory is short, they aren't kept" : "", sat::mb(let.yielded),
        sat::mb(scratch_freed), 0, gone.first, gone.second, counted >> 20,
        reach.keep_gpu_side && reach.side_exists ? "; the GPU side is kept (KX-135): its own go at its paced trim"
                                                 : "");
    return counted;
}

void Sheds::refuse_kept(const MemoryFigures& f, OsMemory os_memory, bool join_open) {
    const bool is_short = os_memory != OsMemory::Fine || f.level > 0 || f.physically_short;
    // The peak is taken before the releases below, which could lower the held bytes.
    kept_peak_ = std::max(kept_peak_, sat::add(scratch::KEPT.load(), strata_cpu::keep::pool::bytes()));
    const auto release_if_held = [] {
        scratch::apply();
        // Also reached when this backend drops its share, so the counters are tested: scratch is
        // released only while some backend still holds a count.
        if (scratch::SHORT_HOLDS.load() > 0 || scratch::JOINS.load() > 0) scratch::release();
    };
    // Shortness and an open join are followed separately, so ending one leaves the other's hold in
    // place.
    if (follow_count(short_scratch_, is_short, scratch::SHORT_HOLDS)) release_if_held();
    if (follow_count(joined_scratch_, join_open, scratch::JOINS)) release_if_held();
    if (is_short || join_open) {
        PENNON_DEBUG(kShedTarget, "Kept across frames: none while {} ({} MB of GPU command lists let go of)",
                     is_short ? "memory is short" : "a room join is open", 0);
    }
}

}  // namespace pennon_render_software::hybrid
