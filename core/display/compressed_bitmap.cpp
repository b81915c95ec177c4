/*
 * Keeps a bitmap tag as one of two variant alternatives and hands its bytes, borrowed from the
 * movie slice, to the render core's decoders. An image's size is read from its header on creation,
 * a lossless bitmap's comes from the tag. For a pixel list, an image goes through an intermediate
 * Bitmap, while lossless data is decoded straight into the final buffer. Failures return as Error
 * values.
 */
#include "core/display/compressed_bitmap.hpp"

#include <cstring>
#include <utility>

#include "base/try.hpp"
#include "render/bitmap_decode.hpp"
#include "render/bitmap_lossless.hpp"

namespace pennon_display {

namespace {

using pennon_render::Error;
using pennon_render::ErrorKind;

// A slice with no movie data behind it yields an empty span, leaving the decoder to deal with the
// missing input.
std::span<const std::uint8_t> bytes_of(const SwfSlice& s) {
    if (!s.entire_data) return {};
    return s.data();
}

// The tag borrows the slice's bytes, so it must not outlive `l`'s data.
swf::types::DefineBitsLossless tag_of(const CompressedBitmap::Lossless& l) {
    return {l.version, l.id, l.format, l.width, l.height, bytes_of(l.data)};
}

}  // namespace

CompressedBitmap::CompressedBitmap(Jpeg jpeg) : v_(std::move(jpeg)) {}
CompressedBitmap::CompressedBitmap(Lossless lossless) : v_(std::move(lossless)) {}

CompressedBitmap CompressedBitmap::from_lossless(const swf::types::DefineBitsLossless& tag, const SwfSlice& movie) {
    return CompressedBitmap(
        Lossless{tag.version, tag.id, tag.format, tag.width, tag.height, movie.to_subslice(tag.data)});
}

std::expected<CompressedBitmap, Error> CompressedBitmap::from_jpeg(SwfSlice data, std::optional<SwfSlice> alpha) {
    // The header is read before `data` is moved into the result; a failure here returns without
    // building a bitmap.
    auto size = PENNON_TRY(pennon_render::utils::decode_define_bits_jpeg_dimensions(bytes_of(data)));
    return CompressedBitmap(Jpeg{std::move(data), std::move(alpha), size.first, size.second});
}

std::uint32_t CompressedBitmap::width() const {
    return std::visit([](const auto& b) { return std::uint32_t{b.width}; }, v_);
}

std::uint32_t CompressedBitmap::height() const {
    return std::visit([](const auto& b) { return std::uint32_t{b.height}; }, v_);
}

std::expected<pennon_render::Bitmap, Error> CompressedBitmap::decode() const {
    if (const Jpeg* j = jpeg()) {
        std::optional<std::span<const std::uint8_t>> alpha;
        if (j->alpha) alpha = bytes_of(*j->alpha);
        return pennon_render::utils::decode_define_bits_jpeg_sized(bytes_of(j->data), alpha,
                                                                   std::pair{j->width, j->height});
    }
    return pennon_render::utils::decode_define_bits_lossless(tag_of(*lossless()));
}

std::expected<DecodedPixels, Error> CompressedBitmap::decode_pixels() const {
    if (jpeg()) {
        auto bitmap = PENNON_TRY(decode());
        const std::size_t n = std::size_t{bitmap.width} * bitmap.height;
        auto pixels = pennon_memory::admission::try_with_capacity_working(n, std::uint64_t{n} * 4);
        if (!pixels) return std::unexpected(Error::of(ErrorKind::NoMemory));
        const bool rgba = bitmap.format == pennon_render::BitmapFormat::Rgba;
        const std::uint8_t* s = bitmap.data.data();
        // The plain copy relies on Color being four bytes in R, G, B, A order. Three-byte pixels
        // are widened one by one: pixel 2 reads bytes 6, 7 and 8 and gets alpha 255.
        if (rgba) {
            pixels->resize(n);
            std::memcpy(pixels->data(), s, n * 4);
        } else {
            for (std::size_t i = 0; i < n; ++i) pixels->push_back(Color{s[i * 3], s[i * 3 + 1], s[i * 3 + 2], 255});
        }
        return DecodedPixels{bitmap.width, bitmap.height, rgba, std::move(*pixels)};
    }

    // The steps of the render core's decode, into the pixel list itself.
    const Lossless& l = *lossless();
    // Widened first, because two 16-bit sides would be multiplied as int, and 65535 x 65535 does
    // not fit one.
    const std::uint64_t n = std::uint64_t{l.width} * l.height;
    // Checked before any memory is asked for; the limit itself is already refused.
    if (n >= pennon_render::utils::kLosslessMaxPixels) return std::unexpected(Error::of(ErrorKind::TooLarge));
    DecodedPixels out{l.width, l.height, true, {}};
    // A bitmap with a zero side succeeds with no pixels, and its data is not decoded.
    if (n == 0) return out;
    auto pixels = pennon_memory::admission::try_with_capacity(static_cast<std::size_t>(n));
    if (!pixels) return std::unexpected(Error::of(ErrorKind::NoMemory));
    pixels->resize(static_cast<std::size_t>(n), Color{0, 0, 0, 0});
    std::span<std::uint8_t> bytes(reinterpret_cast<std::uint8_t*>(pixels->data()), static_cast<std::size_t>(n) * 4);
    PENNON_TRY_VOID(pennon_render::utils::decode_define_bits_lossless_into(tag_of(l), bytes));
    // The buffer is handed over only after decoding succeeded, so a failure never exposes a
    // half-filled list.
    out.pixels = std::move(*pixels);
    return out;
}

}  // namespace pennon_display
