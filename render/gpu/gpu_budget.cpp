// The GPU backend's memory: the texture budget from the RAM size, the GPU
// memory limit and where it comes from, the texture pools made from the
// budget, and letting go of what is kept only for speed.
#include "base/log.hpp"
#include "render/gpu/active_frame.hpp"
#include "render/gpu/cache_pages.hpp"
#include "render/gpu/device/descriptors.hpp"
#include "render/gpu/device/memory_hints.hpp"
#include "render/gpu/filters/filters.hpp"
#include "render/gpu/frame/cache_atlas.hpp"
#include "render/gpu/frame/surface.hpp"
#include "render/gpu/gpu_backend.hpp"
#include "render/gpu/gpu_texture.hpp"
#include "render/gpu/picture_target.hpp"
#include "render/gpu/readback.hpp"
#include "render/gpu/spare_textures.hpp"
#include "render/gpu/view_target.hpp"

#include <algorithm>
#include <mutex>

namespace pennon_render_gpu {

namespace {
constexpr const char* kGpuBudgetTarget = "pennon_render_gpu::backend";
constexpr std::uint64_t kMiB = 1u << 20;
constexpr std::uint16_t kReasonOutOfMemory = 0x0080;
}  // namespace

// The texture budget is an eighth of the RAM, held between 256 MiB and 2 GiB: 8 GiB of RAM gives 1
// GiB, 1 GiB of RAM gives the floor of 256 MiB. A driver figure known by the time of this call can
// raise it further; one that arrives later leaves it alone until the next call.
template <class T>
void GpuRenderBackend<T>::set_system_memory(std::uint64_t ram) {
    std::uint64_t b = std::clamp<std::uint64_t>(ram / 8, 256 * kMiB, 2048 * kMiB);
    auto share = env_("PENNON_GPU_TEXTURE_SHARE");
    // The driver's figure can only raise the budget, up to 8 GiB. With 16 GiB of RAM and a driver
    // budget of 24 GiB, the 2 GiB from the RAM becomes 6 GiB.
    if (!(share && *share == "0") && budget_.source == GpuBudget::Source::Driver && budget_.value / 4 > b) {
        b = std::min<std::uint64_t>(budget_.value / 4, 8192 * kMiB);
        PENNON_INFO(kGpuBudgetTarget,
                    "Temporary textures: up to {} MB, a quarter of the GPU's own memory (PENNON_GPU_TEXTURE_SHARE=0 "
                    "turns this off)",
                    b >> 20);
    }
    texture_budget_ = b;
    system_memory_ = ram;
    // The pools take their sizes from `texture_budget_` when they are built, so it has to be
    // stored first.
    rebuild_texture_pools();
    // A figure from the driver or the frontend outranks this estimate and stays; a quarter of the
    // RAM replaces only an unknown limit or an earlier estimate of the same kind.
    if (budget_.source == GpuBudget::Source::System || budget_.source == GpuBudget::Source::Unknown) {
        budget_ = GpuBudget{GpuBudget::Source::System, ram / 4, 0, std::nullopt, 0};
        apply_budget();
    }
}

// Replaces whatever figure was held, the driver's included. The texture budget and the pools keep
// their sizes.
template <class T>
void GpuRenderBackend<T>::set_frontend_budget(std::uint64_t bytes) {
    budget_ = GpuBudget{GpuBudget::Source::Frontend, bytes, 0, std::nullopt, 0};
    apply_budget();
}

template <class T>
void GpuRenderBackend<T>::apply_budget() {
    const auto forced = perf::budget_override();
    std::optional<std::uint64_t> limit = budget_.limit();
    // The override beats every source, and it also supplies a limit where the budget has none.
    if (forced) limit = forced;
    // Stored before the early return, so that losing the limit also lifts a ceiling published
    // earlier; the largest 64-bit value stands for no limit.
    descriptors_->memory->ceiling.store(limit.value_or(UINT64_MAX));
    if (!limit) {
        PENNON_DEBUG(kGpuBudgetTarget, "GPU memory: no limit known");
        return;
    }
    const std::uint64_t mb = *limit >> 20;
    switch (budget_.source) {
        case GpuBudget::Source::Frontend:
            PENNON_INFO(kGpuBudgetTarget, "GPU memory: up to {} MB, as the frontend says", mb);
            break;
        case GpuBudget::Source::Driver:
            PENNON_INFO(kGpuBudgetTarget, "GPU memory: up to {} MB, the driver's budget being {} MB", mb,
                        budget_.value >> 20);
            break;
        case GpuBudget::Source::System:
            PENNON_INFO(kGpuBudgetTarget, "GPU memory: up to {} MB, a share of the system's ({} MB)", mb,
                        budget_.value >> 20);
            break;
        case GpuBudget::Source::Unknown:
            PENNON_INFO(kGpuBudgetTarget, "GPU memory: up to {} MB, since it ran out", mb);
            break;
    }
}

template <class T>
void GpuRenderBackend<T>::rebuild_texture_pools() {
    // Vulkan devices keep the textures of steady sizes; only some GL drivers are unchecked there.
    const bool steady = descriptors_->backend != pennon_webgpu::Api::Gl;
    const std::uint64_t b = texture_budget_;
    // `steady_said_` starts empty, so the first build logs one of the two messages; later builds
    // log only when the answer changes, as after a move to a device with another backend.
    if (steady_said_ != steady) {
        steady_said_ = steady;
        if (steady)
            PENNON_INFO(kGpuBudgetTarget,
                        "Steady offscreen texture sizes kept: the textures of sizes asked for in each of the last {} "
                        "frames stay for the next outside the idle budget, up to {} MB (a sixteenth of the texture "
                        "budget) while memory has room, and within it go last",
                        2, b >> 24);
        else
            PENNON_INFO(kGpuBudgetTarget, "Steady offscreen texture sizes not kept past the idle budget: {}",
                        "with GL on PowerVR, Mali-T and Adreno 3xx, more render textures alive is unchecked");
    }
    // The sizes are fractions of the texture budget: at 1 GiB the frame pool gets 128 and 256 MiB,
    // the offscreen pool 64 MiB and the filter pool 60 MiB, its fixed cap being just under a
    // sixteenth. All three pools share one out-of-memory count.
    frame_pool_ = std::make_unique<TexturePool>(TexturePool::Settings{60, b >> 3, b >> 2, 0}, oom_count_);
    offscreen_pool_ =
        std::make_unique<TexturePool>(TexturePool::Settings{8, b >> 4, 0, steady ? b >> 4 : 0}, oom_count_);
    filter_pool_ = std::make_unique<TexturePool>(
        TexturePool::Settings{8, std::min<std::uint64_t>(b >> 4, 60 * kMiB), 0, 0}, oom_count_);
}

// Besides freeing at once, this sets a flag on the cache pages and may force a whole redraw, so it
// costs the next frame time. The backend stays usable: what goes here is made again on demand.
template <class T>
void GpuRenderBackend<T>::release_unused_memory() {
    cache_pages_->copy_all_out = true;
    spare_textures_->release();
    // The redraw is forced only when there were twins to lose. The size is read before the
    // release, which would otherwise leave nothing to report.
    if (frame_twins_->bytes() != 0) {
        const double mb = static_cast<double>(frame_twins_->bytes()) / 1048576.0;
        frame_twins_->release();
        new_picture(kReasonOutOfMemory);
        PENNON_INFO(kGpuBudgetTarget,
                    "Memory: let go of {:.1f} MB of refused caches' GPU textures kept for the next frame (the next "
                    "frame is drawn whole)",
                    mb);
    }
    // Each pool is drained until `release_oldest` finds nothing more to let go of.
    for (auto* pool : {frame_pool_.get(), offscreen_pool_.get(), filter_pool_.get()})
        while (pool->release_oldest()) {}
    readback_pool_->release_all();
    active_frame_->uploads.release_free();
    active_frame_->transforms.release_free();
}

template <class T>
void GpuRenderBackend<T>::clear_spare(const pennon_webgpu::Texture& texture) {
    pennon_webgpu::ColorAttachment clear;
    clear.view = texture;
    // The pass draws nothing; beginning it with this attachment does the clearing. It is only
    // recorded here and takes effect when the active frame's commands are submitted.
    active_frame_->encoder.begin_render_pass({"clear spare", {clear}}).end();
}

// Goes through the noted textures once and rebuilds the list from those still unsettled. With one
// dropped texture, one held by the atlas and one plain, a successful submission leaves only the
// atlas's; a failed one leaves the atlas's and the plain one, the latter with a new clear
// recorded.
template <class T>
void GpuRenderBackend<T>::settle_stale_cleared(bool submitted, const CacheAtlas* atlas) {
    auto entries = std::exchange(stale_cleared_, {});
    std::vector<std::weak_ptr<pennon_render::BitmapHandleImpl>> kept;
    for (auto& weak : entries) {
        // The list holds weak references, so being noted doesn't keep a texture alive; one dropped
        // meanwhile needs no clearing.
        auto handle = weak.lock();
        if (!handle) continue;
        auto* texture = dynamic_cast<Texture*>(handle.get());
        if (!texture || texture->needs_remaking()) continue;
        // The atlas writes the whole texture when it draws.
        if (atlas && atlas->holds(texture->texture)) {
            kept.push_back(std::move(weak));
            continue;
        }
        // Once a hand-over went through, the clear reached the GPU with it.
        if (submitted) continue;
        clear_spare(texture->texture);
        kept.push_back(std::move(weak));
    }
    stale_cleared_ = std::move(kept);
}

template <class T>
void GpuRenderBackend<T>::check_budget() {
    auto& d = *descriptors_;
    ++budget_frames_;
    const std::uint64_t counted = d.memory->in_use();
    const auto limit = budget_.limit();
    std::uint32_t frames = budget_frames_;
    // Growth by more than an eighth of the limit since the last check brings the next one forward:
    // with a limit of 1024 MB and 300 MB counted then, anything above 428 MB triggers it. The
    // early check passes 48 frames, like a regular one. Without a limit only the frame count
    // decides.
    if (limit && counted > budget_counted_ + *limit / 8) frames = 48;
    else if (budget_frames_ < 48) return;
    budget_frames_ = 0;
    budget_counted_ = counted;
    // The target is added at four bytes per pixel, so 1920 x 1080 adds 8,294,400 bytes. The
    // device's own figure wins when it is larger.
    const std::uint64_t target_bytes = std::uint64_t{target_.width()} * target_.height() * 4;
    const std::uint64_t in_use = std::max(counted + target_bytes, device_memory_in_use(d.device));
    // `room` receives the bytes in use beyond the backend's own count: 500 MB in use with 420 MB
    // counted stores 80 MB.
    d.memory->room.store(in_use > counted ? in_use - counted : 0);
    // Reading the flag also clears it, so one shortage counts in one check only. A shortage
    // between checks stays flagged until the next.
    const bool ran_out = d.out_of_memory_seen.exchange(false);
    auto report = d.memory_report ? d.memory_report() : std::nullopt;
    if (budget_.check(frames, in_use, ran_out, report)) apply_budget();
}

template <class T>
void GpuRenderBackend<T>::end_atlas_frame() {
    filter_pool_->end_frame(*descriptors_);
    // What the cache pages keep is allowed above the cap where the filter atlas has the pool to itself.
    constexpr std::uint64_t kCap = 60 * kMiB;
    const Filters& filters = filters_of(*descriptors_);
    // The allowance is zero unless blurs run in compute with a full-size limit set; the whole pool
    // then falls under the cap.
    const std::uint64_t allowance =
        filters.blur.compute && filters.blur.full_size_blur_limit != 0 ? cache_pages_->page_bytes()->load() : 0;
    if (descriptors_->backend != pennon_webgpu::Api::Gl) {
        const std::uint64_t gone = filter_pool_->release_idle_to(allowance, kCap);
        // Said once per target type, as each instantiation of the template has its own flag.
        static std::once_flag said;
        if (gone != 0)
            std::call_once(said, [&] {
                const std::uint64_t bytes = filter_pool_->idle_bytes();
                PENNON_INFO(
                    kGpuBudgetTarget,
                    "Filter atlas pool trimmed to its cap at a frame's end: {} MB let go of, the longest unused "
                    "and then the biggest first, {} MB kept (cap {} MB)",
                    gone >> 20, (bytes > allowance ? bytes - allowance : 0) >> 20, 60);
            });
    } else if (filter_pool_->idle_bytes() > allowance && filter_pool_->idle_bytes() - allowance > kCap) {
        while (filter_pool_->release_oldest()) {}
    }
}

template <class T>
std::optional<std::uint64_t> GpuRenderBackend<T>::cache_texture_limit() const {
    // A side length in texels, not a byte count.
    return descriptors_->limits.max_texture_dimension_2d;
}

template <class T>
std::optional<pennon_render::CacheDrawing> GpuRenderBackend<T>::cache_drawing() const {
    // The sample count is asked for rgba8, whatever format the target itself has.
    return pennon_render::CacheDrawing{
        surface_.quality,
        descriptors_->quality_sample_count(surface_.quality, pennon_webgpu::TextureFormat::Rgba8Unorm),
        cache_generation_};
}

template <class T>
std::pair<bool, float> GpuRenderBackend<T>::memory_saving() const {
    // Only a limit taken from the driver's budget turns saving on; the factor is the same in
    // either case.
    return {budget_.source == GpuBudget::Source::Driver, 1.0f};
}

template <class T>
void GpuRenderBackend<T>::release_unused(bool) {
    // Lets go of the same things whether or not the movie is hidden.
    release_unused_memory();
}

// The member templates are defined in this source file, so other sources can link to them only
// through these instantiations. A member added here needs a line for both target types.
template void GpuRenderBackend<PictureTarget>::end_atlas_frame();
template std::optional<std::uint64_t> GpuRenderBackend<PictureTarget>::cache_texture_limit() const;
template std::optional<pennon_render::CacheDrawing> GpuRenderBackend<PictureTarget>::cache_drawing() const;
template void GpuRenderBackend<PictureTarget>::set_system_memory(std::uint64_t);
template void GpuRenderBackend<PictureTarget>::set_frontend_budget(std::uint64_t);
template void GpuRenderBackend<PictureTarget>::apply_budget();
template void GpuRenderBackend<PictureTarget>::rebuild_texture_pools();
template void GpuRenderBackend<PictureTarget>::release_unused_memory();
template void GpuRenderBackend<PictureTarget>::clear_spare(const pennon_webgpu::Texture&);
template void GpuRenderBackend<PictureTarget>::settle_stale_cleared(bool, const CacheAtlas*);
template void GpuRenderBackend<PictureTarget>::check_budget();
template std::pair<bool, float> GpuRenderBackend<PictureTarget>::memory_saving() const;
template void GpuRenderBackend<PictureTarget>::release_unused(bool);
template void GpuRenderBackend<ViewTarget>::end_atlas_frame();
template std::optional<std::uint64_t> GpuRenderBackend<ViewTarget>::cache_texture_limit() const;
template std::optional<pennon_render::CacheDrawing> GpuRenderBackend<ViewTarget>::cache_drawing() const;
template void GpuRenderBackend<ViewTarget>::set_system_memory(std::uint64_t);
template void GpuRenderBackend<ViewTarget>::set_frontend_budget(std::uint64_t);
template void GpuRenderBackend<ViewTarget>::apply_budget();
template void GpuRenderBackend<ViewTarget>::rebuild_texture_pools();
template void GpuRenderBackend<ViewTarget>::release_unused_memory();
template void GpuRenderBackend<ViewTarget>::clear_spare(const pennon_webgpu::Texture&);
template void GpuRenderBackend<ViewTarget>::settle_stale_cleared(bool, const CacheAtlas*);
template void GpuRenderBackend<ViewTarget>::check_budget();
template std::pair<bool, float> GpuRenderBackend<ViewTarget>::memory_saving() const;
template void GpuRenderBackend<ViewTarget>::release_unused(bool);

}  // namespace pennon_render_gpu
