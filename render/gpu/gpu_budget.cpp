// The GPU backend's memory: the texture budget from the RAM size, the GPU
// memory limit and where it comes from, the texture pools made from the
// budget, and letting go of what is kept only for speed.
#include "base/log.hpp"
#include "render/gpu/active_frame.hpp"
#include "render/gpu/descriptors.hpp"
#include "render/gpu/gpu_backend.hpp"
#include "render/gpu/picture_target.hpp"
#include "render/gpu/readback.hpp"
#include "render/gpu/spare_textures.hpp"
#include "render/gpu/surface.hpp"

#include <algorithm>

namespace pennon_render_gpu {

namespace {
constexpr const char* kTarget = "pennon_render_gpu::backend";
constexpr std::uint64_t kMiB = 1u << 20;
constexpr std::uint16_t kReasonOutOfMemory = 0x0080;
}  // namespace

template <class T>
void GpuRenderBackend<T>::set_system_memory(std::uint64_t ram) {
    std::uint64_t b = std::clamp<std::uint64_t>(ram / 8, 256 * kMiB, 2048 * kMiB);
    auto share = env_("PENNON_GPU_TEXTURE_SHARE");
    if (!(share && *share == "0") && budget_.source == Budget::Source::Driver && budget_.value / 4 > b) {
        b = std::min<std::uint64_t>(budget_.value / 4, 8192 * kMiB);
        PENNON_INFO(kTarget,
                    "Temporary textures: up to {} MB, a quarter of the GPU's own memory (PENNON_GPU_TEXTURE_SHARE=0 "
                    "turns this off)",
                    b >> 20);
    }
    texture_budget_ = b;
    system_memory_ = ram;
    rebuild_texture_pools();
    if (budget_.source == Budget::Source::System || budget_.source == Budget::Source::Unknown) {
        budget_ = Budget{Budget::Source::System, ram / 4, 0, std::nullopt};
        apply_budget();
    }
}

template <class T>
void GpuRenderBackend<T>::set_frontend_budget(std::uint64_t bytes) {
    budget_ = Budget{Budget::Source::Frontend, bytes, 0, std::nullopt};
    apply_budget();
}

template <class T>
void GpuRenderBackend<T>::apply_budget() {
    const auto forced = perf::budget_override();
    std::optional<std::uint64_t> limit;
    switch (budget_.source) {
        case Budget::Source::Frontend:
        case Budget::Source::System: limit = budget_.value; break;
        case Budget::Source::Driver: limit = std::max(budget_.value, budget_.grown); break;
        case Budget::Source::Unknown: limit = budget_.ran_out_at; break;
    }
    if (limit && budget_.ran_out_at) limit = std::min(*limit, *budget_.ran_out_at);
    if (forced) limit = forced;
    descriptors_->memory->ceiling.store(limit.value_or(UINT64_MAX));
    if (!limit) {
        PENNON_DEBUG(kTarget, "GPU memory: no limit known");
        return;
    }
    const std::uint64_t mb = *limit >> 20;
    switch (budget_.source) {
        case Budget::Source::Frontend: PENNON_INFO(kTarget, "GPU memory: up to {} MB, as the frontend says", mb); break;
        case Budget::Source::Driver:
            PENNON_INFO(kTarget, "GPU memory: up to {} MB, the driver's budget being {} MB", mb, budget_.value >> 20);
            break;
        case Budget::Source::System:
            PENNON_INFO(kTarget, "GPU memory: up to {} MB, a share of the system's ({} MB)", mb, budget_.value >> 20);
            break;
        case Budget::Source::Unknown: PENNON_INFO(kTarget, "GPU memory: up to {} MB, since it ran out", mb); break;
    }
}

template <class T>
void GpuRenderBackend<T>::rebuild_texture_pools() {
    // Vulkan devices keep the textures of steady sizes; only some GL drivers are unchecked there.
    const bool steady = descriptors_->backend != pennon_webgpu::Api::Gl;
    const std::uint64_t b = texture_budget_;
    if (steady_said_ != steady) {
        steady_said_ = steady;
        if (steady)
            PENNON_INFO(kTarget,
                        "Steady offscreen texture sizes kept: the textures of sizes asked for in each of the last {} "
                        "frames stay for the next outside the idle budget, up to {} MB (a sixteenth of the texture "
                        "budget) while memory has room, and within it go last",
                        2, b >> 24);
        else
            PENNON_INFO(kTarget, "Steady offscreen texture sizes not kept past the idle budget: {}",
                        "with GL on PowerVR, Mali-T and Adreno 3xx, more render textures alive is unchecked");
    }
    frame_pool_ = std::make_unique<TexturePool>(60, b >> 3);
    offscreen_pool_ = std::make_unique<TexturePool>(8, b >> 4);
    filter_pool_ = std::make_unique<TexturePool>(8, std::min<std::uint64_t>(b >> 4, 60 * kMiB));
}

template <class T>
void GpuRenderBackend<T>::release_unused_memory() {
    spare_textures_->release();
    if (frame_twins_->bytes() != 0) {
        const double mb = static_cast<double>(frame_twins_->bytes()) / 1048576.0;
        frame_twins_->release();
        new_picture(kReasonOutOfMemory);
        PENNON_INFO(kTarget,
                    "Memory: let go of {:.1f} MB of refused caches' GPU textures kept for the next frame (the next "
                    "frame is drawn whole)",
                    mb);
    }
    frame_pool_->release_idle();
    offscreen_pool_->release_idle();
    filter_pool_->release_idle();
    active_frame_->transforms.release_free();
}

template <class T>
std::pair<bool, float> GpuRenderBackend<T>::memory_saving() const {
    return {budget_.source == Budget::Source::Driver, 1.0f};
}

template <class T>
void GpuRenderBackend<T>::release_unused(bool) {
    release_unused_memory();
}

template void GpuRenderBackend<PictureTarget>::set_system_memory(std::uint64_t);
template void GpuRenderBackend<PictureTarget>::set_frontend_budget(std::uint64_t);
template void GpuRenderBackend<PictureTarget>::apply_budget();
template void GpuRenderBackend<PictureTarget>::rebuild_texture_pools();
template void GpuRenderBackend<PictureTarget>::release_unused_memory();
template std::pair<bool, float> GpuRenderBackend<PictureTarget>::memory_saving() const;
template void GpuRenderBackend<PictureTarget>::release_unused(bool);

}  // namespace pennon_render_gpu
