#pragma once
// Operations that fill, copy, blend and transform rectangles of a BitmapData
// and read or write single pixels. Each reads through read_area, writes after
// sync or cancel_gpu_sync, and marks what it wrote.
#include <array>
#include <cstdint>
#include <optional>

#include "core/bitmap/bitmap_data.hpp"

namespace pennon_bitmap {

struct IntRect {
    std::int32_t x = 0, y = 0, width = 0, height = 0;
};

// 8.8 multipliers (256 = 1.0) and adds per channel.
struct ChannelTransform {
    std::int32_t r_mult = 256, g_mult = 256, b_mult = 256, a_mult = 256;
    std::int32_t r_add = 0, g_add = 0, b_add = 0, a_add = 0;
    bool is_identity() const {
        return r_mult == 256 && g_mult == 256 && b_mult == 256 && a_mult == 256 && r_add == 0 && g_add == 0 &&
               b_add == 0 && a_add == 0;
    }
};

// A script rectangle clamped to a bitmap; a negative size covers the pixels
// before the start.
PixelRegion rect_to_region(const IntRect& rect, std::uint32_t width, std::uint32_t height);

// Copy clipping: the source rectangle at the destination point, clipped to both
// bitmaps together. False when nothing is left on either axis.
bool clip_copy(std::uint32_t src_w, std::uint32_t src_h, std::uint32_t dst_w, std::uint32_t dst_h, const IntRect& src,
               std::int32_t dest_x, std::int32_t dest_y, PixelRegion& src_region, PixelRegion& dst_region);

void fill_rect(RenderBackend& renderer, const BitmapData& target, const IntRect& rect, std::uint32_t argb);

// Copies between equal-sized regions; `blend` draws a transparent source over.
void copy_on_cpu(RenderBackend& renderer, const BitmapData& source, const BitmapData& target, const PixelRegion& src,
                 const PixelRegion& dst, bool blend);

void copy_pixels(RenderBackend& renderer, const BitmapData& target, const BitmapData& source, const IntRect& src,
                 std::int32_t dest_x, std::int32_t dest_y, bool merge_alpha);

void color_transform(RenderBackend& renderer, const BitmapData& target, std::uint32_t x_min, std::uint32_t y_min,
                     std::uint32_t x_max, std::uint32_t y_max, const ChannelTransform& ct);

// Transforms the source's pixels and blends them over the target's.
void blend_and_transform(RenderBackend& renderer, const BitmapData& source, const BitmapData& target,
                         const PixelRegion& src, const PixelRegion& dst, const ChannelTransform& ct);

std::uint32_t get_pixel(RenderBackend& renderer, const BitmapData& bd, std::uint32_t x, std::uint32_t y);
std::uint32_t get_pixel32(RenderBackend& renderer, const BitmapData& bd, std::uint32_t x, std::uint32_t y);
// `color` in pixel byte order (red lowest), its alpha ignored.
void set_pixel(RenderBackend& renderer, const BitmapData& bd, std::uint32_t x, std::uint32_t y, std::uint32_t color);
void set_pixel32(RenderBackend& renderer, const BitmapData& bd, std::uint32_t x, std::uint32_t y, std::uint32_t argb);

}  // namespace pennon_bitmap

namespace pennon_bitmap {

// copy_pixels with the alpha taken from a third bitmap at its own point.
void copy_pixels_with_alpha_source(RenderBackend& renderer, const BitmapData& target, const BitmapData& source,
                                   const IntRect& src, std::int32_t dest_x, std::int32_t dest_y,
                                   const BitmapData& alpha_bitmap, std::int32_t alpha_x, std::int32_t alpha_y,
                                   bool merge_alpha);

// Drawing a BitmapData into a BitmapData without a render pass: a translation
// by whole pixels (matrix a = d = 1, b = c = 0; tx, ty in twips) with normal or
// layer blending, and an optional clip rectangle in twips. False when the
// draw needs the renderer instead; blend modes alpha and erase draw nothing.
struct BitmapDraw {
    double a = 1, b = 0, c = 0, d = 1;
    double tx = 0, ty = 0;
    ChannelTransform color;
    std::uint8_t blend_mode = 0;
    std::optional<std::array<double, 4>> clip;  // x_min, y_min, x_max, y_max
};
bool draw_bitmap_on_cpu(RenderBackend& renderer, const BitmapData& target, const BitmapData& source,
                        const BitmapDraw& draw);

}  // namespace pennon_bitmap
