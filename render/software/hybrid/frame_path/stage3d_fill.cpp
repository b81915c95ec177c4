/*
 * Builds a deferred job that copies a finished GPU read into a bitmap. copied_out() is the gate a
 * caller asks first, since the job relies on the handle's type without checking it. The job fills
 * a surface of its own and gives it to the bitmap only when all rows arrived, so a partial read
 * never shows.
 */
#include "render/software/hybrid/frame_path/stage3d_fill.hpp"

#include <algorithm>
#include <cstring>
#include <variant>

#include "base/log.hpp"
#include "render/gpu/sync_handle.hpp"
#include "render/software/bitmaps/soft_bitmap.hpp"

namespace pennon_render_software::hybrid {

namespace {
constexpr std::string_view kFillTarget = "pennon_render_software::hybrid";
}

bool copied_out(const pennon_render::SyncHandle& read) {
    const auto* queued = dynamic_cast<const pennon_render_gpu::QueueSyncHandle*>(&read);
    return queued != nullptr &&
           std::holds_alternative<pennon_render_gpu::QueueSyncHandle::AlreadyCopied>(queued->state());
}

std::function<void()> stage3d_fill(std::unique_ptr<pennon_render::SyncHandle> read, pennon_render::BitmapHandle bitmap,
                                   std::shared_ptr<std::atomic<bool>> said,
                                   std::shared_ptr<const std::function<void()>> hook) {
    // std::function needs a copyable callable, which a captured unique_ptr would prevent.
    std::shared_ptr<pennon_render::SyncHandle> held(std::move(read));
    return [held = std::move(held), bitmap = std::move(bitmap), said = std::move(said), hook = std::move(hook)] {
        if (hook && *hook) (*hook)();
        auto& queued = static_cast<pennon_render_gpu::QueueSyncHandle&>(*held);
        SoftBitmap& soft = soft_bitmap(bitmap);
        const std::uint32_t w = soft.width(), h = soft.height();
        auto surface = raster::Surface::zeroed(w, h);
        bool read_whole = false;
        if (surface) {
            const std::size_t row = std::size_t{w} * 4;
            auto out = surface->data();
            const bool captured = queued.capture_copied([&](std::span<const std::uint8_t> rows, std::uint32_t stride) {
                // The rows may lie in a larger pooled buffer than the picture needs.
                const std::size_t step = std::max<std::size_t>(stride, row);
                // A row 100 pixels wide is 400 bytes; with a stride of 512, rows start at 0, 512
                // and 1024. The last one needs just its 400 bytes, not a full stride, so 3 rows
                // fit in 1424 bytes.
                std::uint32_t y = 0;
                for (std::size_t at = 0; y < h && at + row <= rows.size(); at += step, ++y)
                    std::memcpy(out.data() + y * row, rows.data() + at, row);
                read_whole = y == h;
            });
            read_whole = read_whole && captured;
        }
        if (read_whole) {
            soft.set_surface(std::move(*surface));
        } else if (!said->exchange(true)) {
            // The surface hasn't been moved from on this path, so testing it tells the two causes
            // apart.
            PENNON_WARN(kFillTarget, "A Stage3D picture is missing from frames drawn on the CPU: {}",
                        surface ? "its pixels could not be read back" : "no memory for its copy");
        }
    };
}

}  // namespace pennon_render_software::hybrid
