/*
 * Lets a library bitmap serve as the pixel source of a BitmapData, which holds it through a shared
 * pointer. Pixels come from a full decode, while the transparency question is answered from the
 * stored image data alone.
 */
#include "core/display/movie_bitmap_source.hpp"

#include "base/try.hpp"
#include "render/bitmap_decode.hpp"

namespace pennon_display {

std::expected<pennon_bitmap::DecodedImage, pennon_render::Error> MovieBitmapSource::decode_pixels() const {
    auto decoded = PENNON_TRY(bitmap_->decode_pixels());
    return pennon_bitmap::DecodedImage{decoded.width, decoded.height, decoded.transparent, std::move(decoded.pixels)};
}

bool MovieBitmapSource::transparency_without_decode() const {
    const auto* jpeg = bitmap_->jpeg();
    if (!jpeg) return true;
    // Only entire data is examined; otherwise the format test gets an empty span, which the size
    // check in the PNG case keeps from being indexed.
    const auto data = jpeg->data.entire_data ? jpeg->data.data() : std::span<const std::uint8_t>{};
    using pennon_render::utils::TagImageFormat;
    switch (pennon_render::utils::determine_jpeg_tag_format(data)) {
        case TagImageFormat::Jpeg: return jpeg->alpha.has_value();
        case TagImageFormat::JpegXr:
        case TagImageFormat::Gif: return true;
        case TagImageFormat::Png: {
            // Signature (8), chunk length and type (8), width and height (8),
            // bit depth, then the colour type: 4 grey with alpha, 6 RGBA.
            if (data.size() < 26) return false;
            const std::uint8_t colour_type = data[25];
            return colour_type == 4 || colour_type == 6;
        }
        case TagImageFormat::Unknown: return false;
    }
    return false;
}

pennon_bitmap::BitmapData bitmap_data_from_library(std::shared_ptr<const CompressedBitmap> bitmap,
                                                   std::optional<bool> transparency) {
    return pennon_bitmap::BitmapData::from_source(std::make_shared<MovieBitmapSource>(std::move(bitmap)), transparency);
}

}  // namespace pennon_display
