// GPU-loss recovery: the players let go of the lost device, its memory goes,
// the ladder's next rung is made and installed; losses are counted and the
// run gives up on the GPU when they come too often or replacements keep failing.
#include "base/log.hpp"
#include "core/player/player.hpp"
#include "desktop/gui/controller/gui_controller.hpp"
#include "desktop/gui/device/give_up.hpp"
#include "desktop/gui/graphics/api_names.hpp"
#include "desktop/gui/recovery/loss_rules.hpp"
#include "desktop/gui/recovery/replace_limit.hpp"
#include "desktop/player/active_player.hpp"
#include "desktop/player/window_renderer.hpp"
#include "desktop/report_hooks.hpp"
#include "render/gpu/device/descriptors.hpp"
#include "render/gpu/device/gpu_jobs.hpp"

#include <fmt/format.h>
#include <chrono>

namespace pennon_gui {

using namespace pennon_webgpu;
namespace reports = pennon_desktop::reports;

namespace {

constexpr const char* kRecoveryTarget = "pennon_gui::recovery";

std::string_view recovery_poll_name(PollStatus status) {
    switch (status) {
        case PollStatus::Complete: return "Complete";
        case PollStatus::QueueEmpty: return "QueueEmpty";
        case PollStatus::TimedOut: return "TimedOut";
        case PollStatus::Lost: return "Lost";
    }
    return "Lost";
}

// Only a same-GPU rung needs `current`; the others name their APIs themselves.
std::string recovery_rung_text(const Rung& rung, Api current) {
    switch (rung.kind) {
        case RungKind::SameGpu: return fmt::format("a new {} device on the same GPU", adapter_api_name(current));
        case RungKind::Fresh:
            return fmt::format("{} set up again, with a new instance and surface", backends_names(rung.apis));
        case RungKind::Software:
            return fmt::format("a software adapter with {} (frames drawn on the CPU)", backends_names(rung.apis));
    }
    return {};
}

// Filled by position, so the order must follow LostGpu's fields.
LostGpu recovery_lost_gpu(const AdapterInfo& info) {
    return LostGpu{info.name,   info.vendor,      info.device,     info.device_type,
                   info.driver, info.driver_info, info.pci_bus_id, info.backend};
}

}  // namespace

bool GuiController::device_lost() const { return descriptors_->lost->load(); }

// Tries one rung per call. Between calls the progress lives in `replacements`: pending marks a
// loss not yet replaced, step how far the ladder was climbed. Gives true only once use_device has
// been handed the new device; on false, recover_at_redraw asks for another redraw.
bool GuiController::replace_lost_device(const std::vector<pennon_player::ActivePlayer*>& players) {
    auto& r = replacements;
    const auto now = pennon_platform::now();
    // At most one attempt a second: after a failure at 5.0 s, calls before 6.0 s return here. A
    // clock reading earlier than the last try is turned away too.
    if (last_replace_try_ && (now < *last_replace_try_ || now - *last_replace_try_ < std::chrono::seconds(1)))
        return false;
    last_replace_try_ = now;

    auto old = descriptors_;
    old->sync_submits();
    // Each player is locked only for its own turn. The renderers let go first, so that the lost
    // device's memory can be freed before a new device is made.
    for (auto* active : players) {
        auto lock = active->lock();
        if (auto* shown = active->window_renderer()) shown->let_go_of_lost_device();
    }

    const bool marked_lost = old->lost->load();
    // Not pending with nothing replaced yet holds only at the first attempt of the run's first
    // loss, so this report is made once.
    if (!r.pending && r.replaced_count == 0 && marked_lost) {
        const auto& loss = old->loss();
        reports::gpu_lost(fmt::format("{}; last GPU work: {}", loss.reason, loss.ages.describe()));
    }
    // Read before pending is set: a retry for the same loss must see false here, or it would wait
    // on the lost queue again.
    const bool first = !r.pending;
    r.pending = true;

    // The lost device's memory: its queue drained (waiting only the first
    // time), then polled once more.
    const auto before = loss_rules::memory_text(std::nullopt);
    std::optional<PollStatus> waited;
    if (first) waited = old->device.poll(true, std::nullopt, 2'000'000'000ull);
    const PollStatus polled = old->device.poll(false);
    PENNON_INFO(kRecoveryTarget, "Let go of the lost GPU's memory before replacing it ({}, then {}){}, then{}",
                waited ? fmt::format("Some({})", recovery_poll_name(*waited)) : std::string("None"),
                recovery_poll_name(polled), before, loss_rules::memory_text(std::nullopt));

    pennon_render_gpu::gpu_jobs::wait_for_finish();
    // Weak, so the count logged at the end doesn't itself keep the old descriptors alive. The info
    // and API below are copied because they are still needed after old.reset().
    const std::weak_ptr<pennon_render_gpu::Descriptors> old_weak = old;
    const AdapterInfo lost_info = old->info;
    const Api current = old->backend;
    if (first) {
        // A lost software adapter leaves lost_gpu alone, so it still names the hardware GPU that a
        // comeback is compared with.
        if (!is_software_adapter(lost_info)) r.lost_gpu = recovery_lost_gpu(lost_info);
        // Losing again right after a replacement only changes course on Windows.
        r.replaced_at.reset();
    }
    const bool lost_soft = is_software_adapter(lost_info);

    const Rung rung = r.rung(current, now);
    if (!r.last_rung || *r.last_rung != rung)
        PENNON_INFO(kRecoveryTarget, "GPU recovery: {}", recovery_rung_text(rung, current));
    r.last_rung = rung;

    auto made = make_device(rung.kind, rung.apis, old->instance, !lost_soft);
    if (!made) {
        PENNON_WARN(kRecoveryTarget, "Couldn't replace the lost GPU yet: {}", made.error());
        if (!lost_gpu_said_) {
            lost_gpu_said_ = true;
            PENNON_INFO(kRecoveryTarget, "Notice: Adjusting renderer skipped (no working GPU device to draw it)");
        }
        // Raised before note_refusal, which counts the rung that just failed among the steps it
        // may take back.
        ++r.step;
        const bool was_refusing = r.refusing.has_value();
        loss_rules::note_refusal(r, rung, made.error().message(), current, now);
        if (!was_refusing && r.refusing)
            PENNON_WARN(kRecoveryTarget,
                        "GPU recovery: {} refuses new devices after the loss: its steps are skipped for the rest of "
                        "the run",
                        "vulkan");
        if (loss_rules::failure_gives_up(r, now, replace_limit())) {
            note_losses(current, true);
            give_up_on_the_gpu("couldn't be started again");
        }
        return false;
    }

    const AdapterInfo new_info = made->adapter.info();
    PENNON_INFO(kRecoveryTarget, "Replaced the lost GPU with {}{}", describe_made(*made),
                loss_rules::memory_text(std::nullopt));
    // The loss details have to be read before old.reset().
    const bool hang = marked_lost && loss_rules::is_hang(marked_lost, old->loss());
    const std::string lost_text = marked_lost ? old->loss().reason : std::string("GPU device lost");
    old.reset();

    // Clears pending and step, so the next loss counts as a first one again.
    const auto verdict = loss_rules::note_replaced(r, now, replace_limit());
    note_losses(current, verdict.lost_often);
    reports::LOSSES.fetch_add(1);
    if (hang) reports::HANGS.fetch_add(1);
    // Equality keeps this to one note a run.
    if (r.replaced_count == 2) reports::note("the GPU was lost twice in this run");
    if (verdict.give_up) give_up_on_the_gpu("kept stopping");

    const bool soft = is_software_adapter(new_info);
    if (soft && !r.software_only) {
        // The origin is the API the hardware GPU was lost on. When a software adapter is itself
        // lost and replaced by another, the earlier origin stays and the minute starts anew;
        // without an origin no retry is set.
        if (!lost_soft) r.retry_origin = current;
        if (r.retry_origin) r.retry_at = now + std::chrono::seconds(60);
        else r.retry_at.reset();
    } else {
        r.retry_origin.reset();
        r.retry_at.reset();
    }
    if (!r.lost_gpu || pennon_render_gpu::gpu_loss::same_gpu(lost_info, new_info)) {
        if (soft) r.replaced_at.reset();
        else r.replaced_at = now;
        if (!soft) r.replaced_api = new_info.backend;
    } else {
        const auto& lost = *r.lost_gpu;
        r.replaced_api = new_info.backend;
        const bool drivers_differ = !lost.driver.empty() && !new_info.driver.empty() && lost.driver != new_info.driver;
        // Another adapter entry still counts as the lost GPU, reached through a different API,
        // when the vendor matches and neither device nor driver contradicts. Lost on Vulkan and
        // back on DX12 with one driver text empty is kin; with two differing texts it isn't. A
        // device of 0 matches any other, a vendor of 0 none.
        const bool kin = new_info.backend != lost.api && lost.vendor != 0 && lost.vendor == new_info.vendor &&
                         (lost.device == new_info.device || lost.device == 0 || new_info.device == 0) &&
                         !drivers_differ && !soft;
        if (kin) r.replaced_at = now;
        else r.replaced_at.reset();
    }
    if (soft) say_if_no_gpu_retry();
    reports::graphics_replaced(loss_rules::report_adapter(new_info), soft);
    // Lifts the one-second pacing, so a loss of the new device is met at once.
    last_replace_try_.reset();

    use_device(players, std::move(*made), fmt::format("GPU replaced: {}", lost_text));
    PENNON_INFO(kRecoveryTarget,
                "GPU: old device released on this thread after the replacement was made ({} references left)",
                old_weak.use_count());
    return true;
}

void GuiController::note_losses(Api api, bool lost_often) {
    if (!lost_often || (api != Api::Vulkan && api != Api::Dx12)) return;
    if (!pending_trial_) return;  // no cache folder to keep marks in
    const std::string_view name = api == Api::Vulkan ? "vulkan" : "dx12";
    const auto& trials = pending_trial_->backend_trials;
    // An API already marked gets neither a second mark nor the warning again.
    if (trials.lost_often(name)) return;
    PENNON_WARN(kRecoveryTarget, "{} keeps losing the GPU", name);
    trials.add("lost-often", name);
}

void GuiController::say_if_no_gpu_retry() {
    const auto& r = replacements;
    if (r.platform != LadderPlatform::Windows || !r.retry_origin) return;
    // Has to stay the same test as the flag in retry_gpu_if_due, which decides there whether the
    // timer is set again; otherwise this message and the retries would disagree.
    const bool allowed =
        (!r.lost_gpu || r.lost_gpu->vendor != kNvidiaVendor) && r.is_out(Api::Vulkan) && r.is_out(Api::Dx12);
    if (!r.retry_api(allowed))
        PENNON_WARN(kRecoveryTarget,
                    "GPU recovery: no graphics API is left to try the GPU again with (each refused, lost again right "
                    "after a replacement or held; OpenGL only once Vulkan and DX12 are, never on NVIDIA): the "
                    "software adapter stays for the rest of the run (blind fix KX-221)");
}

}  // namespace pennon_gui
