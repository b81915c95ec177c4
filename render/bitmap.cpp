/*
 * Holds decoded pictures in one of four pixel formats and turns them into RGBA for drawing. `make`
 * fixes the size of RGB and RGBA data, while YUV data is accepted as it comes and its planes are
 * cut to what exists during `to_rgba`. `as_colors` reads the RGB formats only, so YUV has to go
 * through `to_rgba` first. The region functions at the end work on pixel rectangles and do not
 * touch bitmap data.
 */
#include "render/bitmap.hpp"

#include <algorithm>
#include <cstring>

#include "base/log.hpp"

namespace pennon_render {

const char* bitmap_format_name(BitmapFormat f) {
    switch (f) {
        case BitmapFormat::Rgb: return "Rgb";
        case BitmapFormat::Rgba: return "Rgba";
        case BitmapFormat::Yuv420p: return "Yuv420p";
        case BitmapFormat::Yuva420p: return "Yuva420p";
    }
    // Reached only by a value outside the enum.
    return "?";
}

// Sizes are checked for Rgb and Rgba: 3 by 2 pixels of Rgb must be 18 bytes. The check reads
// `b.data`, since `data` has been moved from.
Bitmap Bitmap::make(std::uint32_t width, std::uint32_t height, BitmapFormat format, std::vector<std::uint8_t> data) {
    Bitmap b{std::move(data), width, height, format};
    if (format == BitmapFormat::Rgb || format == BitmapFormat::Rgba) {
        std::size_t bpp = format == BitmapFormat::Rgb ? 3 : 4;
        std::size_t expected = std::size_t{width} * height * bpp;
        if (b.data.size() != expected) b.resize_data(expected);
    }
    return b;
}

void Bitmap::resize_data(std::size_t expected) {
    if (data.size() == expected) return;
    PENNON_WARN("render::bitmap", "Incorrect bitmap data size, expected {} bytes, got {}", expected, data.size());
    // Cuts extra bytes or pads with zeros, so later code can index by width and height.
    data.resize(expected, 0);
}

namespace {

std::uint8_t clamp_u8(std::int32_t v) { return static_cast<std::uint8_t>(std::clamp(v, 0, 255)); }

// A plane of `len` bytes starting at `offset`, cut to what the data holds.
std::span<const std::uint8_t> plane(const std::vector<std::uint8_t>& data, std::size_t offset, std::size_t len) {
    if (offset >= data.size()) return {};
    return std::span<const std::uint8_t>(data).subspan(offset, std::min(len, data.size() - offset));
}

}  // namespace

// Converts limited-range YUV with one chroma sample for each 2 by 2 block. Planes may be short: a
// missing sample reads as 0.
std::vector<std::uint8_t> yuv420_to_rgba(std::span<const std::uint8_t> y, std::span<const std::uint8_t> u,
                                         std::span<const std::uint8_t> v, std::uint32_t width, std::uint32_t height) {
    // Rounded up, so a width of 5 has 3 chroma samples in a row.
    std::size_t cw = (std::size_t{width} + 1) / 2;
    std::vector<std::uint8_t> out(std::size_t{width} * height * 4);
    auto at = [](std::span<const std::uint8_t> p, std::size_t i) -> std::int32_t { return i < p.size() ? p[i] : 0; };
    for (std::size_t row = 0; row < height; ++row) {
        for (std::size_t col = 0; col < width; ++col) {
            std::int32_t yy = at(y, row * width + col) - 16;
            std::size_t ci = (row / 2) * cw + col / 2;
            std::int32_t uu = at(u, ci) - 128;
            std::int32_t vv = at(v, ci) - 128;
            // 16.16 fixed point: 76309 / 65536 is about 1.164, and adding 32768 before the shift
            // rounds to nearest. With neutral chroma, luma 235 gives (219 * 76309 + 32768) >> 16 =
            // 255 and luma 16 gives 0. Results outside 0 to 255 are clamped.
            std::int32_t l = yy * 76309;
            std::uint8_t* px = &out[(row * width + col) * 4];
            px[0] = clamp_u8((l + 104597 * vv + 32768) >> 16);
            px[1] = clamp_u8((l - 53279 * vv - 25675 * uu + 32768) >> 16);
            px[2] = clamp_u8((l + 132201 * uu + 32768) >> 16);
            px[3] = 255;
        }
    }
    return out;
}

void Bitmap::to_rgba() {
    switch (format) {
        case BitmapFormat::Rgba: return;
        case BitmapFormat::Rgb: {
            // Whole pixels only; one or two bytes left over are dropped.
            std::size_t n = data.size() / 3;
            std::vector<std::uint8_t> out(n * 4);
            for (std::size_t i = 0; i < n; ++i) {
                out[i * 4] = data[i * 3];
                out[i * 4 + 1] = data[i * 3 + 1];
                out[i * 4 + 2] = data[i * 3 + 2];
                out[i * 4 + 3] = 255;
            }
            data = std::move(out);
            break;
        }
        case BitmapFormat::Yuv420p:
        case BitmapFormat::Yuva420p: {
            std::size_t luma = std::size_t{width} * height;
            std::size_t chroma = ((std::size_t{width} + 1) / 2) * ((std::size_t{height} + 1) / 2);
            auto out = yuv420_to_rgba(plane(data, 0, luma), plane(data, luma, chroma),
                                      plane(data, luma + chroma, chroma), width, height);
            if (format == BitmapFormat::Yuva420p) {
                auto alpha = plane(data, luma + 2 * chroma, luma);
                for (std::size_t i = 0; i < luma; ++i) {
                    // Missing alpha counts as 0, which also turns the pixel's colour to 0 below.
                    std::uint8_t a = i < alpha.size() ? alpha[i] : 0;
                    std::uint8_t* px = &out[i * 4];
                    // Colour is capped at alpha, not multiplied by it: red 200 with alpha 120
                    // becomes 120. No channel then exceeds alpha, as premultiplied colour
                    // requires.
                    px[0] = std::min(px[0], a);
                    px[1] = std::min(px[1], a);
                    px[2] = std::min(px[2], a);
                    px[3] = a;
                }
            }
            // The planes are views into `data`, so it may be replaced only after the alpha loop.
            data = std::move(out);
            break;
        }
    }
    format = BitmapFormat::Rgba;
}

// One value per whole pixel, or an empty result for the YUV formats.
std::vector<std::uint32_t> Bitmap::as_colors() const {
    std::vector<std::uint32_t> out;
    if (format != BitmapFormat::Rgb && format != BitmapFormat::Rgba) return out;
    std::size_t bpp = format == BitmapFormat::Rgb ? 3 : 4;
    std::size_t n = data.size() / bpp;
    out.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        std::uint8_t px[4] = {data[i * bpp], data[i * bpp + 1], data[i * bpp + 2],
                              bpp == 4 ? data[i * bpp + 3] : std::uint8_t{255}};
        // Copies the bytes in memory order, so the number depends on the machine: 1, 2, 3, 255
        // gives 0xFF030201 on a little-endian one.
        std::memcpy(&out[i], px, 4);
    }
    return out;
}

// The smallest region covering both. An empty region is not skipped: one at 0, 0 pulls the minima
// to 0.
void PixelRegion::union_with(const PixelRegion& o) {
    x_min = std::min(x_min, o.x_min);
    y_min = std::min(y_min, o.y_min);
    x_max = std::max(x_max, o.x_max);
    y_max = std::max(y_max, o.y_max);
}

// Shrinks both regions to the part they share once each is shifted by its own origin and cut to
// `w` by `h`. On one axis, a = 0..10 with origin 2 is -2..8, and b = 5..20 with origin 5 is 0..15;
// they share 0..8, a size of 6 leaves 0..6, so a becomes 2..8 and b 5..11.
void PixelRegion::clamp_with_intersection(PixelRegion& a, std::int32_t ax, std::int32_t ay, PixelRegion& b,
                                          std::int32_t bx, std::int32_t by, std::int32_t w, std::int32_t h) {
    auto axis = [](std::int32_t amin, std::int32_t amax, std::int32_t ao, std::int32_t bmin, std::int32_t bmax,
                   std::int32_t bo, std::int32_t size, std::int32_t& lo, std::int32_t& hi) {
        // Signed 32-bit with wrap, as the region fields are reinterpreted.
        auto sub = [](std::int32_t p, std::int32_t q) {
            return static_cast<std::int32_t>(static_cast<std::uint32_t>(p) - static_cast<std::uint32_t>(q));
        };
        std::int32_t a0 = sub(amin, ao), a1 = sub(amax, ao), b0 = sub(bmin, bo), b1 = sub(bmax, bo);
        hi = std::min(a1, b1);
        // Capped at `hi`, so regions that do not meet give an empty range, not a reversed one.
        lo = std::min(std::max(std::min(a0, a1), std::min(b0, b1)), hi);
        // The lower bound is 0 for a normal size. A negative size makes `lo` at least `size` and
        // `hi` at most `size`, so the range comes out empty.
        lo = std::max(lo, std::min(size, 0));
        hi = std::min(hi, size);
    };
    std::int32_t lx, hx, ly, hy;
    axis(static_cast<std::int32_t>(a.x_min), static_cast<std::int32_t>(a.x_max), ax, static_cast<std::int32_t>(b.x_min),
         static_cast<std::int32_t>(b.x_max), bx, w, lx, hx);
    axis(static_cast<std::int32_t>(a.y_min), static_cast<std::int32_t>(a.y_max), ay, static_cast<std::int32_t>(b.y_min),
         static_cast<std::int32_t>(b.y_max), by, h, ly, hy);
    // Both axes must overlap; if either is empty, both regions are cleared.
    if (hx > lx && hy > ly) {
        auto add0 = [](std::int32_t p, std::int32_t q) {
            auto s = static_cast<std::int32_t>(static_cast<std::uint32_t>(p) + static_cast<std::uint32_t>(q));
            return static_cast<std::uint32_t>(std::max(s, 0));
        };
        a = PixelRegion{add0(lx, ax), add0(ly, ay), add0(hx, ax), add0(hy, ay)};
        b = PixelRegion{add0(lx, bx), add0(ly, by), add0(hx, bx), add0(hy, by)};
    } else {
        a = PixelRegion{};
        b = PixelRegion{};
    }
}

}  // namespace pennon_render
