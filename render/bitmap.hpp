#pragma once
// The decoded picture that crosses from the player core to a renderer, and the
// pixel rectangles bitmap operations name.
#include <cstdint>
#include <span>
#include <vector>

#include "render/bitmap_handle.hpp"

namespace pennon_render {

enum class BitmapFormat : std::uint8_t { Rgb, Rgba, Yuv420p, Yuva420p };
const char* bitmap_format_name(BitmapFormat f);

struct Bitmap {
    std::vector<std::uint8_t> data;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    BitmapFormat format = BitmapFormat::Rgba;

    // For Rgb and Rgba: data of the wrong length is fixed with resize_data.
    static Bitmap make(std::uint32_t width, std::uint32_t height, BitmapFormat format, std::vector<std::uint8_t> data);
    // Warns, then truncates or zero-extends the data to `expected` bytes.
    void resize_data(std::size_t expected);
    // Converts in place to Rgba.
    void to_rgba();
    // Rgb/Rgba pixels as colours with bytes r, g, b, a in memory; empty for YUV.
    std::vector<std::uint32_t> as_colors() const;
};

// BT.601 studio-range 4:2:0 to RGBA8 (alpha 255), one chroma sample per 2x2
// block. Planes shorter than the size needs read as zero instead of past the end.
std::vector<std::uint8_t> yuv420_to_rgba(std::span<const std::uint8_t> y, std::span<const std::uint8_t> u,
                                         std::span<const std::uint8_t> v, std::uint32_t width, std::uint32_t height);

struct BitmapInfo {
    BitmapHandle handle;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

// Maxima exclusive.
struct PixelRegion {
    std::uint32_t x_min = 0;
    std::uint32_t y_min = 0;
    std::uint32_t x_max = 0;
    std::uint32_t y_max = 0;

    static PixelRegion for_whole_size(std::uint32_t w, std::uint32_t h) { return {0, 0, w, h}; }
    std::uint32_t width() const { return x_max > x_min ? x_max - x_min : 0; }
    std::uint32_t height() const { return y_max > y_min ? y_max - y_min : 0; }
    // Grows to cover `other`.
    void union_with(const PixelRegion& other);
    // Intersects this region (origin a) with `other` (origin b) relative to their
    // origins, within `size`, and clamps both to the result.
    static void clamp_with_intersection(PixelRegion& a, std::int32_t ax, std::int32_t ay, PixelRegion& b,
                                        std::int32_t bx, std::int32_t by, std::int32_t w, std::int32_t h);
    friend bool operator==(const PixelRegion&, const PixelRegion&) = default;
};

}  // namespace pennon_render
