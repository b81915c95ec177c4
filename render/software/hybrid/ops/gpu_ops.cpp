// The operations that reach the GPU side: drawing textures only the GPU holds
// into bitmaps, Stage3D contexts and Pixel Bender shaders; their results are
// read back into the CPU bitmaps, which every handle of the player is.
#include <fmt/format.h>

#include "base/log.hpp"
#include "base/try.hpp"
#include "render/software/backend/soft_sync_internal.hpp"
#include "render/software/hybrid/hybrid_backend.hpp"
#include "render/software/hybrid/twins/shape_twin.hpp"
#include "render/software/hybrid/twins/to_gpu.hpp"
#include "render/software/hybrid/twins/twin.hpp"

namespace pennon_render_software::hybrid {

namespace {

constexpr std::string_view kOpsTarget = "pennon_render_software::hybrid";
using pennon_render::Error;
using pennon_render::ErrorKind;

Error no_texture() { return Error::of(ErrorKind::Unimplemented, "no texture on the GPU"); }

}  // namespace

// Goes through the scaled overload at 1.0 so that the shape's source is kept for the GPU here too.
pennon_render::ShapeHandle HybridRenderBackend::register_shape(const pennon_render::DistilledShape& shape,
                                                               pennon_render::BitmapSource& bitmaps) {
    return register_shape_with_scale(shape, bitmaps, 1.0f);
}

pennon_render::ShapeHandle HybridRenderBackend::register_shape_with_scale(const pennon_render::DistilledShape& shape,
                                                                          pennon_render::BitmapSource& bitmaps,
                                                                          float scale) {
    auto handle = cpu_->register_shape_with_scale(shape, bitmaps, scale);
    // The CPU renderer's handle is the one given out; the kept source is there for the GPU side,
    // so it is skipped when raster is off.
    if (!raster_off_) keep_shape_source(handle, shape, bitmaps, *this, scale);
    return handle;
}

// Returns null when the GPU path fails, after a warning, so the caller must check the handle.
// Commands without GPU-only textures never reach that path.
std::unique_ptr<pennon_render::SyncHandle> HybridRenderBackend::render_offscreen(pennon_render::BitmapHandle target,
                                                                                 pennon_render::CommandList commands,
                                                                                 pennon_render::StageQuality quality,
                                                                                 pennon_render::PixelRegion region) {
    if (!draws_gpu_textures(commands))
        return cpu_->render_offscreen(std::move(target), std::move(commands), quality, region);
    // Run at once; wrapping the steps lets each failure leave as an Error and meet the single
    // warning below.
    auto drawn = [&]() -> std::expected<std::unique_ptr<pennon_render::SyncHandle>, Error> {
        auto side = gpu_for_objects("Drawing the GPU's textures");
        PENNON_TRY_VOID(side);
        GpuSide& s = side->get();
        auto twin = twin_bitmap(s, target);
        if (!twin) return std::unexpected(no_texture());
        auto sync = s.renderer->render_offscreen(*twin, to_gpu(s, commands), quality, region);
        if (!sync) return std::unexpected(no_texture());
        // The CPU renderer is waited for before the GPU's result is taken into target, a bitmap
        // that renderer also uses.
        cpu_->wait();
        PENNON_TRY_VOID(take_from_gpu(target, std::move(sync)));
        // The result already belongs to the CPU bitmap by now, so the caller gets a soft handle
        // over the same region and not the GPU's own.
        return std::make_unique<SoftSyncHandle>(SoftSync{target, region});
    }();
    if (!drawn) {
        PENNON_WARN(kOpsTarget, "Couldn't draw into a bitmap on the GPU: {}", drawn.error());
        return nullptr;
    }
    return std::move(*drawn);
}

// Fails with the GPU side's error when there is none to be had. The context comes straight from
// the GPU renderer, with no CPU counterpart.
std::expected<std::unique_ptr<pennon_render::Context3D>, pennon_render::Error> HybridRenderBackend::create_context3d(
    pennon_render::Stage3DProfile profile) {
    auto side = gpu_for_objects("Stage3D");
    PENNON_TRY_VOID(side);
    return side->get().renderer->create_context3d(profile);
}

std::expected<pennon_pixel_bender::PixelBenderShaderHandle, pennon_render::Error>
HybridRenderBackend::compile_pixelbender_shader(pennon_pixel_bender::PixelBenderShader shader) {
    if (raster_off_) {
        auto compiled = cpu_->compile_pixelbender_shader(std::move(shader));
        // Remembered so that run_pixelbender_shader and is_filter_supported can tell these shaders
        // from the GPU's. The entries are weak and don't keep a shader alive.
        if (compiled) cpu_shaders_.push_back(*compiled);
        return compiled;
    }
    auto side = gpu_for("Pixel Bender shaders");
    PENNON_TRY_VOID(side);
    return side->get().renderer->compile_pixelbender_shader(std::move(shader));
}

bool HybridRenderBackend::compiled_on_cpu(const pennon_pixel_bender::PixelBenderShaderHandle& shader) const {
    // Two handles of which neither orders before the other share one owner, so this compares
    // identity without locking the weak entry. The expired check keeps an empty handle from
    // matching an empty entry.
    for (const auto& w : cpu_shaders_)
        if (!w.owner_before(shader) && !shader.owner_before(w) && !w.expired()) return true;
    return false;
}

std::expected<pennon_render::PixelBenderRunResult, pennon_render::Error> HybridRenderBackend::run_pixelbender_shader(
    const pennon_pixel_bender::PixelBenderShaderHandle& shader,
    std::span<const pennon_render::PixelBenderShaderArgument> args, const pennon_render::PixelBenderOutput& output) {
    // Refused before a GPU side is asked for, since a shader the CPU compiled is not one the GPU
    // renderer made.
    if (compiled_on_cpu(shader)) return std::unexpected(Error::of(ErrorKind::Unimplemented, "run_pixelbender_shader"));
    auto side = gpu_for("Pixel Bender shaders");
    PENNON_TRY_VOID(side);
    GpuSide& s = side->get();
    auto gpu_args = args_to_gpu(s, args);
    if (!gpu_args) return std::unexpected(no_texture());
    const auto* target = std::get_if<pennon_render::BitmapHandle>(&output);
    // An output that is not a soft bitmap has no twin to draw into and nothing to read back, so
    // the GPU renderer's result is returned as it is.
    if (target == nullptr || as_soft_bitmap(*target) == nullptr) {
        return s.renderer->run_pixelbender_shader(shader, *gpu_args, output);
    }
    // The shader draws into the GPU twin of the target; the pixels come back to the CPU bitmap
    // further down.
    auto twin = twin_bitmap(s, *target);
    if (!twin) return std::unexpected(no_texture());
    auto ran = s.renderer->run_pixelbender_shader(shader, *gpu_args, pennon_render::PixelBenderOutput{*twin});
    PENNON_TRY_VOID(ran);
    auto* sync = std::get_if<std::unique_ptr<pennon_render::SyncHandle>>(&*ran);
    // Only a sync handle stands for pixels still to be fetched; another kind of result is already
    // complete.
    if (sync == nullptr) return ran;
    cpu_->wait();
    PENNON_TRY_VOID(take_from_gpu(*target, std::move(*sync)));
    // The GPU's sync was used up by take_from_gpu, so a new one made from the target takes its
    // place.
    return pennon_render::PixelBenderRunResult{
        std::unique_ptr<pennon_render::SyncHandle>(std::make_unique<SoftSyncHandle>(sync_of(*target)))};
}

}  // namespace pennon_render_software::hybrid
