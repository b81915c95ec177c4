// BitmapData.applyFilter on the GPU: a filter drawn from a region of one
// bitmap's texture and copied into another at a point.
#include "base/panic.hpp"
#include "render/gpu/active_frame.hpp"
#include "render/gpu/cache_pages.hpp"
#include "render/gpu/device/descriptors.hpp"
#include "render/gpu/filters/filters.hpp"
#include "render/gpu/gpu_backend.hpp"
#include "render/gpu/gpu_texture.hpp"
#include "render/gpu/picture_target.hpp"
#include "render/gpu/readback.hpp"
#include "render/gpu/texture_pool.hpp"
#include "render/gpu/view_target.hpp"

#include <algorithm>

namespace pennon_render_gpu {

namespace wgpu = pennon_webgpu;
using pennon_render::BitmapHandle;
using pennon_render::Filter;
using pennon_render::SyncHandle;

namespace {

// Per axis: where the copy starts in the output, where it lands in the destination, and how much.
struct FilterCopyAxis {
    // The defaults describe an empty copy; a size of 0 means that output and destination don't
    // overlap on this axis.
    std::uint32_t from = 0, to = 0, size = 0;
};
// A negative point cuts off the start of the output; a positive one shifts where it lands. With
// output 10 and destination 20, point -3 gives from 3, to 0, size 7, and point 15 gives from 0, to
// 15, size 5.
FilterCopyAxis filter_copy_axis(std::int32_t point, std::uint32_t output, std::uint32_t dest) {
    FilterCopyAxis a;
    // Widened to 64 bits before negating, since the lowest 32-bit value has no positive
    // counterpart. The size can also go below zero here, when the point lies beyond the
    // destination.
    const std::int64_t s = point < 0 ? -std::int64_t{point} : 0, t = point > 0 ? point : 0;
    const std::int64_t size = std::min<std::int64_t>(std::int64_t{output} - s, std::int64_t{dest} - t);
    a.from = static_cast<std::uint32_t>(std::min<std::int64_t>(s, UINT32_MAX));
    a.to = static_cast<std::uint32_t>(std::min<std::int64_t>(t, UINT32_MAX));
    a.size = size > 0 ? static_cast<std::uint32_t>(size) : 0;
    return a;
}

}  // namespace

template <class T>
bool GpuRenderBackend<T>::is_filter_supported(const Filter& filter) const {
    // Bevel, blur, colour matrix, displacement map, drop shadow and glow.
    constexpr std::uint32_t kSupported = 0x277;
    // The filter's variant index picks a bit of the mask: index 3 finds 0 and is refused, index 9
    // finds 1. The bound comes first because shifting a 32-bit value by 32 or more is undefined.
    const auto index = filter.value.index();
    return index < 32 && ((kSupported >> index) & 1) != 0;
}

// Records the filter and the copy into the open batch, and returns a handle covering the whole
// destination. The result is null when a bitmap is absent or needs remaking, when the filter gives
// no output, or when nothing lands inside the destination, so callers must expect null.
template <class T>
std::unique_ptr<SyncHandle> GpuRenderBackend<T>::apply_filter(
    BitmapHandle source, std::pair<std::uint32_t, std::uint32_t> point, std::pair<std::uint32_t, std::uint32_t> size,
    BitmapHandle dest, std::pair<std::uint32_t, std::uint32_t> dest_point, const Filter& filter) {
    auto& d = *descriptors_;
    settle();
    offscreen_pool_->release_refused(d);
    ++picture_generation_;
    if (!source || !dest || source->needs_remaking() || dest->needs_remaking()) return nullptr;
    auto* from = dynamic_cast<Texture*>(source.get());
    auto* into = dynamic_cast<Texture*>(dest.get());
    if (!from || !into) pennon::panic("apply_filter was given a bitmap of another renderer");
    // Raised before anything is drawn, so the version changes even when a later return copies
    // nothing.
    ++into->version;
    auto& frame = *active_frame_;
    // The destination needs this as much as the source, because its pixels outside the copied
    // rectangle stay. If both are the same texture, the second round finds it already done.
    for (Texture* t : {from, into}) {
        if (!t->stale) continue;
        clear_spare(t->texture);
        t->stale = false;
    }
    // A source on a shared cache page is read from a texture of its own; the
    // destination's own texture takes the result, so it leaves any page.
    copy_out(*from, frame.encoder);
    into->resident.reset();
    const auto dest_size = wgpu::texture_descriptor(into->texture).size;
    FilterSource region{
        from->texture, {point.first, point.second}, {size.first, size.second}, {size.first, size.second}};
    // The filter's output is a separate texture that is copied over afterwards, so the source and
    // the destination may be the same bitmap.
    auto output =
        filters_of(d).apply(d, frame.encoder, *offscreen_pool_, frame.uploads, region, filter, shader_filters_.get());
    if (!output) return nullptr;
    // The destination point arrives unsigned but carries signed coordinates: 4294967293 becomes -3
    // and trims three pixels off the output's start.
    const auto x = filter_copy_axis(static_cast<std::int32_t>(dest_point.first), output->width(), dest_size.width);
    const auto y = filter_copy_axis(static_cast<std::int32_t>(dest_point.second), output->height(), dest_size.height);
    if (x.size == 0 || y.size == 0) return nullptr;
    frame.encoder.copy_texture_to_texture({output->texture(), 0, {x.from, y.from, 0}},
                                          {into->texture, 0, {x.to, y.to, 0}}, {x.size, y.size, 1});
    // Keeps one batch from growing without limit. The copy above is already recorded and so goes
    // along, and open_submission sets the count back to 0.
    if (++frame.caches_since_submit >= 101) frame.submit_direct(d);
    memory_wait();
    TextureTarget target{into->texture,
                         {dest_size.width, dest_size.height, 1},
                         wgpu::TextureFormat::Rgba8Unorm,
                         0,
                         0,
                         dest_size.width,
                         dest_size.height,
                         {}};
    // The output can be let go now that the copy out of it is recorded.
    output.reset();
    target.texture = nullptr;
    // `dest` is moved into the handle, and `into` is a bare pointer obtained from it, so this must
    // stay the last step that needs either.
    return make_queue_sync_handle(std::move(target), std::nullopt, std::move(dest),
                                  pennon_render::PixelRegion::for_whole_size(dest_size.width, dest_size.height));
}

// The template bodies are in this source file, so each target type has to be instantiated here;
// another target, or a changed signature, needs these lines updated or linking fails.
template bool GpuRenderBackend<PictureTarget>::is_filter_supported(const Filter&) const;
template std::unique_ptr<SyncHandle> GpuRenderBackend<PictureTarget>::apply_filter(
    BitmapHandle, std::pair<std::uint32_t, std::uint32_t>, std::pair<std::uint32_t, std::uint32_t>, BitmapHandle,
    std::pair<std::uint32_t, std::uint32_t>, const Filter&);
template bool GpuRenderBackend<ViewTarget>::is_filter_supported(const Filter&) const;
template std::unique_ptr<SyncHandle> GpuRenderBackend<ViewTarget>::apply_filter(
    BitmapHandle, std::pair<std::uint32_t, std::uint32_t>, std::pair<std::uint32_t, std::uint32_t>, BitmapHandle,
    std::pair<std::uint32_t, std::uint32_t>, const Filter&);

}  // namespace pennon_render_gpu
