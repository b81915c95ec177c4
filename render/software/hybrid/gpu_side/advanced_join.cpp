// The advanced-blend self-check over the GPU side's life: started when the
// side is made, its answer looked for at each frame, the watched trial's
// ticket counted over GPU frames with them, and a loss while they were on or
// being checked turning them off.
#include <fmt/format.h>

#include "base/log.hpp"
#include "render/gpu/device/descriptors.hpp"
#include "render/software/hybrid/hybrid_backend.hpp"
#include "render/software/hybrid/self_check/advanced_poll.hpp"

namespace pennon_render_software::hybrid {

namespace {

constexpr std::string_view kAdvancedJoinTarget = "pennon_render_software::hybrid";

}  // namespace

void HybridRenderBackend::start_advanced_if_due() {
    // The exchange comes first, so the pending mark is used up even when the notes or the device
    // are absent: one mark gives at most one attempt, and a later call does nothing until it is
    // set again.
    if (!std::exchange(advanced_.pending, false) || !notes_ || !notes_->advanced.advanced || !gpu_.device) return;
    Advanced& advanced = *notes_->advanced.advanced;
    std::optional<std::string> why;
    // The first reason that holds wins and is the one logged. Any of them leaves the run unset, so
    // poll_advanced has nothing to wait for.
    if (router_.pin() == Route::Cpu) {
        why = "PENNON_ROUTE=cpu";
    } else if (raster_off_) {
        why = *raster_off_;
    } else if (const auto& check = memory_->self_check(); check && check->caution_step >= 2) {
        why = "PowerVR BXM's self-check is on a cautious step (KX-84)";
    }
    if (why) {
        PENNON_INFO(kAdvancedJoinTarget, "Advanced blends (KX-153): self-check not run, off this run ({})", *why);
        return;
    }
    const auto before = pennon_platform::now();
    advanced_.run = self_check::start_advanced_check(gpu_.device, advanced, frame_started_);
    // Measures only the time this thread spends making and submitting the check, not the wait for
    // its answer.
    const double ms = std::chrono::duration<double, std::milli>(pennon_platform::now() - before).count();
    PENNON_INFO(kAdvancedJoinTarget,
                "Advanced blends (KX-153): self-check started on {} ({:.1f} ms here to compile and submit it; its "
                "answer is looked for at the next frames, at most {} s)",
                gpu_.device->info.name, ms, 2);
}

void HybridRenderBackend::poll_advanced(pennon_platform::Instant now) {
    if (!advanced_.run || !notes_ || !notes_->advanced.advanced) return;
    const auto answer = self_check::poll_advanced_check(*advanced_.run, now);
    if (!answer) return;
    // Taken out of the run before the reset, because the device's names and its on/off flag are
    // still needed once the run is gone.
    const auto descriptors = std::move(advanced_.run->descriptors);
    advanced_.run.reset();
    const auto& info = descriptors->info;
    advanced_.on = self_check::apply_advanced_answer(*notes_->advanced.advanced, *answer, info.name, info.driver_info);
    descriptors->advanced_blends_on.store(advanced_.on);
}

void HybridRenderBackend::advanced_at_gpu_frame(pennon_platform::Instant now, std::uint64_t advanced_before) {
    if (!notes_ || !notes_->advanced.advanced) return;
    Advanced& advanced = *notes_->advanced.advanced;
    // Stale windows are closed before a new one may open, and one opens only while the blends are
    // on.
    advanced.close_stale(now);
    if (advanced_.on && advanced.may_reopen()) advanced.open_window();
    if (!advanced.ticket || !gpu_.side) return;
    // The caller passes the draw counter as it stood before the frame. If it read 40 then and
    // still reads 40, the frame drew no advanced blend and isn't counted for the ticket.
    if (gpu_.side->descriptors->advanced_blends.load(std::memory_order_relaxed) != advanced_before) {
        advanced.gpu_frame(now);
    }
}

void HybridRenderBackend::advanced_lost(std::string_view description) {
    // A loss counts against the blends only if they were on or their check was still running;
    // otherwise the note is left as it was.
    if (!notes_ || !notes_->advanced.advanced || (!advanced_.on && !advanced_.run)) return;
    advanced_.run.reset();
    advanced_.on = false;
    // The device's own flag is cleared along with the backend's, so that the two agree.
    if (gpu_.device) gpu_.device->advanced_blends_on.store(false);
    notes_->advanced.advanced->lost(description.empty() ? std::string_view("no reason given") : description);
}

}  // namespace pennon_render_software::hybrid
