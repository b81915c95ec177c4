// Movie bitmaps: BitmapData whose pixels are decoded from the movie's
// compressed data, let go under memory pressure and decoded again when needed.
#include <chrono>

#include "base/log.hpp"
#include "core/bitmap/bitmap_data.hpp"

namespace pennon_bitmap {
namespace {

using pennon_render::ErrorKind;
namespace admission = pennon_memory::admission;

// Widened before the multiplication: 65536 x 65536 is 2^32, which 32 bits would wrap to 0.
std::uint64_t count_of(std::uint32_t w, std::uint32_t h) { return std::uint64_t{w} * h; }

// width x height transparent black pixels asked for under admit-all.
std::optional<Pixels> zeroed_pixels(std::uint32_t w, std::uint32_t h) {
    // Counted in 64 bits, then bounded so that four bytes a pixel still fit a size_t. The resize
    // stays inside the reserved capacity, so it asks for no further memory.
    const std::uint64_t n = count_of(w, h);
    if (!admission::admit_all() || n > SIZE_MAX / 4) return std::nullopt;
    auto list = admission::try_with_capacity(static_cast<std::size_t>(n));
    if (!list) return std::nullopt;
    list->resize(static_cast<std::size_t>(n), Color{0, 0, 0, 0});
    return list;
}

}  // namespace

// A failed decode still gives a bitmap: it has the source's declared size, no pixels, and the
// source, so decode_if_empty can try again later. A caller's transparency wins over what the
// source says.
BitmapData BitmapData::from_source(std::shared_ptr<const PixelSource> source, std::optional<bool> transparency) {
    auto decoded = source->decode_pixels();
    if (decoded) {
        const bool transparent = transparency.value_or(decoded->transparent);
        auto bd = new_with_pixels(decoded->width, decoded->height, transparent, std::move(decoded->pixels));
        bd->source_ = std::move(source);
        bd->decoded_once_ = true;
        return bd;
    }
    const std::uint32_t w = source->width(), h = source->height();
    const bool transparent = transparency.value_or(source->transparency_without_decode());
    auto bd = new_with_pixels(w, h, transparent, Pixels{});
    if (decoded.error().kind == ErrorKind::NoMemory) {
        admission::note_refused("decoding a bitmap of the movie (decoded when drawn)", w, h);
        bd->refusal_noted_ = true;
    }
    bd->source_ = std::move(source);
    return bd;
}

// True means there is nothing to retry, not that pixels exist: a disposed or zero-sized bitmap
// gives true as well. False comes back just when a quiet decode ran out of memory.
bool BitmapRawData::decode_if_empty(bool quiet) {
    if (!source_ || !pixels_.empty() || disposed_ || width_ == 0 || height_ == 0) return true;
    // Keep the source alive through the decode: taking the result may drop it.
    const auto source = source_;
    if (quiet) return take_decoded(source->decode_pixels(), true);
    // Held until the return, so it covers the decode and also the blank pixels take_decoded may
    // ask for.
    admission::AdmitAllScope admit_all;
    return take_decoded(source->decode_pixels(), false);
}

bool BitmapRawData::take_decoded(std::expected<DecodedImage, pennon_render::Error> result, bool quiet) {
    const std::uint64_t expected = count_of(width_, height_);
    if (result && result->pixels.size() == expected) {
        adopt(std::move(result->pixels));
        decoded_once_ = true;
        refusal_noted_ = false;
        return true;
    }
    if (!result && result.error().kind == ErrorKind::NoMemory) {
        if (quiet) {
            if (!refusal_noted_) {
                refusal_noted_ = true;
                admission::note_refused("decoding a bitmap of the movie (drawn when there's memory)", width_, height_);
            }
            return false;
        }
        PENNON_ERROR("bitmap",
                     "The system has no memory to decode a {}x{} bitmap of the movie again: it's invalid from now "
                     "on, as Flash's are without memory (fix/mem-bitmaps)",
                     width_, height_);
        invalidate(zeroed_pixels(width_, height_));
        return true;
    }
    PENNON_ERROR("bitmap", "A {}x{} bitmap of the movie doesn't decode ({}): transparent", width_, height_,
                 result ? std::string("None") : "Some(" + result.error().debug() + ")");
    if (auto blank = zeroed_pixels(width_, height_)) {
        // Transparent black from now on, never decoded again.
        adopt(std::move(*blank));
        source_.reset();
    } else {
        invalidate(std::nullopt);
    }
    return true;
}

// Drops everything the picture could be rebuilt from, then keeps the size if replacement pixels
// are given. Without them the size becomes 0 x 0, so bounds checks such as get_pixel's turn every
// coordinate away from the empty buffer.
void BitmapRawData::invalidate(std::optional<Pixels> pixels) {
    source_.reset();
    texture_.reset();
    sync_handle_.reset();
    state_ = SyncState::InSync;
    disposed_ = true;
    if (pixels) {
        adopt(std::move(*pixels));
    } else {
        free_pixels();
        width_ = height_ = 0;
    }
}

// The first result says whether to keep looking at this bitmap, the second how many bytes were
// freed.
std::pair<bool, std::uint64_t> BitmapRawData::release_source_pixels(std::uint32_t since_frame) {
    // Cleared on each look, so a use since the last one spares the pixels for one round.
    const bool needed = std::exchange(needed_since_look_, false);
    if (!source_ || disposed_) {
        tracked_ = false;
        return {false, 0};
    }
    if (needed || pixels_.empty() || state_ != SyncState::InSync) return {true, 0};
    // A live texture holds the picture, so the pixels can go whenever.
    const bool texture_holds = texture_ && !texture_->needs_remaking();
    // With since_frame 100, pixels last used in frame 100 stay and those of frame 99 go.
    if (!texture_holds && last_used_frame() >= since_frame) return {true, 0};
    const std::uint64_t bytes = std::uint64_t{pixels_.size()} * 4;
    free_pixels();
    return {true, bytes};
}

// Nothing means the texture had to stay; 0 means there was none to free, which still settles the
// state.
std::optional<std::uint64_t> BitmapRawData::release_idle_texture(std::uint32_t since_frame) {
    // While the GPU is ahead, the texture has drawing the pixels lack, so letting it go would lose
    // it.
    if (last_used_frame() >= since_frame || gpu_content_only_ || state_ == SyncState::GpuAhead) return std::nullopt;
    // Something else, such as a command list not yet drawn, still holds it.
    if (texture_ && texture_.use_count() != 1) return std::nullopt;
    const std::uint64_t bytes = texture_ ? std::uint64_t{width_} * height_ * 4 : 0;
    texture_.reset();
    sync_handle_.reset();
    // A CpuAhead region needs no upload once there is no texture.
    state_ = SyncState::InSync;
    in_idle_list_ = false;
    return bytes;
}

// The first call that finds the GPU ahead just records the frame; the read-back waits for 30 more.
// Recorded at 100, a call at 129 does nothing and one at 130 syncs.
void BitmapRawData::memory_saving_read_back(RenderBackend& renderer, std::uint32_t frame) {
    if (state_ != SyncState::GpuAhead) return;
    if (!gpu_ahead_since_) {
        gpu_ahead_since_ = frame;
        return;
    }
    if (frame - *gpu_ahead_since_ < 30) return;
    const auto start = std::chrono::steady_clock::now();
    sync(renderer);
    const auto took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    PENNON_DEBUG("bitmap", "Read back a {}x{} BitmapData drawn into on the GPU in {:.6}s", width_, height_, took);
}

}  // namespace pennon_bitmap
