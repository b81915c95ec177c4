/*
 * Holds two filters that rewrite a bitmap in place from its neighbouring pixels: a matrix
 * convolution and a displacement by the channels of a second bitmap. Both first copy the source
 * pixels, because an output pixel reads places that may already have been overwritten. Sums and
 * blends stay in float and are clamped, rounded and stored through byte_of.
 */
#include <algorithm>
#include <cmath>
#include <vector>

#include "render/software/filters/bevel.hpp"

namespace pennon_render_software::filters {

namespace {

// trunc(min(255, max(0, v))), NaN giving 0.
inline std::uint8_t byte_of(float v) {
    const float a = v > 0.0f ? v : 0.0f;
    return static_cast<std::uint8_t>(trunc_u32(a < 255.0f ? a : 255.0f));
}
// Same clamp as byte_of but without the truncation, so convolution can compare colour with alpha
// before rounding.
inline float clamp255(float v) {
    const float a = v > 0.0f ? v : 0.0f;
    return a < 255.0f ? a : 255.0f;
}

// Remainder in [0, n) also for negative values.
inline std::int64_t wrap(std::int64_t v, std::int64_t n) {
    // The sign of % follows the left operand in C++: -1 % 10 is -1, which becomes 9 here.
    const std::int64_t r = v % n;
    return r < 0 ? r + n : r;
}

}  // namespace

void convolution(const BitmapView& bitmap, const ConvolutionParams& params) {
    const std::size_t cols = params.num_matrix_cols, rows = params.num_matrix_rows;
    // A matrix with fewer values than rows * cols leaves the bitmap unchanged instead of being
    // read past its end.
    if (cols == 0 || rows == 0 || params.matrix.size() < rows * cols) return;
    // The braces widen the width to size_t before the multiplication, so the product is not
    // computed in a narrower type.
    const std::vector<std::uint8_t> src(bitmap.pixels, bitmap.pixels + std::size_t{bitmap.width} * bitmap.height * 4);
    // A zero divisor counts as 1, which keeps the division below finite.
    const float d = params.divisor == 0.0f ? 1.0f : params.divisor;
    const std::int64_t w = bitmap.width, h = bitmap.height;
    const bool clamp = params.flags & CONVOLUTION_CLAMP, keep_alpha = params.flags & CONVOLUTION_PRESERVE_ALPHA;
    // Position of the tap that falls on the pixel itself. For an even size it lies right of the
    // middle: 4 columns give 2, so taps run from x - 2 to x + 1.
    const std::int64_t hx = static_cast<std::int64_t>(cols / 2), hy = static_cast<std::int64_t>(rows / 2);
    const std::size_t last = rows * cols - 1;
    for (std::int64_t y = 0; y < h; ++y) {
        for (std::int64_t x = 0; x < w; ++x) {
            float sum[4] = {0, 0, 0, 0};
            for (std::size_t ky = 0; ky < rows; ++ky) {
                for (std::size_t kx = 0; kx < cols; ++kx) {
                    std::int64_t tx = x - hx + static_cast<std::int64_t>(kx);
                    std::int64_t ty = y - hy + static_cast<std::int64_t>(ky);
                    // The matrix is read backwards, as a true convolution asks: in a 3 x 3 matrix
                    // the upper left tap uses entry 8 and the lower right one entry 0.
                    const float weight = params.matrix[last - (ky * cols + kx)];
                    float tap[4];
                    const bool inside = tx >= 0 && ty >= 0 && tx < w && ty < h;
                    if (inside || clamp) {
                        // Moves a tap outside the bitmap to the nearest edge pixel; for taps
                        // inside this changes nothing.
                        tx = std::min(std::max<std::int64_t>(tx, 0), w - 1);
                        ty = std::min(std::max<std::int64_t>(ty, 0), h - 1);
                        const std::uint8_t* p = src.data() + static_cast<std::size_t>(ty * w + tx) * 4;
                        for (int c = 0; c < 4; ++c) tap[c] = p[c];
                    } else {
                        // Without clamping, taps outside the bitmap read the default colour, so it
                        // bleeds into the borders.
                        for (int c = 0; c < 4; ++c) tap[c] = params.default_color[c];
                    }
                    for (int c = 0; c < 4; ++c) sum[c] += weight * tap[c];
                }
            }
            const std::size_t at = static_cast<std::size_t>(y * w + x) * 4;
            // Alpha is settled before the colours because it caps them. Bias is added after the
            // division: a sum of 900 with divisor 9 and bias 10 gives 110.
            const float alpha = keep_alpha ? static_cast<float>(src[at + 3]) : clamp255(sum[3] / d + params.bias);
            for (int c = 0; c < 3; ++c) {
                float v = clamp255(sum[c] / d + params.bias);
                // Keeps the colour valid as premultiplied: it may not exceed alpha. Both are
                // rounded the same way afterwards, so the order survives.
                v = std::min(v, alpha);
                bitmap.pixels[at + c] = byte_of(v + 0.5f);
            }
            bitmap.pixels[at + 3] = byte_of(alpha + 0.5f);
        }
    }
}

void displacement_map(const BitmapView& bitmap, const DisplacementParams& params) {
    if (!params.map_bitmap) return;
    // The map is copied once so its owner's lock is not held during the work.
    const std::vector<std::uint8_t> map(params.map_bitmap->pixels.begin(), params.map_bitmap->pixels.end());
    const std::uint32_t mw = params.map_bitmap->width, mh = params.map_bitmap->height;
    if (bitmap.width == 0 || bitmap.height == 0) return;
    // A map with too few bytes for its size is treated like a place outside the map, so no pixel
    // is read from it.
    const bool map_ok = map.size() >= std::size_t{mw} * mh * 4;
    const std::vector<std::uint8_t> src(bitmap.pixels, bitmap.pixels + std::size_t{bitmap.width} * bitmap.height * 4);
    // The fill colour is premultiplied once up front, to match the bitmap: 200 at alpha 128 is
    // stored as 100.
    const float fa = params.color[3] / 255.0f;
    const std::uint8_t fill[4] = {byte_of(params.color[0] * fa + 0.5f), byte_of(params.color[1] * fa + 0.5f),
                                  byte_of(params.color[2] * fa + 0.5f), byte_of(fa * 255.0f + 0.5f)};
    const float width = static_cast<float>(bitmap.width), height = static_cast<float>(bitmap.height);
    const std::int64_t iw = bitmap.width, ih = bitmap.height;
    // Picks a channel by its bit value. An unknown selector gives 128, which the subtraction below
    // turns into no displacement at all.
    auto component = [](std::uint32_t which, const float* m) -> float {
        switch (which) {
            case 1: return m[0];
            case 2: return m[1];
            case 4: return m[2];
            case 8: return m[3];
            default: return 128.0f;
        }
    };
    auto inside01 = [](float v) { return v >= 0.0f && v <= 1.0f; };
    for (std::int64_t y = 0; y < ih; ++y) {
        for (std::int64_t x = 0; x < iw; ++x) {
            // Work is done at pixel centres; the half is taken off again before the four
            // neighbours are chosen.
            const float cx = static_cast<float>(x) + 0.5f, cy = static_cast<float>(y) + 0.5f;
            const float u =
                ((cx - static_cast<float>(params.map_point_x)) / params.viewscale_x) / static_cast<float>(mw);
            const float v =
                ((cy - static_cast<float>(params.map_point_y)) / params.viewscale_y) / static_cast<float>(mh);
            // Outside the map the channels read 127.5, not 128, so a selected component still
            // moves the sample slightly: by -0.5 pixel at scale 256 and viewscale 1.
            float mv[4] = {127.5f, 127.5f, 127.5f, 127.5f};
            if (inside01(u) && inside01(v) && map_ok && mw > 0 && mh > 0) {
                // The map is sampled without blending. u = 1 passes the range test and floors to
                // mw, so the upper limit brings it back to the last column.
                const std::int64_t mc =
                    std::min<std::int64_t>(std::max<std::int64_t>(sat_i32(std::floor(u * mw)), 0), mw - 1);
                const std::int64_t mr =
                    std::min<std::int64_t>(std::max<std::int64_t>(sat_i32(std::floor(v * mh)), 0), mh - 1);
                const std::uint8_t* mp = map.data() + static_cast<std::size_t>(mr * mw + mc) * 4;
                for (int c = 0; c < 4; ++c) mv[c] = mp[c];
            }
            const float vx = component(params.component_x, mv), vy = component(params.component_y, mv);
            // Channel value 128 means no shift. With scale 64 and viewscale 1, a value of 255
            // moves the sample by 127 * 64 / 256 = 31.75 pixels.
            const float sx = (((vx - 128.0f) * params.scale_x) * params.viewscale_x) * (1.0f / 256.0f) + cx;
            const float sy = (((vy - 128.0f) * params.scale_y) * params.viewscale_y) * (1.0f / 256.0f) + cy;
            float nx = sx / width, ny = sy / height;
            std::uint8_t* out = bitmap.pixels + static_cast<std::size_t>(y * iw + x) * 4;
            const bool in = inside01(nx) && inside01(ny);
            if (!in) {
                switch (params.mode) {
                    // The continue belongs to the loop over x, so the pixel is finished here and
                    // sampling is skipped.
                    case DisplacementMode::Color: std::copy_n(fill, 4, out); continue;
                    case DisplacementMode::Ignore:
                        // Falls back to the pixel's own centre, which yields the source pixel
                        // unmoved.
                        nx = cx / width;
                        ny = cy / height;
                        break;
                    // The coordinate stays out of range on purpose: the modulo in p folds it back.
                    case DisplacementMode::Wrap: break;
                    case DisplacementMode::Clamp: break;
                }
            }
            if (params.mode == DisplacementMode::Clamp) {
                nx = std::min(std::max(nx, 0.0f), 1.0f);
                ny = std::min(std::max(ny, 0.0f), 1.0f);
            }
            // Turns the position into pixel indices whose whole values sit on centres: 2.5 becomes
            // 2 with no fraction, so only column 2 counts.
            const float px = nx * width - 0.5f, py = ny * height - 0.5f;
            const float flx = std::floor(px), fly = std::floor(py);
            const std::int64_t i = sat_i32(flx), j = sat_i32(fly);
            const float fx = px - flx, fy = py - fly;
            // Neighbours wrap around in every mode, which keeps the index within src: column -1
            // reads the last column and column iw the first.
            auto p = [&](std::int64_t c, std::int64_t r) {
                return src.data() + static_cast<std::size_t>(wrap(r, ih) * iw + wrap(c, iw)) * 4;
            };
            const std::uint8_t *p00 = p(i, j), *p10 = p(i + 1, j), *p01 = p(i, j + 1), *p11 = p(i + 1, j + 1);
            for (int c = 0; c < 4; ++c) {
                const float top = p00[c] + (static_cast<float>(p10[c]) - p00[c]) * fx;
                const float bottom = p01[c] + (static_cast<float>(p11[c]) - p01[c]) * fx;
                // Blends the two horizontal mixes downwards; the half added when storing rounds to
                // the nearest byte.
                const float val = (bottom - top) * fy + top;
                out[c] = byte_of(val + 0.5f);
            }
        }
    }
}

}  // namespace pennon_render_software::filters
