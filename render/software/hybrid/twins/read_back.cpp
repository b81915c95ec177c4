// A picture the GPU side drew into a bitmap's twin, read back into the
// bitmap's CPU pixels; the twin then counts as current.
#include <algorithm>

#include "base/try.hpp"
#include "render/software/hybrid/hybrid_backend.hpp"
#include "render/software/hybrid/twins/twin.hpp"

namespace pennon_render_software::hybrid {

// Order matters here: the read, then the CPU update, then the twin's stamp. An error at either of
// the first two returns early and leaves the twin's version as it was.
std::expected<void, pennon_render::Error> HybridRenderBackend::take_from_gpu(
    const pennon_render::BitmapHandle& handle, std::unique_ptr<pennon_render::SyncHandle> sync) {
    using pennon_render::Error;
    using pennon_render::ErrorKind;
    if (!gpu_.side) return std::unexpected(Error::of(ErrorKind::Unimplemented, "reading back without the GPU"));
    SoftBitmap& bitmap = soft_bitmap(handle);
    const std::uint32_t w = bitmap.width(), h = bitmap.height();
    auto bytes = read_from_gpu(*gpu_.side->renderer, std::move(sync), w, h);
    PENNON_TRY_VOID(bytes);
    auto updated = cpu_->update_texture(
        handle, pennon_render::Bitmap::make(w, h, pennon_render::BitmapFormat::Rgba, std::move(*bytes)),
        pennon_render::PixelRegion::for_whole_size(w, h));
    if (!updated) return updated;
    // A bitmap without a twin gets none here. The version is read after the update because
    // twin_bitmap takes an equal version to mean that nothing has to be uploaded.
    if (auto twin = take_twin(bitmap)) {
        twin->version = bitmap.version.load();
        put_twin(bitmap, std::move(twin));
    }
    return {};
}

std::expected<std::vector<std::uint8_t>, pennon_render::Error> HybridRenderBackend::read_from_gpu(
    GpuBackend& renderer, std::unique_ptr<pennon_render::SyncHandle> sync, std::uint32_t w, std::uint32_t h) {
    // Widened before multiplying: 40000 x 40000 x 4 is 6.4 billion, past 32 bits.
    const std::size_t want = std::size_t{w} * h * 4;
    std::vector<std::uint8_t> bytes;
    bytes.reserve(want);
    auto read =
        renderer.resolve_sync_handle(std::move(sync), [&](std::span<const std::uint8_t> rows, std::uint32_t stride) {
            const std::size_t row = std::size_t{w} * 4;
            // A step of 0 would leave `at` in place and the loop would not end.
            const std::size_t step = std::max<std::size_t>(stride, 1);
            // The rows may lie in a larger pooled buffer than this bitmap needs.
            for (std::size_t at = 0; at < rows.size() && bytes.size() < want; at += step) {
                // Drops row padding: with w = 100 and a stride of 512, 400 bytes are copied and
                // 112 skipped. The last bound covers a final row that ends without padding.
                const std::size_t n = std::min({row, step, rows.size() - at});
                bytes.insert(bytes.end(), rows.begin() + at, rows.begin() + at + n);
            }
        });
    PENNON_TRY_VOID(read);
    // Fewer rows than the bitmap needs end up here as an error, before the CPU pixels are touched.
    if (bytes.size() != want)
        return std::unexpected(
            pennon_render::Error::of(pennon_render::ErrorKind::Unimplemented, "a texture of another size"));
    return bytes;
}

}  // namespace pennon_render_software::hybrid
