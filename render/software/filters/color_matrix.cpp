/*
 * Applies a colour matrix in place to premultiplied RGBA pixels. color_matrix_except_at splits the
 * bitmap into bands of whole rows for several threads, narrows rows to the pixels that can change
 * where the matrix allows it, and hands runs to color_matrix_line. That lets the vector kernel do
 * a prefix and finishes with color_matrix_px.
 */
#include "render/software/filters/color_matrix.hpp"

#include "render/software/filters/blur_simd.hpp"

namespace pennon_render_software::filters {

namespace {
inline float max0(float x) { return x > 0.0f ? x : 0.0f; }
inline float minhi(float x, float hi) { return x < hi ? x : hi; }
}  // namespace

void color_matrix_px(const ColorMatrix& m, std::uint8_t* p) {
    const float a = static_cast<float>(p[3]) / 255.0f;
    // Undoes the premultiplication; a clear pixel takes 0 here to avoid dividing by zero. Red 64
    // at alpha 128 becomes 0.251 * 1.992 = 0.5.
    const float inv = a > 0.0f ? 255.0f / (a * 255.0f) : 0.0f;
    const float r = (static_cast<float>(p[0]) / 255.0f) * inv;
    const float g = (static_cast<float>(p[1]) / 255.0f) * inv;
    const float b = (static_cast<float>(p[2]) / 255.0f) * inv;
    float out[4];
    for (int k = 0; k < 4; ++k) {
        const float* mk = m.data() + k * 5;
        // The fifth entry of a matrix row is an offset in byte units, hence the division by 255.
        const float v = (((mk[0] * r + mk[1] * g) + mk[2] * b) + mk[3] * a) + mk[4] / 255.0f;
        out[k] = minhi(max0(v), 1.0f);
    }
    // Runs after clamping, so colour cannot exceed alpha; alpha itself is left out of the loop
    // because it is the multiplier.
    for (int k = 0; k < 3; ++k) out[k] = out[k] * out[3];
    for (int k = 0; k < 4; ++k)
        p[k] = static_cast<std::uint8_t>(trunc_u32(minhi(max0(out[k] * 255.0f + 0.5f), 255.0f)));
}

void color_matrix_line(const ColorMatrix& m, std::span<std::uint8_t> pixels, Level level) {
    const std::size_t n = pixels.size() / 4;
    std::size_t done = 0;
    if (level != Level::None) done = blur_simd::color_matrix(level, m.data(), pixels.data(), n);
    for (std::size_t i = done; i < n; ++i) color_matrix_px(m, pixels.data() + i * 4);
}

void color_matrix_except_at(const BitmapView& bitmap, const ColorMatrix& m, Level level, std::optional<Rect> except) {
    const std::uint64_t width = bitmap.width, height = bitmap.height;
    if (width == 0 || height == 0) return;
    // A clear pixel enters the matrix as four zeros, so its new alpha is just this offset. At zero
    // or below it stays clear, and clear pixels can be skipped.
    const bool skip_clear = m[19] <= 0.0f;
    ExtraThreads extra(wanted_extra(width * height));
    const std::size_t rows = band_rows(height, extra.count());
    const std::size_t row_bytes = width * 4;
    std::span<std::uint8_t> all(bitmap.pixels, row_bytes * height);
    // Bands are a whole number of rows long, which is what makes i * rows + r the bitmap row.
    each_on_bands(all, rows * row_bytes, extra.count(), [&](std::size_t i, std::span<std::uint8_t> band) {
        if (!skip_clear) {
            color_matrix_line(m, band, level);
            return;
        }
        const std::size_t band_h = band.size() / row_bytes;
        for (std::size_t r = 0; r < band_h; ++r) {
            const std::uint64_t y = i * rows + r;
            auto row = band.subspan(r * row_bytes, row_bytes);
            if (except && y >= except->y && y < except->y + except->height) {
                // Both ends are limited to the width, so a rectangle reaching past the right edge
                // leaves an empty right part: x = 8 and width = 5 in a row of 10 give 8 and 10.
                const std::uint64_t ex0 = std::min(except->x, width);
                const std::uint64_t ex1 = std::min(except->x + except->width, width);
                color_matrix_line(m, row.subspan(0, ex0 * 4), level);
                color_matrix_line(m, row.subspan(ex1 * 4), level);
                continue;
            }
            auto first = first_not_clear(row);
            if (!first) continue;
            auto last = last_not_clear(row);
            // Both indices count pixels and last is inclusive: 3 and 7 give 5 pixels, or 20 bytes
            // from byte 12.
            color_matrix_line(m, row.subspan(*first * 4, (*last - *first + 1) * 4), level);
        }
    });
}

}  // namespace pennon_render_software::filters
