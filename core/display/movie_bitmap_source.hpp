#pragma once
// A library bitmap as the source of a BitmapData's pixels: decoded when the
// BitmapData is made and again whenever its pixels were let go.
#include <memory>
#include <optional>

#include "core/bitmap/bitmap_data.hpp"
#include "core/display/compressed_bitmap.hpp"

namespace pennon_display {

class MovieBitmapSource final : public pennon_bitmap::PixelSource {
public:
    explicit MovieBitmapSource(std::shared_ptr<const CompressedBitmap> bitmap) : bitmap_(std::move(bitmap)) {}
    std::uint32_t width() const override { return bitmap_->width(); }
    std::uint32_t height() const override { return bitmap_->height(); }
    std::expected<pennon_bitmap::DecodedImage, pennon_render::Error> decode_pixels() const override;
    // Image data by its format (a JPEG by its alpha plane, a PNG by its header's
    // colour type, JPEG XR and GIF transparent, other data not); lossless
    // bitmaps transparent.
    bool transparency_without_decode() const override;

private:
    std::shared_ptr<const CompressedBitmap> bitmap_;
};

// A BitmapData of a library bitmap; `transparency` none takes the image's.
pennon_bitmap::BitmapData bitmap_data_from_library(std::shared_ptr<const CompressedBitmap> bitmap,
                                                   std::optional<bool> transparency);

}  // namespace pennon_display
