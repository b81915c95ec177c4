#pragma once
// A bitmap tag kept as it is in the movie and decoded only when pixels are
// needed, each time afresh: to a render Bitmap for texture registration, or to
// the premultiplied pixel list a BitmapData keeps. Decoded pixels can thus be
// dropped under memory pressure and made again.
#include <cstdint>
#include <expected>
#include <optional>
#include <variant>

#include "core/common/swf_movie.hpp"
#include "memory/admission.hpp"
#include "render/bitmap.hpp"
#include "render/render_error.hpp"
#include "swf/types/bitmap.hpp"

namespace pennon_display {

using pennon_common::tag_utils::SwfSlice;

// One premultiplied pixel: bytes R, G, B, A, each colour at most the alpha.
using Color = pennon_memory::admission::Pixel;

struct DecodedPixels {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool transparent = false;
    pennon_memory::admission::Buffer<Color> pixels;  // row-major, width x height
};

class CompressedBitmap {
public:
    // DefineBits and DefineBitsJPEG2/3/4: JPEG, or PNG or GIF in the later
    // tags, with the zlib alpha plane of the third and fourth.
    struct Jpeg {
        SwfSlice data;
        std::optional<SwfSlice> alpha;
        std::uint32_t width = 0;
        std::uint32_t height = 0;
    };
    // DefineBitsLossless (version 1) and DefineBitsLossless2 (version 2); the
    // zlib stream stays a slice of the movie.
    struct Lossless {
        std::uint8_t version = 1;
        std::uint16_t id = 0;
        swf::types::BitmapFormat format;
        std::uint16_t width = 0;
        std::uint16_t height = 0;
        SwfSlice data;
    };

    // Out of line: inline, every unit that includes this built the variant's code.
    explicit CompressedBitmap(Jpeg jpeg);
    explicit CompressedBitmap(Lossless lossless);

    // A lossless tag read from `movie`, whose bytes its data borrows.
    static CompressedBitmap from_lossless(const swf::types::DefineBitsLossless& tag, const SwfSlice& movie);
    // Image bytes with their optional alpha plane; the size comes from the
    // image's header, whose errors are the image decoder's.
    static std::expected<CompressedBitmap, pennon_render::Error> from_jpeg(SwfSlice data,
                                                                           std::optional<SwfSlice> alpha);

    const Jpeg* jpeg() const { return std::get_if<Jpeg>(&v_); }
    const Lossless* lossless() const { return std::get_if<Lossless>(&v_); }
    std::uint32_t width() const;
    std::uint32_t height() const;

    std::expected<pennon_render::Bitmap, pennon_render::Error> decode() const;
    // Lossless bitmaps always count as transparent; an image only when it
    // decodes with alpha.
    std::expected<DecodedPixels, pennon_render::Error> decode_pixels() const;

private:
    std::variant<Jpeg, Lossless> v_;
};

}  // namespace pennon_display
