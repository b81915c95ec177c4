/*
 * Shrinks RGBA bitmaps that are larger than the device's texture side. clamp_bitmap asks
 * clamped_size for the new size and catmull_rom_resize for the pixels, then replaces the bitmap's
 * contents. The resampler works out weights once per output column and once per output row, and
 * applies them in two passes through a float buffer.
 */
#include "render/gpu/bitmap_clamp.hpp"

#include "base/panic.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace pennon_render_gpu {

namespace {

// Float to u32 the saturating way: NaN and negatives 0, too large the maximum.
std::uint32_t to_u32(float v) {
    // Written as a negation so that NaN, which fails every comparison, also ends here. Both range
    // checks are needed because casting an out-of-range float to an integer is undefined.
    if (!(v > 0.0f)) return 0;
    if (v >= 4294967296.0f) return std::numeric_limits<std::uint32_t>::max();
    return static_cast<std::uint32_t>(v);
}

// The kernel is 1 at 0, falls to 0 at 1 and 2, and is negative in between: 0.5625 at 0.5 and
// -0.0625 at 1.5. Those negative lobes are why results can leave the 0 to 255 range.
float catmull_rom(float x) {
    x = std::fabs(x);
    if (x < 1.0f) return 1.5f * x * x * x - 2.5f * x * x + 1.0f;
    if (x < 2.0f) return -0.5f * x * x * x + 2.5f * x * x - 4.0f * x + 2.0f;
    return 0.0f;
}

// A run of neighbouring inputs: weights[k] belongs to input first + k.
struct Taps {
    std::size_t first;
    std::vector<float> weights;
};

// For each output position, the input positions it reads and their weights.
std::vector<Taps> taps_for(std::uint32_t from, std::uint32_t to) {
    std::vector<Taps> out;
    out.reserve(to);
    float ratio = static_cast<float>(from) / static_cast<float>(to);
    // When enlarging, the kernel keeps its normal width. When reducing, it widens so that no input
    // is skipped: 8 to 4 gives scale 2 and support 4, and output 0, centred on 1, reads inputs 0
    // to 4.
    float scale = std::max(ratio, 1.0f);
    float support = 2.0f * scale;
    for (std::uint32_t o = 0; o < to; ++o) {
        float centre = (static_cast<float>(o) + 0.5f) * ratio;
        auto left = static_cast<std::int64_t>(std::floor(centre - support));
        auto right = static_cast<std::int64_t>(std::ceil(centre + support));
        // Cuts the window to the input but leaves at least one position in it. This needs `from`
        // to be at least 1, which catmull_rom_resize ensures by returning early on a zero side.
        left = std::clamp<std::int64_t>(left, 0, from - 1);
        right = std::clamp<std::int64_t>(right, left + 1, from);
        Taps t{static_cast<std::size_t>(left), {}};
        float sum = 0.0f;
        for (std::int64_t i = left; i < right; ++i) {
            float w = catmull_rom((static_cast<float>(i) + 0.5f - centre) / scale);
            t.weights.push_back(w);
            sum += w;
        }
        // Near an edge part of the kernel is cut off; dividing by the sum brings the weights back
        // to a total of 1, so that borders don't darken or brighten.
        if (sum != 0.0f)
            for (auto& w : t.weights) w /= sum;
        out.push_back(std::move(t));
    }
    return out;
}

}  // namespace

// With side 4096, 8192 x 2048 has ratio 4 and becomes 4096 x 1024. 2048 x 8192 passes the width
// test, then its height is over, so it becomes 1024 x 4096. Fractions are cut off, not rounded.
std::pair<std::uint32_t, std::uint32_t> clamped_size(std::uint32_t side, std::uint32_t width, std::uint32_t height) {
    float w = static_cast<float>(width), h = static_cast<float>(height), s = static_cast<float>(side);
    float ratio = w / h;
    float new_h = width > side ? s / ratio : h;
    float new_w = new_h > s ? ratio * s : std::min(w, s);
    new_h = std::min(new_h, s);
    return {to_u32(new_w), to_u32(new_h)};
}

std::vector<std::uint8_t> catmull_rom_resize(const std::vector<std::uint8_t>& rgba, std::uint32_t width,
                                             std::uint32_t height, std::uint32_t new_width, std::uint32_t new_height) {
    if (rgba.size() != std::size_t{width} * height * 4)
        pennon::panic("Width and height of bitmap must match bitmap data");
    std::vector<std::uint8_t> out(std::size_t{new_width} * new_height * 4);
    // With a zero side there is nothing to sample, and the result is returned as it was allocated,
    // all zero bytes.
    if (width == 0 || height == 0 || new_width == 0 || new_height == 0) return out;
    // Horizontal pass into floats (new_width x height), kept within the
    // channel's range so that its overshoot at hard edges isn't doubled by the
    // vertical pass; the order and the clamp agree with ImageMagick's reduction.
    auto columns = taps_for(width, new_width);
    std::vector<float> mid(std::size_t{new_width} * height * 4);
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < new_width; ++x) {
            const auto& t = columns[x];
            float acc[4] = {};
            for (std::size_t k = 0; k < t.weights.size(); ++k) {
                const std::uint8_t* p = &rgba[(std::size_t{y} * width + t.first + k) * 4];
                for (int c = 0; c < 4; ++c) acc[c] += t.weights[k] * static_cast<float>(p[c]);
            }
            for (int c = 0; c < 4; ++c)
                mid[(std::size_t{y} * new_width + x) * 4 + c] = std::clamp(acc[c], 0.0f, 255.0f);
        }
    }
    // The vertical weights are applied to the intermediate buffer, which already has the new width
    // but still the old height.
    auto rows = taps_for(height, new_height);
    for (std::uint32_t y = 0; y < new_height; ++y) {
        const auto& t = rows[y];
        for (std::uint32_t x = 0; x < new_width; ++x) {
            float acc[4] = {};
            for (std::size_t k = 0; k < t.weights.size(); ++k) {
                const float* p = &mid[((t.first + k) * new_width + x) * 4];
                for (int c = 0; c < 4; ++c) acc[c] += t.weights[k] * p[c];
            }
            for (int c = 0; c < 4; ++c)
                out[(std::size_t{y} * new_width + x) * 4 + c] =
                    static_cast<std::uint8_t>(std::clamp(std::round(acc[c]), 0.0f, 255.0f));
        }
    }
    return out;
}

bool clamp_bitmap(std::uint32_t side, pennon_render::Bitmap& bitmap) {
    // A bitmap that fits is left untouched and its data size isn't checked. One that is scaled
    // must hold four bytes a pixel, or catmull_rom_resize panics.
    if (bitmap.width <= side && bitmap.height <= side) return false;
    auto [w, h] = clamped_size(side, bitmap.width, bitmap.height);
    auto resized = catmull_rom_resize(bitmap.data, bitmap.width, bitmap.height, w, h);
    bitmap.width = w;
    bitmap.height = h;
    bitmap.data = std::move(resized);
    if (bitmap.data.size() != std::size_t{w} * h * 4) bitmap.resize_data(std::size_t{w} * h * 4);
    return true;
}

}  // namespace pennon_render_gpu
