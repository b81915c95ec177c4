// BitmapData.applyFilter with a Pixel Bender filter: the GPU side compiled its
// kernel, so it runs there on the bitmaps' twins and the destination is read
// back into its CPU pixels.
#include "base/log.hpp"
#include "base/try.hpp"
#include "render/software/backend/soft_sync_internal.hpp"
#include "render/software/hybrid/hybrid_backend.hpp"
#include "render/software/hybrid/twins/to_gpu.hpp"
#include "render/software/hybrid/twins/twin.hpp"

namespace pennon_render_software::hybrid {

// Collects each failure in the inner lambda as an error, so that one place logs the warning and
// turns it into a null handle. Null therefore means the filter wasn't applied here. Otherwise the
// handle returned belongs to dest on the CPU side, not to the GPU's own work.
std::unique_ptr<pennon_render::SyncHandle> HybridRenderBackend::apply_shader_filter_on_gpu(
    pennon_render::BitmapHandle source, std::pair<std::uint32_t, std::uint32_t> point,
    std::pair<std::uint32_t, std::uint32_t> size, pennon_render::BitmapHandle dest,
    std::pair<std::uint32_t, std::uint32_t> dest_point, const pennon_render::Filter& filter) {
    using pennon_render::Error;
    const auto no_twin = [] { return Error::of(pennon_render::ErrorKind::Unimplemented, "no texture on the GPU"); };
    auto ran = [&]() -> std::expected<std::unique_ptr<pennon_render::SyncHandle>, Error> {
        auto side = gpu_for("Pixel Bender filters");
        PENNON_TRY_VOID(side);
        GpuSide& s = side->get();
        auto from = twin_bitmap(s, source);
        auto to = twin_bitmap(s, dest);
        if (!from || !to) return std::unexpected(no_twin());
        auto gpu_filter = filter_to_gpu(s, filter);
        if (!gpu_filter) return std::unexpected(no_twin());
        // The GPU's sync handle is kept because the read-back below consumes it. A null one means
        // the filter didn't run, and dest is left untouched.
        auto sync = s.renderer->apply_filter(*from, point, size, *to, dest_point, *gpu_filter);
        if (!sync) return std::unexpected(Error::of(pennon_render::ErrorKind::Unimplemented, "the filter didn't run"));
        // The CPU side is waited for before dest's pixels are overwritten by the read-back, so
        // earlier CPU work doesn't mix with the GPU's result.
        cpu_->wait();
        PENNON_TRY_VOID(take_from_gpu(dest, std::move(sync)));
        return std::make_unique<SoftSyncHandle>(sync_of(dest));
    }();
    if (!ran) {
        PENNON_WARN("pennon_render_software::hybrid", "Couldn't run a Pixel Bender filter: {}", ran.error());
        return nullptr;
    }
    return std::move(*ran);
}

}  // namespace pennon_render_software::hybrid
