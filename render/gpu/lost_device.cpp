// A lost device: frames dropped, a replacement asked for at most once a
// second (only probed: the owner installs it), and moving onto a new device set.
#include "base/log.hpp"
#include "platform/clock.hpp"
#include "render/gpu/active_frame.hpp"
#include "render/gpu/cache_pages.hpp"
#include "render/gpu/device/descriptors.hpp"
#include "render/gpu/device/device_request.hpp"
#include "render/gpu/device/gpu_jobs.hpp"
#include "render/gpu/frame/surface.hpp"
#include "render/gpu/glyphs/glyph_atlas.hpp"
#include "render/gpu/gpu_backend.hpp"
#include "render/gpu/partial_redraw.hpp"
#include "render/gpu/picture_target.hpp"
#include "render/gpu/pipelines/pipelines.hpp"
#include "render/gpu/readback.hpp"
#include "render/gpu/shape_queue.hpp"
#include "render/gpu/spare_textures.hpp"
#include "render/gpu/view_target.hpp"

namespace pennon_render_gpu {

namespace {
constexpr const char* kLostDeviceTarget = "pennon_render_gpu::backend";
}

template <class T>
void GpuRenderBackend<T>::replace_lost_device() {
    // The pages' textures belong to the dead device.
    cache_pages_->forget();
    const auto now = pennon_platform::now();
    // A clock that went backwards counts as not a second yet.
    const bool due =
        !replace_tried_at_ || (now >= *replace_tried_at_ && now - *replace_tried_at_ >= std::chrono::seconds(1));
    if (due) {
        replace_tried_at_ = now;
        ++replace_requests_;
        auto& d = *descriptors_;
        // The old device's background jobs (a warm-up, a cache save) end first, for a bounded time.
        gpu_jobs::wait_for_finish();
        auto made =
            request_adapter_and_device(pennon_webgpu::api_bit(d.backend), d.instance, nullptr, power_preference_);
        // Only a probe: what came is let go of at once, and the owner installs a new device set.
        if (!made) PENNON_WARN(kLostDeviceTarget, "Couldn't replace the lost GPU yet: {}", made.error());
    }
    dropped_frame_ = true;
    new_picture(reason::kLost);
}

template <class T>
void GpuRenderBackend<T>::use_device(std::shared_ptr<Descriptors> descriptors, T target) {
    // The old device's background jobs finish first, for a bounded time.
    gpu_jobs::wait_for_finish();
    target_ = std::move(target);
    target_fitted_ = true;
    oom_count_->store(0);
    descriptors->memory->ceiling.store(descriptors_->memory->ceiling.load());
    // The old device's work goes with it.
    cache_pages_->forget();
    active_frame_.reset();
    descriptors_ = std::move(descriptors);
    auto& d = *descriptors_;
    drawing_state(d);
    surface_ = {target_.format(), target_.width(), target_.height(),
                descriptors_->quality_sample_count(surface_.quality, target_.format()), surface_.quality};
    surface_drawing_.reset();
    shapes_ = std::make_unique<ShapeQueue>();
    if (glyphs_) glyphs_->reset();
    rebuild_texture_pools();
    spare_textures_ = std::make_shared<SpareTextures>(0);
    frame_twins_ = std::make_shared<SpareTextures>(UINT64_MAX);
    stale_cleared_.clear();
    readback_pool_ = ReadbackPool::create();
    active_frame_ = std::make_unique<ActiveFrame>(d);
    profiler_ = std::make_unique<GpuProfiler>(d.device, gpu_passes_.has_value());
    active_frame_->profiler = profiler_.get();
    replace_tried_at_.reset();
    ++cache_generation_;
    dropped_frame_ = true;
    new_picture(reason::kLost);
    // The old warm-up's handle is dropped, not cancelled.
    if (warm_up_) start_warm_up();
}

template <class T>
void GpuRenderBackend<T>::replace_device(std::shared_ptr<Descriptors> descriptors, T target) {
    descriptors->keep_pipeline_settings_of(*descriptors_);
    use_device(std::move(descriptors), std::move(target));
    last_commands_.reset();
}

template <class T>
void GpuRenderBackend<T>::start_warm_up() {
    warm_up_ = warm_up_pipelines(descriptors_, target_.format());
}

template void GpuRenderBackend<PictureTarget>::replace_lost_device();
template void GpuRenderBackend<PictureTarget>::start_warm_up();
template void GpuRenderBackend<PictureTarget>::use_device(std::shared_ptr<Descriptors>, PictureTarget);
template void GpuRenderBackend<PictureTarget>::replace_device(std::shared_ptr<Descriptors>, PictureTarget);
template void GpuRenderBackend<ViewTarget>::replace_lost_device();
template void GpuRenderBackend<ViewTarget>::start_warm_up();
template void GpuRenderBackend<ViewTarget>::use_device(std::shared_ptr<Descriptors>, ViewTarget);
template void GpuRenderBackend<ViewTarget>::replace_device(std::shared_ptr<Descriptors>, ViewTarget);

}  // namespace pennon_render_gpu
