// The per-device notes joined to the GPU side: read when the backend learns
// its adapter, the trial's window kept over the side's first GPU frames, and a
// hang written down for the rest of the process and the next runs' log.
#include <fmt/format.h>

#include "base/log.hpp"
#include "render/gpu/device/descriptors.hpp"
#include "render/gpu/frame/blend_ways.hpp"
#include "render/software/hybrid/hybrid_backend.hpp"
#include "render/software/hybrid/notes/gpu_note.hpp"
#include "render/software/hybrid/notes/hang_record.hpp"
#include "render/software/hybrid/notes/note_file.hpp"
#include "render/software/hybrid/self_check/advanced_rules.hpp"

#ifndef PENNON_HYBRID_VERSION
#define PENNON_HYBRID_VERSION "0"
#endif

namespace pennon_render_software::hybrid {

namespace blank_check = ::pennon_render_software::self_check;

namespace {

constexpr std::string_view kNotesTarget = "pennon_render_software::hybrid";

// The family rule that keeps the advanced blend equations off on this device
// set, from what it offers and whether framebuffer fetch draws its complex blends.
std::optional<std::string> advanced_rule_of(pennon_render_gpu::Descriptors& device) {
    hybrid::self_check::AdvancedDevice facts;
    facts.info = device.info;
    facts.has_equations = device.device && (device.device.features() & pennon_webgpu::FeatureAdvancedBlend) != 0;
    facts.fetch_draws_blends = pennon_render_gpu::blend_facts(device).fetch_usable;
    return hybrid::self_check::advanced_off_reason(facts);
}

}  // namespace

void HybridRenderBackend::open_notes_at_attach() {
    notes_.reset();
    // Advanced blend equations stay off until their verdict or self-check turns them on.
    if (gpu_.device) gpu_.device->advanced_blends_on.store(false);
    if (!cache_folder_ || !gpu_.device) return;
    DeviceNotesInputs in;
    in.cache_folder = *cache_folder_;
    in.info = gpu_.device->info;
    in.machine_memory = machine_.machine_memory;
    in.host = host_;
    in.version = PENNON_HYBRID_VERSION;
    in.raster_off = raster_off_;
    if (router_.pin() == Route::Cpu) in.kept_from_gpu = std::string("PENNON_ROUTE=cpu");
    in.advanced_device_reason = advanced_rule_for_test_ ? *advanced_rule_for_test_ : advanced_rule_of(*gpu_.device);
    notes_ = open_device_notes(in);
    raster_off_ = notes_->raster_off;
    join_hang_notes();
    start_blank_check();
    advanced_.run.reset();
    advanced_.on = notes_->advanced.turn_on();
    gpu_.device->advanced_blends_on.store(advanced_.on);
    advanced_.pending = notes_->advanced.check_due() && notes_->advanced.advanced.has_value();
    if (notes_->trial_holds || notes_->hung_here) {
        // Nothing is drawn on the GPU this run: no pipelines made ahead for it.
        const auto [any, left] = stop_warm_up();
        if (any) say_pipelines_not_ahead(left);
    }
}

void HybridRenderBackend::join_hang_notes() {
    HangNotes& hang = memory_->hang_notes();
    hang = HangNotes{};
    hang.note_path = notes_->hung_note_path;
    hang.machine_memory_known = machine_.machine_memory.has_value();
    if (machine_.machine_memory) {
        hang.device_key = [memory = *machine_.machine_memory](const pennon_webgpu::AdapterInfo& info) {
            return GpuNote::key(info, memory);
        };
    }
    if (const auto path = notes_->hung_note_path) {
        hang.read_gpu_key = [path = *path]() -> std::optional<std::string> {
            auto note = GpuNote::read(path);
            if (!note) return std::nullopt;
            return note->gpu;
        };
        hang.not_hung_this_run = [path = *path](const pennon_webgpu::AdapterInfo& info) {
            set_hung_this_run(path, info, false);
        };
    }
}

void HybridRenderBackend::start_blank_check() {
    auto& check = memory_->self_check();
    check.reset();
    const auto& info = gpu_.device->info;
    const auto note = GpuNote::read(notes_->step_note_path);
    blank_check::StartFacts facts;
    facts.machine_memory_known = machine_.machine_memory.has_value();
    facts.gl = info.backend == pennon_webgpu::Api::Gl;
    facts.adapter_name = info.name;
    facts.driver_info = info.driver_info;
    facts.trial_keeps_cpu = notes_->trial_holds;
    facts.route_cpu = router_.pin() == Route::Cpu;
    if (note) {
        facts.note_key = note->gpu;
        facts.note_step = static_cast<std::uint8_t>(std::min<std::uint32_t>(note->step, 255));
    }
    facts.step_key = notes_->step_key;
    const auto step = blank_check::start_self_check(facts);
    if (!step) return;
    const auto& flags = blank_check::caution(*step).flags;
    if (*step >= 3 || !flags) {
        raster_off_ = std::string(blank_check::kBlankReason);
        return;
    }
    gpu_.device->set_draw_caution((*flags)[0], (*flags)[1], (*flags)[2]);
    // The check decides this GPU's frames, not a device rule.
    raster_off_.reset();
    check.emplace();
    check->note_path = notes_->step_note_path;
    check->step_key = notes_->step_key;
    check->caution_step = *step;
    check->moves_seen = router_.moves();
}

void HybridRenderBackend::open_trial_if_pending() {
    if (!gpu_.side || !gpu_.side->trial_pending) return;
    gpu_.side->trial_pending = false;
    if (!notes_ || !notes_->trial_guard) return;
    gpu_.side->trial.reset();
    gpu_.side->trial = gpu_trial::Ticket::open(notes_->trial_guard);
}

void HybridRenderBackend::count_trial_frame(pennon_platform::Instant now) {
    if (!gpu_.side || !gpu_.side->trial) return;
    if (gpu_.side->trial->gpu_frame(now)) gpu_.side->trial.reset();
}

void HybridRenderBackend::close_idle_trial(pennon_platform::Instant now) {
    if (!gpu_.side || !gpu_.side->trial) return;
    if (now < gpu_.side->trial->opened() || now - gpu_.side->trial->opened() < std::chrono::seconds(30)) return;
    gpu_.side->trial.reset();
    gpu_.side->trial_pending = true;
    PENNON_DEBUG(kNotesTarget, "GPU trial (KX-151): closed, the GPU side unused; opens at its next frame");
}

void HybridRenderBackend::note_hang_of_loss(std::string_view loss_text) {
    const auto& info = (gpu_.side ? gpu_.side->descriptors : gpu_.device)->info;
    const auto path = notes_ ? notes_->hung_note_path : std::nullopt;
    // What the note said before, put back should the next device show the
    // hang was the change's.
    std::optional<std::string> earlier;
    if (path) {
        if (auto text = read_note_file(*path)) earlier = std::move(*text);
    }
    hung(path, info, machine_.machine_memory, loss_text);
    if (path && machine_.machine_memory) memory_->pending_hang() = PendingHang{info, std::move(earlier), false};
}

}  // namespace pennon_render_software::hybrid
