#pragma once
// PNG (libpng) and baseline JPEG (libjpeg-turbo) encoders over packed rows of
// 8-bit samples, writing through an output whose growth may fail.
#include <cstdint>
#include <optional>
#include <span>

#include "core/bitmap/bitmap_data.hpp"

namespace pennon_bitmap {

enum class EncodeFailure : std::uint8_t {
    OutOfMemory,  // the output could not grow
    TooLarge,     // the output would pass its size limit
    Encoder,      // the codec refused the image
};

class EncodeOutput {
public:
    virtual ~EncodeOutput() = default;
    virtual std::optional<EncodeFailure> write(std::span<const std::uint8_t> bytes) = 0;
};

// `channels` 3 (RGB, colour type 2) or 4 (RGBA, colour type 6); adaptive row
// filters, deflate at level 6 or, when `fast`, the fastest level.
std::optional<EncodeFailure> encode_png(std::span<const std::uint8_t> rows, std::uint32_t width, std::uint32_t height,
                                        int channels, bool fast, EncodeOutput& out);
// RGB rows at quality 1 to 100, JFIF.
std::optional<EncodeFailure> encode_jpeg(std::span<const std::uint8_t> rgb, std::uint32_t width, std::uint32_t height,
                                         int quality, EncodeOutput& out);

// The encoders' input from a region of stored pixels (already read back):
// whether every pixel is opaque, and the rows as straight RGB or RGBA (PNG)
// or as the stored, premultiplied RGB (JPEG: the image over black).
bool region_is_opaque(const BitmapRawData& bd, const PixelRegion& region);
void straight_rows(const BitmapRawData& bd, const PixelRegion& region, int channels, std::span<std::uint8_t> out);
void premultiplied_rgb_rows(const BitmapRawData& bd, const PixelRegion& region, std::span<std::uint8_t> out);

}  // namespace pennon_bitmap
