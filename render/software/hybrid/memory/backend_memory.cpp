/*
 * Gathers what one frame knows, the process figures and the backend's own state, and hands them to
 * the policy, the OS check and the sheds, which decide. A drawn frame goes through check_os_memory
 * before drawing and after_frame once done; a skipped one gets the check and the OS shed together.
 * The GPU count in policy_ is shared by these steps, and side_left_ carries the outcome of a
 * release back to the check that asked for it.
 */
#include "render/software/hybrid/memory/backend_memory.hpp"

#include "base/log.hpp"
#include "memory/alloc_admission.hpp"
#include "memory/memory_ceiling.hpp"
#include "render/gpu/device/descriptors.hpp"
#include "render/software/backend/memory_shed.hpp"
#include "render/software/hybrid/device_change/device_change.hpp"
#include "render/software/hybrid/device_change/out_of_memory.hpp"
#include "render/software/hybrid/memory/device_memory.hpp"
#include "render/software/hybrid/memory/os_budget.hpp"

namespace pennon_render_software::hybrid {

BackendMemory::BackendMemory(bool memory_is_ram, std::optional<std::uint64_t> machine_memory, SystemReaders readers)
    : system_(std::move(readers)) {
    memory_shed::install_memory_hooks();
    policy_.memory_is_ram = memory_is_ram;
    // The GPU's memory is the machine's RAM: its size is the RAM's.
    if (memory_is_ram) policy_.gpu.size = machine_memory ? machine_memory : system_.machine_memory();
    strips_.hold_strips_short(false);
}

MemoryFigures BackendMemory::figures(pennon_platform::Instant now) {
    MemoryFigures f = MemoryFigures::read();
    // Only ever raises the flag: a shortness the process figures already report stays, even when
    // the status is not Critical.
    if (system_.status(now) == MemoryStatus::Critical) f.physically_short = true;
    return f;
}

// Copies the frame's facts and callbacks into the form the OS check takes. The lambdas below
// capture this, so the result must not outlive the backend.
OsReach BackendMemory::os_reach(const Frame& frame) {
    OsReach r;
    r.now = frame.now;
    r.side_exists = frame.side_exists;
    r.frames_on_cpu = frame.frames_on_cpu;
    r.raster_off = frame.raster_off.has_value();
    r.device_report = frame.device_report;
    r.note_shed = frame.note_shed;
    r.set_router_memory = frame.set_router_memory;
    r.tell_return = frame.tell_return;
    r.keep_gpu_side = frame.keep_gpu_side;
    r.trim_kept_gpu = frame.trim_kept_gpu;
    r.release_spare = frame.release_gpu_spare;
    r.shed_unused = frame.shed_gpu_unused;
    // Both callbacks are set together or not at all. The release stores whether a side is left in
    // side_left_, and side_exists_now reads it back, so code running after a release within the
    // same check doesn't rely on the older frame.side_exists.
    if (frame.release_gpu_now) {
        r.release_gpu_now = [this, release = frame.release_gpu_now](std::string_view why) {
            side_left_ = release(why);
        };
        r.side_exists_now = [this] { return side_left_; };
    }
    const auto& checks = os_budget_checks::checks();
    r.budget_checks = checks.on;
    r.budget_override = checks.budget;
    return r;
}

// The same count goes to the policy and to the process ceiling, so both judge by one number.
void BackendMemory::count_side(std::uint64_t our_gpu_count, bool exists) {
    policy_.gpu.ours = our_gpu_count;
    pennon_memory::memory_ceiling::set_gpu_ours(our_gpu_count);
    os_.count_side(exists);
}

std::optional<std::string> BackendMemory::gpu_ok_for(const Frame& frame, bool gpu_only_lately) {
    // Refreshed first, because the policy reads its own copy of the count and not the frame's.
    policy_.gpu.ours = frame.our_gpu_count;
    const MemoryFigures f = figures(frame.now);
    RefusalFacts facts;
    facts.now = frame.now;
    facts.raster_off = frame.raster_off;
    facts.frames_on_cpu = frame.frames_on_cpu;
    facts.device_lost = frame.device_lost;
    facts.refused_lately = frame.refused_lately;
    facts.memory_refusals = frame.memory_refusals;
    facts.ran_out_at = frame.ran_out_at;
    facts.picture_fits = frame.picture_fits;
    facts.shed_lately = frame.shed_lately;
    facts.moved_for_memory_lately = frame.moved_for_memory_lately;
    facts.os_memory = os_.os_memory();
    facts.full_from_ceiling = os_.full_from_ceiling();
    facts.ceiling.side_exists = frame.side_exists;
    facts.ceiling.width = frame.width;
    facts.ceiling.height = frame.height;
    facts.ceiling.self_check_running = frame.self_check_running;
    // A callback, so the caches are summed only if the policy asks. It keeps the publishes value
    // of the figures used for this same decision.
    facts.ceiling.cache_bytes = [this, publishes = f.publishes] { return caches_.cache_bytes(publishes); };
    return policy_.gpu_ok_for(f, facts, gpu_only_lately);
}

void BackendMemory::check_os_memory(const Frame& frame) {
    policy_.gpu.ours = frame.our_gpu_count;
    // Starts from the frame's answer, so side_exists_now is right even when nothing is released
    // during the check.
    side_left_ = frame.side_exists;
    OsReach r = os_reach(frame);
    r.file_backed = [this, now = frame.now] { return system_.file_backed(now); };
    os_.check_os_memory(policy_, strips_, figures(frame.now), r);
}

void BackendMemory::after_frame(const Frame& frame, Drain drain) {
    // Read once before the sheds: the OS shed and refuse_kept below both judge by these figures,
    // not by what the sheds freed.
    const MemoryFigures f = figures(frame.now);
    os_.shed_for_os_memory(f, os_reach(frame));
    ShedReach reach;
    reach.drain_hand_over = drain == Drain::AtEnd;
    reach.side_exists = frame.side_exists;
    reach.keep_gpu_side = frame.keep_gpu_side;
    // Needs both callbacks, since the shed calls them as a pair: spare memory goes first, then the
    // unused items, whose two counts are the result.
    if (frame.release_gpu_spare && frame.shed_gpu_unused) {
        reach.gpu_shed = [spare = frame.release_gpu_spare, unused = frame.shed_gpu_unused] {
            spare();
            return unused();
        };
    }
    reach.note_shed = frame.note_shed;
    // Reads the policy's count at the time of the call, so a count_side made in the meantime is
    // seen.
    reach.our_gpu_count = [this] { return policy_.gpu.ours; };
    sheds_.shed_after_frame(policy_, reach, frame.now);
    sheds_.refuse_kept(f, os_.os_memory(), false);
}

void BackendMemory::side_made(pennon_platform::Instant now) {
    driver_part::set_side_seen();
    if (policy_.memory_is_ram && policy_.family.kind == MemoryFamily::Learned && !policy_.driver.has_recent()) {
        policy_.first_try.start(now);
    } else {
        // Clears a try left from an earlier side, so it can't run on under one that doesn't
        // qualify.
        policy_.first_try = {};
    }
}

void BackendMemory::skipped_frame(const Frame& frame) {
    check_os_memory(frame);
    // The figures are read again, because the check just before may have let memory go.
    os_.shed_for_os_memory(figures(frame.now), os_reach(frame));
}

void BackendMemory::join_starts(const Frame& frame, bool join_open) {
    ShortFacts facts;
    facts.os_memory = os_.os_memory();
    facts.side_exists = frame.side_exists;
    sheds_.join_starts(policy_, figures(frame.now), facts, false, join_open, frame.now);
}

std::size_t BackendMemory::lose_caches_past_gpu_limit(bool raster_off, std::uint32_t limit) {
    // Leaves the list untouched while the GPU is ruled out; the limit matters again only once
    // raster_off is empty.
    if (raster_off) return 0;
    const std::size_t lost = caches_.lose_past(limit);
    if (lost != 0) {
        PENNON_INFO("pennon_render_software::hybrid",
                    "Caches: {} made while frames stayed on the CPU are past the GPU's {} px: drawn again, refused",
                    lost, limit);
    }
    return lost;
}

// The change is described by pointers and references to members, the device and the caller's
// raster_off, so it is used up within this call and never stored.
void BackendMemory::device_changed(pennon_render_gpu::Descriptors& device, bool backend_changed,
                                   std::optional<std::string>& raster_off) {
    DeviceChange change;
    change.adapter = &device.info;
    change.backend_changed = backend_changed;
    change.memory_is_ram = gpu_memory_is_ram(device);
    change.raster_off = &raster_off;
    change.pending_hang = &pending_hang_;
    change.self_check = &self_check_;
    change.notes = hang_notes_;
    change.set_draw_caution = [&device](const std::array<bool, 3>& f) { device.set_draw_caution(f[0], f[1], f[2]); };
    const std::uint32_t limit = device.limits.max_texture_dimension_2d;
    // raster_off is captured by reference and tested when the callback runs, so a value that
    // change_device sets or clears first is the one that counts. The limit is a plain copy.
    change.lose_caches_past_gpu_limit = [this, &raster_off, limit] {
        lose_caches_past_gpu_limit(raster_off.has_value(), limit);
    };
    change_device(change, policy_, os_);
    // Runs after change_device, which was handed the policy and the new device's answer on RAM.
    // Only a missing size is filled in; a known one is kept.
    if (policy_.memory_is_ram && !policy_.gpu.size) policy_.gpu.size = system_.machine_memory();
}

void BackendMemory::see_gpu_out_of_memory(std::optional<pennon_platform::Instant> ran_out_at,
                                          std::uint32_t memory_refusals, pennon_platform::Instant frame_started) {
    // The hybrid:: prefix is needed: inside this member its own name hides the free function.
    // ran_out_seen_ lives across calls, so a time already seen can be told from a new one.
    hybrid::see_gpu_out_of_memory({ran_out_at, memory_refusals, std::nullopt, frame_started}, ran_out_seen_);
}

void BackendMemory::note_cache(const pennon_render::BitmapHandle& handle) {
    // Stores the publishes value of this moment with the bitmap; gpu_ok_for later passes
    // cache_bytes the value from its own figures.
    caches_.note_cache(handle, pennon_memory::alloc_admission::publishes());
}

}  // namespace pennon_render_software::hybrid
