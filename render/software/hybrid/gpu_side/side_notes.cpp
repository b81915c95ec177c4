// The per-device notes joined to the GPU side: read when the backend learns
// its adapter, the trial's window kept over the side's first GPU frames, and a
// hang written down for the rest of the process and the next runs' log.
#include <fmt/format.h>

#include "base/log.hpp"
#include "render/gpu/device/descriptors.hpp"
#include "render/software/hybrid/hybrid_backend.hpp"
#include "render/software/hybrid/notes/hang_record.hpp"

#ifndef PENNON_HYBRID_VERSION
#define PENNON_HYBRID_VERSION "0"
#endif

namespace pennon_render_software::hybrid {

namespace {

constexpr std::string_view kNotesTarget = "pennon_render_software::hybrid";

}  // namespace

void HybridRenderBackend::open_notes_at_attach() {
    notes_.reset();
    if (!cache_folder_ || !gpu_.device) return;
    DeviceNotesInputs in;
    in.cache_folder = *cache_folder_;
    in.info = gpu_.device->info;
    in.machine_memory = machine_memory_;
    in.host = host_;
    in.version = PENNON_HYBRID_VERSION;
    in.raster_off = raster_off_;
    if (router_.pin() == Route::Cpu) in.kept_from_gpu = std::string("PENNON_ROUTE=cpu");
    notes_ = open_device_notes(in);
    raster_off_ = notes_->raster_off;
    if (notes_->trial_holds || notes_->hung_here) {
        // Nothing is drawn on the GPU this run: no pipelines made ahead for it.
        const auto [any, left] = stop_warm_up();
        if (any) say_pipelines_not_ahead(left);
    }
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

void HybridRenderBackend::note_hang_of_loss(std::string_view loss_text) {
    const auto& info = (gpu_.side ? gpu_.side->descriptors : gpu_.device)->info;
    hung(notes_ ? notes_->hung_note_path : std::nullopt, info, machine_memory_, loss_text);
}

}  // namespace pennon_render_software::hybrid
