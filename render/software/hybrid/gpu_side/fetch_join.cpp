// The framebuffer-fetch self-check over the GPU side's life: started once per
// device set when the side is made (Vulkan with fetch on), its answer looked
// for at each frame; a failure turns fetch off and lets the side go so that it
// is made again without it.
#include "base/log.hpp"
#include "render/gpu/device/descriptors.hpp"
#include "render/software/hybrid/hybrid_backend.hpp"

namespace pennon_render_software::hybrid {

namespace {

constexpr std::string_view kFetchJoinTarget = "pennon_render_software::hybrid";
constexpr std::uint32_t kFetchRuns = 3;

}  // namespace

void HybridRenderBackend::start_fetch_check() {
    if (!gpu_.device || fetch_decided_for_ == gpu_.device.get()) return;
    fetch_decided_for_ = gpu_.device.get();
    fetch_check_.reset();
    auto& d = *gpu_.device;
    // A software driver's compiler has crashed when pipelines were made on
    // several threads at once: the check's objects aren't made beside frames there.
    if (d.device.adapter_info().device_type == pennon_webgpu::DeviceType::Cpu && !fetch_runs_for_test_) return;
    const bool vulkan = d.backend == pennon_webgpu::Api::Vulkan;
    const bool fetch_on = d.fetch_supported && !d.fetch_failed.load();
    if (!vulkan || !fetch_on) {
        if (vulkan)
            PENNON_INFO(kFetchJoinTarget, "Fetch self-check (KX-234): not run on {} ({})", d.info.name,
                        "framebuffer fetch is off");
        return;
    }
    auto runs = fetch_runs_for_test_ ? fetch_runs_for_test_()
                                     : self_check::device_fetch_runs(
                                           gpu_.device, pennon_webgpu::TextureFormat::Rgba8Unorm,
                                           d.quality_sample_count(quality_, pennon_webgpu::TextureFormat::Rgba8Unorm));
    if (!runs) {
        PENNON_INFO(kFetchJoinTarget,
                    "Fetch self-check (KX-234) on {} ({}, Vulkan): not available (its thread couldn't be started); "
                    "framebuffer fetch stays on",
                    d.info.name, d.info.driver_info);
        return;
    }
    fetch_check_.emplace(std::move(runs), pennon_platform::now(), kFetchRuns);
}

void HybridRenderBackend::poll_fetch(pennon_platform::Instant now) {
    if (!fetch_check_ || !gpu_.device) return;
    auto& d = *gpu_.device;
    self_check::FetchNames names{d.info.name, d.info.driver_info, d.info.driver, d.backdrop_draws()};
    const auto verdict = fetch_check_->poll(now, names);
    if (!verdict) return;
    fetch_check_.reset();
    if (const auto reason = self_check::apply_fetch_verdict(d, *verdict)) {
        release_gpu_now(*reason);
        note_gpu_count();
    }
}

}  // namespace pennon_render_software::hybrid
