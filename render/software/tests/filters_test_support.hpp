#pragma once
// Shared helpers of the CPU filter tests: the levels this processor runs and
// seeded pixel data.
#include <cstdint>
#include <random>
#include <vector>

#include "render/software/filters/support.hpp"
#include "strata/common/simd/level.hpp"

namespace pennon_render_software::filters::testing {

inline std::vector<Level> levels() {
    std::vector<Level> out{Level::None};
    if (strata_common::simd::supported(strata_common::simd::Level::Sse42)) out.push_back(Level::Sse42);
    if (strata_common::simd::supported(strata_common::simd::Level::Avx2)) out.push_back(Level::Avx2);
    return out;
}

// Premultiplied pixels: a random shape (blobs of alpha) with colour <= alpha.
inline std::vector<std::uint8_t> shape_pixels(std::uint32_t w, std::uint32_t h, std::uint32_t seed, double fill = 0.3) {
    std::mt19937 rng(seed);
    std::vector<std::uint8_t> px(static_cast<std::size_t>(w) * h * 4, 0);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    // A few filled rectangles with random premultiplied colours.
    const int rects = 3 + static_cast<int>(rng() % 4);
    for (int k = 0; k < rects; ++k) {
        const std::uint32_t x0 = rng() % w, y0 = rng() % h;
        const std::uint32_t x1 = std::min(w, x0 + 1 + static_cast<std::uint32_t>(u(rng) * fill * w));
        const std::uint32_t y1 = std::min(h, y0 + 1 + static_cast<std::uint32_t>(u(rng) * fill * h));
        const std::uint8_t a = static_cast<std::uint8_t>(1 + rng() % 255);
        for (std::uint32_t y = y0; y < y1; ++y) {
            for (std::uint32_t x = x0; x < x1; ++x) {
                std::uint8_t* p = px.data() + (static_cast<std::size_t>(y) * w + x) * 4;
                p[3] = a;
                for (int c = 0; c < 3; ++c) p[c] = static_cast<std::uint8_t>(rng() % (a + 1u));
            }
        }
    }
    return px;
}

inline BitmapView view_of(std::vector<std::uint8_t>& px, std::uint32_t w, std::uint32_t h) {
    return BitmapView{px.data(), px.size(), w, h};
}

}  // namespace pennon_render_software::filters::testing
