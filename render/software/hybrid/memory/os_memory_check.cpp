/*
 * Compares each frame's memory figures with what the previous call saw and decides what has to
 * shrink. The check frees little itself: it sets `policy.shed_due`, which
 * `Sheds::shed_after_frame` consumes, and fills `pending_`, which `shed_for_os_memory` consumes
 * after the frame. Its first eight steps run on every call, while the budget steps after them are
 * limited to about once a second unless the ceiling's level rises. The `*_seen_` members hold the
 * previous call's values, so they may be updated only after the comparisons that read them.
 */
#include "render/software/hybrid/memory/os_memory_check.hpp"

#include <algorithm>
#include <variant>

#include <fmt/format.h>

#include "base/log.hpp"
#include "memory/alloc_admission.hpp"
#include "memory/gpu_sides.hpp"
#include "memory/memory_ceiling.hpp"
#include "memory/saturating.hpp"
#include "render/shape_keep.hpp"
#include "render/software/backend/memory_shed.hpp"
#include "render/software/backend/scratch.hpp"
#include "render/software/hybrid/memory/os_budget.hpp"
#include "strata/cpu/keep.hpp"

namespace pennon_render_software::hybrid {

namespace {

namespace sat = pennon_memory::saturating;
namespace mc = pennon_memory::memory_ceiling;
using pennon_platform::Instant;
constexpr std::string_view kOsTarget = "pennon_render_software::hybrid";

// Whole seconds from `since` to `now`; none when the clock went back.
std::optional<std::int64_t> whole_secs(Instant since, Instant now) {
    if (now < since) return std::nullopt;
    // The cast truncates, so 1.9 s counts as 1 and a test for less than 2 holds until two full
    // seconds have passed.
    return std::chrono::duration_cast<std::chrono::seconds>(now - since).count();
}

}  // namespace

// Without this the process-wide count would keep a side whose backend is gone.
OsMemoryCheck::~OsMemoryCheck() { count_side(false); }

void OsMemoryCheck::count_side(bool exists) {
    // The flag makes repeated calls harmless: one object adds at most one to the process count and
    // lowers only what it raised.
    if (exists == counted_gpu_side_) return;
    counted_gpu_side_ = exists;
    if (exists) {
        mc::raise_gpu_sides();
    } else {
        mc::lower_gpu_sides();
    }
}

void OsMemoryCheck::reset_levels() {
    os_memory_ = OsMemory::Fine;
    budget_level_ = OsMemory::Fine;
    // Clearing the time lets the next check weigh the budget at once instead of waiting out the
    // second.
    budget_weighed_at_.reset();
    pending_.kind = 2;
}

// Limits sheds inside one refusal window, told apart by `f.entry`. The first shed of an entry
// runs, and so does one where memory worsened; a repeat must show that it can help. A true answer
// during refusal also records the figure as the new starting point, so call this only when a shed
// will follow.
bool OsMemoryCheck::refusal_shed_runs(const MemoryFigures& f, bool has_figure, std::uint64_t figure, bool worsened) {
    if (f.stage != pennon_memory::refusal::Stage::Refusing) return true;
    const std::uint32_t entry = f.entry;
    bool yes = true;
    if (!worsened && shed_run_ && shed_run_->first == entry) {
        const auto held = refusal::ledger();
        const std::uint64_t refusable = held.total();
        // With a last shed at 1000 MB and a limit of 1050 MB, a figure of 1100 MB passes by
        // growth. A figure of 1040 MB passes only if the refusable caches hold at least 1040 + 64
        // - 1050 = 54 MB. Without a figure, repeats are denied.
        yes = has_figure && (figure >= sat::add(shed_run_->second, 100 * kMiB) ||
                             sat::sub(sat::add(figure, 64 * kMiB), f.limit) <= refusable);
        if (!yes && shed_run_said_ != entry) {
            shed_run_said_ = entry;
            PENNON_INFO(
                kOsTarget,
                "Memory: caches are refused and a shed ran already: the next runs only once memory rises {} MB "
                "past where it began ({} MB now) or the refusable caches hold enough to bring it {} MB under the "
                "{} MB line ({} MB held) (said once an entry; shed-design B3)",
                100, has_figure ? figure >> 20 : 0, 64, f.limit >> 20, sat::mb(refusable));
        }
    }
    if (yes) shed_run_ = std::pair{entry, has_figure ? figure : 0};
    return yes;
}

// Expects to be called before `shed_for_os_memory` for the same frame. Hooks in `r` may be empty,
// so each is tested before its call, and the early returns from step 9 on leave the remaining
// state as it was.
void OsMemoryCheck::check_os_memory(MemoryPolicy& policy, StripHold& strips, const MemoryFigures& f, const OsReach& r) {
    const Instant now = r.now;
    // 1. Publish our GPU memory and the side's count.
    mc::set_gpu_ours(policy.gpu.ours);
    count_side(r.side_exists);
    // 2.-3. The driver's own part and the first try.
    if (policy.memory_is_ram && policy.family.kind == MemoryFamily::Learned) {
        std::optional<std::uint64_t> file = f.file;
        // The reader is asked only when the figures lack the value and a process limit exists.
        if (!file && f.limit != 0 && r.file_backed) file = r.file_backed();
        DriverPart::Moment m{now, mc::gpu_sides(), r.side_exists, r.join_open, policy.gpu.ours, file, f.limit != 0};
        say_driver_part(policy.driver.follow(m), policy.gpu.ours, policy.family.said_percent());
        // The trial is judged after `follow`, because it reads `recent_measured()` from the driver
        // state just fed.
        if (policy.first_try.state == FirstTry::Started) {
            const InUse seen = memory_in_use_as(f, policy.family, policy.gpu, GpuPart{GpuPart::MeasureNow, 0}, now);
            judge_trial(policy.first_try,
                        TrialFacts{now, r.side_exists, mc::gpu_sides(), f.limit != 0, file.has_value(), r.join_open,
                                   policy.driver.recent_measured(), sat::add(seen.in_use, f.pending), seen.ceiling});
        }
    }
    // 4. The GPU's unseen part.
    std::uint64_t unseen = 0;
    // Cleared on each call, so a percent from an earlier reading doesn't outlive it.
    measured_percent_.reset();
    if (policy.family.kind == MemoryFamily::Apple) {
        std::optional<std::uint64_t> measured;
        if (auto u = classified_unseen(policy.gpu, now, &measured)) unseen = *u;
        // The minimum of 130 applies to the percent kept for `measured_percent()`; the unseen
        // bytes are used as they came.
        if (measured) measured_percent_ = std::max<std::uint64_t>(*measured, 130);
    } else if (policy.family.kind == MemoryFamily::Added) {
        unseen = sat::mul(policy.gpu.ours, policy.family.percent) / 100;
    }
    mc::set_unseen(unseen);
    mc::set_needed_unseen({unseen, unseen});
    // 5. What the admission may count on being shed.
    pennon_memory::alloc_admission::set_sheddable(
        sat::add(sat::add(sat::add(refusal::ledger().shape_strips, pennon_render::shape_cache::held()), f.tint_bytes),
                 sat::add(scratch::KEPT.load(), strata_cpu::keep::pool::bytes())));
    // 6. Level changes and the refusal window.
    const bool has_figure = f.limit != 0;
    // The unseen part is left out when `used` already includes the GPU, as it would count twice.
    // Without a limit the figure is 0, which is why `has_figure` travels with it.
    const std::uint64_t figure = has_figure ? sat::add(sat::add(f.used, f.gpu_in_used ? 0 : unseen), f.transient) : 0;
    // Worse means a step up since the previous call, not a high level as such: a level that stays
    // at 2 doesn't count again.
    const bool worsened = f.level > level_seen_ || (f.physically_short && !short_seen_);
    if (f.level < level_seen_ || (!f.physically_short && short_seen_)) {
        if (r.note_shed) r.note_shed(now, false);
    }
    const bool refusing = f.refusing();
    // Tells the router once, on the call where refusal ends.
    if (refusing_seen_ && !refusing && policy.memory_is_ram && r.note_shed) r.note_shed(now, true);
    refusing_seen_ = refusing;
    // 7. The backstop.
    bool due = false;
    bool newly = false;
    if (f.rising) {
        // A rise counts as new on its first call, and again after a quiet one. That second case
        // keeps a held-back shed under consideration on later calls instead of losing it for the
        // rest of the rise.
        newly = !rising_seen_ || backstop_quiet_;
        if (worsened) {
            backstop_quiet_ = false;
            // A worsened level overrides the quiet period.
            due = true;
        } else if (!newly) {
            backstop_quiet_ = false;
        } else {
            bool quiet = false;
            // Holds a repeat back while the last shed is under 2 s old and memory is less than 100
            // MB above where it began. After a shed at 900 MB, a new rise at 950 MB one second
            // later is quiet; at 1000 MB, or once 2 s have passed, it is due. A clock that went
            // back also counts as quiet.
            if (backstop_start_ && has_figure && figure < sat::add(backstop_figure_, 100 * kMiB)) {
                const auto secs = whole_secs(*backstop_start_, now);
                quiet = !secs || *secs < 2;
            }
            if (quiet) {
                const auto said = backstop_said_at_ ? whole_secs(*backstop_said_at_, now) : std::nullopt;
                if (!backstop_said_at_ || (said && *said >= 2)) {
                    PENNON_INFO(
                        kOsTarget,
                        "Memory ceiling: the backstop's shed didn't lower memory ({} MB, it began at {} MB): not "
                        "repeated for {} s unless memory rises {} MB past that or the level does (KX-152)",
                        figure >> 20, backstop_figure_ >> 20, 2, 100);
                }
                // Moved forward on every quiet call, not just when the message is logged, so a
                // long quiet spell logs once.
                backstop_said_at_ = now;
            }
            backstop_quiet_ = quiet;
            due = !quiet;
        }
    } else {
        backstop_quiet_ = false;
        due = worsened;
    }
    rising_seen_ = f.rising;
    level_seen_ = f.level;
    short_seen_ = f.physically_short;
    // Compared for inequality with the count last seen, so several requests between two calls lead
    // to one trigger.
    const std::uint32_t sheds_now = memory_shed::os_sheds();
    const bool refusing_entry = f.moving_wall && f.stage == pennon_memory::refusal::Stage::Refusing &&
                                (!refusal_entry_seen_ || *refusal_entry_seen_ != f.entry);
    const bool trigger = sheds_now != admission_sheds_seen_ || due || refusing_entry;
    admission_sheds_seen_ = sheds_now;
    if (f.stage == pennon_memory::refusal::Stage::Refusing) refusal_entry_seen_ = f.entry;
    if (trigger) {
        // Asked only on a trigger, since a yes overwrites the record of the last shed.
        if (refusal_shed_runs(f, has_figure, figure, worsened)) {
            policy.shed_due = true;
            // Only a shed due through the backstop or a worsened level starts the 2 s period; one
            // triggered by admission or a new refusal entry doesn't. With no figure the start is
            // cleared, so nothing can be held back against it.
            if (due) {
                backstop_start_ = has_figure ? std::optional<Instant>(now) : std::nullopt;
                backstop_figure_ = figure;
            }
        } else {
            if (r.note_shed) r.note_shed(now, true);
            // Marks the denied rise as quiet, which makes it new again on the next call; otherwise
            // it would be dropped while memory keeps rising.
            if (newly) backstop_quiet_ = true;
        }
    }
    // 8. The ceiling's level, where the GPU's memory is RAM.
    const OsMemory ceiling_level =
        policy.memory_is_ram && f.level > 0 ? (f.level == 1 ? OsMemory::Tight : OsMemory::Full) : OsMemory::Fine;
    // Taken before `ceiling_level_` is overwritten, and used again below to get past the
    // once-a-second limit.
    const bool rose = ceiling_level > ceiling_level_;
    if (rose && r.note_shed) r.note_shed(now, true);
    if (ceiling_level < ceiling_level_ && r.note_shed) r.note_shed(now, false);
    ceiling_level_ = ceiling_level;
    // 9. At most once a second unless the level rose.
    if (!rose && budget_weighed_at_) {
        const auto secs = whole_secs(*budget_weighed_at_, now);
        // A clock that went back returns here too, leaving the combined level and the strip hold
        // as they were.
        if (!secs || *secs < 1) return;
    }
    budget_weighed_at_ = now;
    // 10. The system's budget.
    std::uint64_t budget = 0;
    std::uint64_t in_use = 0;
    const auto report = r.budget_checks && r.device_report ? r.device_report() : std::nullopt;
    if (!report) {
        // With no report and nothing raised there is nothing to bring down. If a level is still
        // raised the code goes on with a budget of 0, which `budget_level` turns into Fine, so an
        // old budget level can't stick.
        if (ceiling_level_ == OsMemory::Fine && os_memory_ == OsMemory::Fine) {
            strips.hold_strips_short(false);
            return;
        }
    } else {
        budget = budget_with_override(report->budget, r.budget_override);
        in_use = report->usage;
    }
    // 11. The levels.
    const OsMemory previous = os_memory_;
    budget_level_ = budget_level(budget_level_, in_use, budget);
    os_memory_ = std::max(budget_level_, ceiling_level_);
    // True only when the ceiling alone accounts for Full; step 15 is gentler with the GPU side in
    // that case.
    full_from_ceiling_ = os_memory_ == OsMemory::Full && budget_level_ != OsMemory::Full;
    if (os_memory_ == OsMemory::Full) {
        // Set once per spell of Full, so the 10 s wait below runs from its start.
        if (!full_since_) full_since_ = now;
    } else {
        full_since_.reset();
    }
    // 12. What the level holds.
    strips.hold_strips_short(os_memory_ != OsMemory::Fine);
    const bool tight = policy.memory_class_tight || os_memory_ != OsMemory::Fine;
    const bool changed =
        r.set_router_memory && r.set_router_memory(tight, os_memory_ != OsMemory::Fine && !policy.memory_class_tight);
    if (changed && !r.raster_off && r.tell_return) r.tell_return();
    // 13. Fine.
    if (os_memory_ == OsMemory::Fine) {
        // Cancels a shed recorded earlier that hasn't run yet.
        pending_.kind = 2;
        if (previous != OsMemory::Fine) {
            PENNON_INFO(kOsTarget, "GPU memory: {} of the system's {} MB budget in use, no longer tight", in_use >> 20,
                        budget >> 20);
        }
        return;
    }
    // 14. Not fine: the GPU side's spare memory goes.
    const bool release_spare = budget_level_ != OsMemory::Fine || !r.keep_gpu_side;
    // Spare memory on a kept side goes only when the system's budget is short, not for the ceiling
    // alone.
    if (release_spare && r.side_exists && r.release_spare) r.release_spare();
    // A level change that `shed_for_os_memory` hasn't taken yet stays marked as a change, even if
    // this check sees the same level again. Losing the mark could suppress its message.
    const std::uint8_t kind = os_memory_ != previous ? 1 : (pending_.kind == 1 ? 1 : 0);
    // `level` stores the ceiling's level, not the combined one, which the message reads from
    // `os_memory_`.
    pending_ = PendingBudgetShed{in_use, budget, ceiling_level_, release_spare, kind};
    // 15. Full that persists while frames are on the CPU.
    if (previous != OsMemory::Full || os_memory_ != OsMemory::Full || !r.frames_on_cpu) return;
    if (full_from_ceiling_ && r.keep_gpu_side) {
        if (!kept_side_said_ && r.side_exists) {
            kept_side_said_ = true;
            PENNON_INFO(
                kOsTarget,
                "Memory ceiling: the app's memory is past its ceiling; the kept GPU side (KX-135) gives back only "
                "at its own paced trim, the CPU side's holders are shed (KX-152)");
        }
        // Full from the ceiling alone leaves a kept GPU side in place and asks for the general
        // shed instead.
        policy.shed_due = true;
        return;
    }
    // Reached without a kept side. Giving up the GPU side for the ceiling alone takes 10 s of
    // unbroken Full, while Full from the system's budget goes on at once.
    if (full_from_ceiling_) {
        const auto secs = full_since_ ? whole_secs(*full_since_, now) : std::nullopt;
        if (!secs || *secs < 10) return;
        if (r.side_exists) policy.price_join_reserve = true;
    }
    constexpr std::string_view kAtBudget = "GPU memory is at the system's budget";
    if (r.keep_gpu_side) {
        if (r.trim_kept_gpu) r.trim_kept_gpu(kAtBudget, f.level > 1);
    } else if (r.side_exists && r.release_gpu_now) {
        r.release_gpu_now(kAtBudget);
        // The release makes the count and side published in step 1 out of date, so both are read
        // again and published here, not a frame later.
        if (r.our_gpu_count) policy.gpu.ours = r.our_gpu_count();
        mc::set_gpu_ours(policy.gpu.ours);
        count_side(r.side_exists_now ? r.side_exists_now() : false);
    }
}

// Acts on what the last check recorded, and at most once for each record.
void OsMemoryCheck::shed_for_os_memory(const MemoryFigures& f, const OsReach& r) {
    // Only `kind` is reset; the other fields are still read for the messages below.
    const std::uint8_t kind = std::exchange(pending_.kind, 2);
    if (kind == 2) return;
    std::pair<std::size_t, std::size_t> gone{0, 0};
    if (pending_.release_spare && r.side_exists && r.shed_unused) gone = r.shed_unused();
    // An unchanged level that freed nothing stays silent, which avoids a message on each weighing
    // while memory is short.
    if (gone.first == 0 && gone.second == 0 && kind == 0) return;
    // A budget of 0 gives no system figure to quote, so the app's ceiling is reported instead.
    if (pending_.budget > 0) {
        PENNON_INFO(
            kOsTarget,
            "GPU memory: {} of the system's {} MB budget in use (OS pressure {}) ({}), let go of {} textures and "
            "{} shapes the last two frames didn't draw; PENNON_OS_BUDGET=0 turns this off",
            pending_.in_use >> 20, pending_.budget >> 20, os_memory_name(pending_.level), os_memory_name(os_memory_),
            gone.first, gone.second);
    } else {
        const std::string used = f.limit != 0 ? fmt::format("{} MB", f.used >> 20) : std::string("unknown");
        PENNON_INFO(
            kOsTarget,
            "Memory: {} of the app's {} MB ceiling in use (OS pressure {}, ours {}) ({}), let go of {} textures "
            "and {} shapes the last two frames didn't draw",
            used, f.limit >> 20, os_memory_name(pending_.level), f.level, os_memory_name(os_memory_), gone.first,
            gone.second);
    }
}

}  // namespace pennon_render_software::hybrid
