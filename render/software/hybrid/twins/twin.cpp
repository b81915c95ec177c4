/*
 * Gives a CPU bitmap a texture on the GPU side and keeps the two in step by version number.
 * twin_bitmap returns the texture at once when side and version match; otherwise it takes the twin
 * off the bitmap, uploads the pixels or makes an empty texture, and puts a new twin back. A
 * failure puts the old twin back with its old version, so the next call tries again. The twin is
 * owned by the bitmap, and the registry's list is only a way to find bitmaps that have one.
 */
#include "render/software/hybrid/twins/twin.hpp"

#include <bit>
#include <cstring>

#include "base/log.hpp"
#include "render/gpu/device/descriptors.hpp"

namespace pennon_render_software::hybrid {

namespace {

constexpr std::string_view kTwinTarget = "pennon_render_software::hybrid";

// The bitmap's CPU pixels as RGBA bytes, none while it holds none.
std::optional<pennon_render::Bitmap> cpu_pixels(SoftBitmap& bitmap, const pennon_render::BitmapHandle& handle) {
    // Kind 0 means there are no pixels to upload; twin_bitmap then falls back to an existing or
    // empty texture.
    if (bitmap.pixels_kind() == 0) return std::nullopt;
    const std::uint32_t w = bitmap.width(), h = bitmap.height();
    pennon_render::Bitmap out;
    out.width = w;
    out.height = h;
    out.format = pennon_render::BitmapFormat::Rgba;
    out.data.reserve(std::size_t{w} * h * 4);
    read_back(sync_of(handle), [&](std::span<const std::uint8_t> rows, std::size_t stride) {
        const std::size_t row = std::size_t{w} * 4;
        const std::size_t step = std::max<std::size_t>(stride, 1);
        // Copies w * 4 bytes a row and skips the padding, stopping once h rows are in, even if the
        // source buffer is taller.
        for (std::size_t at = 0; at < rows.size() && out.data.size() < row * h; at += step) {
            const std::size_t n = std::min({row, step, rows.size() - at});
            out.data.insert(out.data.end(), rows.begin() + at, rows.begin() + at + n);
        }
    });
    out.resize_data(std::size_t{w} * h * 4);
    return out;
}

void remember(TwinRegistry& registry, const pennon_render::BitmapHandle& handle) {
    auto& list = registry.bitmaps;
    // The sweep runs at sizes 256, 512, 1024 and so on, so adding a bitmap is mostly a plain push.
    // Between sweeps the list may hold expired entries.
    if (list.size() > 255 && std::has_single_bit(list.size())) {
        std::erase_if(list, [](const auto& w) { return w.expired(); });
    }
    list.push_back(handle);
}

}  // namespace

std::unique_ptr<Twin> take_twin(SoftBitmap& bitmap) {
    auto any = bitmap.take_gpu();
    if (!any) return nullptr;
    // The cast pointer and `any` name the same object, so `any` must release it before the new
    // owner takes it, or it would be deleted twice. A twin of another type goes back to the bitmap
    // below.
    if (auto* mine = dynamic_cast<Twin*>(any.get())) {
        any.release();
        return std::unique_ptr<Twin>(mine);
    }
    bitmap.set_gpu(std::move(any));
    return nullptr;
}

void put_twin(SoftBitmap& bitmap, std::unique_ptr<Twin> twin) { bitmap.set_gpu(std::move(twin)); }

bool twin_bitmap_missing(const pennon_render::BitmapHandle& handle, std::uint64_t side_id) {
    SoftBitmap* bitmap = as_soft_bitmap(handle);
    if (bitmap == nullptr) return false;
    return bitmap->with_gpu([&](pennon_render_software::Twin* any) {
        auto* mine = dynamic_cast<Twin*>(any);
        // The version is not compared: a twin with outdated pixels is not missing. A bitmap with
        // no twin gives a null cast and so true.
        return mine == nullptr || mine->side != side_id;
    });
}

std::optional<pennon_render::BitmapHandle> twin_bitmap(GpuSide& side, const pennon_render::BitmapHandle& handle) {
    SoftBitmap* bitmap = as_soft_bitmap(handle);
    if (bitmap == nullptr) return std::nullopt;
    // Read once, before the pixels. If they change during the upload, the new twin carries the
    // older number and the next call uploads again; reading it later could mark old pixels as
    // current.
    const std::uint64_t version = bitmap->version.load();
    // A current twin: one lock and two comparisons.
    std::optional<pennon_render::BitmapHandle> current;
    bitmap->with_gpu([&](pennon_render_software::Twin* any) {
        auto* mine = dynamic_cast<Twin*>(any);
        if (mine == nullptr || mine->side != side.side_id || mine->version != version) return;
        mine->last_frame = side.frames_drawn;
        current = mine->copy.bitmap();
    });
    if (current) return current;
    const std::uint32_t w = bitmap->width(), h = bitmap->height();

    // From here the bitmap has no twin, so each way out below has to put one back if there was
    // one.
    auto old = take_twin(*bitmap);
    std::optional<pennon_render::BitmapHandle> kept;
    if (old && old->side == side.side_id) {
        // The same test again, since the lock was let go between the look above and the take.
        if (old->version == version) {
            old->last_frame = side.frames_drawn;
            auto texture = old->copy.bitmap();
            put_twin(*bitmap, std::move(old));
            return texture;
        }
        // A texture is reused only at the same size: a bitmap that went from 640x480 to 800x600
        // gets a new one.
        if (old->width == w && old->height == h) kept = old->copy.bitmap();
    }
    // The exchange clears the mark, so one idle drop is counted as remade once. Bytes are four per
    // pixel: 256x256 adds 262144.
    if (bitmap->idle_dropped.exchange(false)) {
        IDLE_REMADE.fetch_add(1);
        IDLE_REMADE_BYTES.fetch_add(std::uint64_t{w} * h * 4);
    }

    std::optional<pennon_render::BitmapHandle> texture;
    if (auto pixels = cpu_pixels(*bitmap, handle)) {
        if (kept) {
            PENNON_DEBUG(kTwinTarget, "The GPU's texture of a {}x{} bitmap gets its pixels again", w, h);
            if (side.renderer->update_texture(*kept, std::move(*pixels),
                                              pennon_render::PixelRegion::for_whole_size(w, h)))
                texture = kept;
        } else if (auto made = side.renderer->register_bitmap(std::move(*pixels))) {
            texture = *made;
        }
    } else {
        const std::uint32_t limit = side.descriptors->limits.max_texture_dimension_2d;
        if (w <= limit && h <= limit) {
            // With no CPU pixels, a kept texture may hold the only picture, so it is used as it
            // is. A bitmap marked as a frame tries a frame twin first, then a plain empty texture.
            if (kept) {
                texture = kept;
            } else if (bitmap->frame.load()) {
                texture = side.renderer->create_frame_twin(w, h);
            }
            if (!texture) {
                if (auto made = side.renderer->create_empty_texture(w, h)) texture = *made;
            }
        }
    }
    if (!texture) {
        if (old) put_twin(*bitmap, std::move(old));
        return std::nullopt;
    }
    // A bitmap with an earlier twin of this side was listed when that twin was made; adding it
    // again would give a duplicate entry.
    const bool known = old && old->side == side.side_id;
    if (!known) remember(side.twins, handle);
    // The old twin's copy goes here, on the drawing thread (a kept texture is
    // shared by the new twin's copy).
    old.reset();
    put_twin(*bitmap, std::make_unique<Twin>(GpuCopy(*texture, side.twins.queue), side.side_id, w, h, version,
                                             side.frames_drawn));
    return texture;
}

}  // namespace pennon_render_software::hybrid
