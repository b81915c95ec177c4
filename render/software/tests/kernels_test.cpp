// Conversion, interpolation, enlargement and colour matrix kernels:
// every level gives the scalar bytes, including the lanes after the last group.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "render/software/filters/blur.hpp"
#include "render/software/filters/blur_simd.hpp"
#include "render/software/filters/color_matrix.hpp"
#include "render/software/tests/filters_test_support.hpp"

namespace pennon_render_software::filters::kernels_test {
namespace {

using testing::levels;

TEST(Kernels, FloatToByteRules) {
    for (Level level : levels()) {
        // The fourth value of each quad caps the other three: 128.7 truncates to 128, so 300 comes
        // out as 128, not 255. The negative value gives 0 and 10.9 gives 10.
        const float in[] = {300.0f, -5.0f, 10.9f, 128.7f, 200, 100, 50, 255};
        std::uint8_t out[8];
        blur_simd::quads_out(level, in, 8, out);
        EXPECT_EQ(std::vector<std::uint8_t>(out, out + 8),
                  (std::vector<std::uint8_t>{128, 0, 10, 128, 200, 100, 50, 255}));
        const std::uint8_t bytes[] = {200, 100, 50, 255, 1, 2, 3};
        float f[7];
        blur_simd::quads_in(level, bytes, 7, f, 7);
        EXPECT_EQ(f[0], 200.0f);
        EXPECT_EQ(f[6], 3.0f);
        // lerp_whole rounds halves up: 10.5 becomes 11 and 12.5 becomes 13, where rounding halves
        // to even would give 10 and 12. lerp keeps the fraction.
        float a = 10, b = 11, c = 20, t = 0.5f, u = 0.25f, r;
        blur_simd::lerp_whole(level, &a, &b, t, &r, 1);
        EXPECT_EQ(r, 11.0f);
        blur_simd::lerp_whole(level, &a, &c, u, &r, 1);
        EXPECT_EQ(r, 13.0f);
        blur_simd::lerp(level, &a, &b, &t, &r, 1);
        EXPECT_EQ(r, 10.5f);
        blur_simd::lerp(level, &a, &c, &u, &r, 1);
        EXPECT_EQ(r, 12.5f);
    }
}

TEST(Kernels, EveryLevelGivesTheScalarResultsAtEveryCount) {
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> any(-20.0f, 300.0f), unit(0.0f, 1.0f);
    // Counts at or beside multiples of 4, 8 and 16, so that both full groups and remainders occur.
    for (std::size_t n : {1u, 3u, 4u, 5u, 7u, 8u, 9u, 17u, 33u}) {
        std::vector<float> a(4 * n), b(4 * n), c(n), d(n), t(n);
        for (auto& v : a) v = std::trunc(any(rng));
        for (auto& v : b) v = std::trunc(any(rng));
        for (auto& v : c) v = any(rng);
        for (auto& v : d) v = any(rng);
        for (auto& v : t) v = unit(rng);
        auto run = [&](Level level) {
            // Each float kernel gets its own stretch, starting at 0, n, 2n and 3n, so no result
            // hides another's mismatch. The bytes are split in two halves of 4n likewise.
            std::vector<float> f(n * 6);
            std::vector<std::uint8_t> bytes(n * 8);
            blur_simd::quads_out(level, a.data(), 4 * n, bytes.data());
            blur_simd::planes_out(level, a.data(), a.data() + n, b.data(), b.data() + n, n, bytes.data() + 4 * n);
            blur_simd::lerp(level, c.data(), d.data(), t.data(), f.data(), n);
            blur_simd::lerp_whole(level, c.data(), d.data(), t[0], f.data() + n, n);
            blur_simd::lerp_row(level, a.data(), b.data(), c.data(), d.data(), t.data(), 0.375f, f.data() + 2 * n, n);
            // over_255 works in place, so it gets a copy: c must stay the same for the runs at the
            // other levels.
            std::vector<float> o(c);
            blur_simd::over_255(level, o.data(), n);
            std::copy(o.begin(), o.end(), f.begin() + 3 * n);
            return std::make_pair(f, bytes);
        };
        const auto want = run(Level::None);
        for (Level level : levels()) EXPECT_EQ(run(level), want) << n << " level " << static_cast<int>(level);
    }
}

TEST(Kernels, GrowAcrossMatchesTheTable) {
    std::mt19937 rng(9);
    for (std::uint32_t f : {1u, 2u, 4u, 8u, 16u}) {
        for (std::size_t n : {1u, 5u, 31u, 64u, 101u}) {
            // Rounded up, so that a partial last block still has a sample: n = 101 and f = 16 give
            // 7. The zero at either end is the neighbour that the border samples blend with.
            const std::size_t rw = (n + f - 1) / f;
            std::vector<float> padded(rw + 2, 0.0f);
            for (std::size_t i = 1; i <= rw; ++i) padded[i] = static_cast<float>(rng() % 256);
            const auto table = grow_table(n, f);
            // grow_across is given the factor and the fractions but no indices, so it can match
            // the table only if the indices follow from the factor.
            ASSERT_TRUE(grow_periodic(table, f));
            std::vector<float> fracs(n), want(n);
            for (std::size_t k = 0; k < n; ++k) {
                fracs[k] = table[k].frac;
                const std::size_t i = table[k].index;
                want[k] = (padded[i + 1] - padded[i]) * fracs[k] + padded[i];
            }
            for (Level level : levels()) {
                std::vector<float> got(n);
                blur_simd::grow_across(level, padded.data(), f, fracs.data(), got.data(), n);
                ASSERT_EQ(got, want) << "factor " << f << " n " << n;
            }
        }
    }
}

TEST(ColorMatrix, EdgeCases) {
    // Four rows of five: the weights of red, green, blue and alpha, then an offset. Entry 4 is
    // therefore red's offset and entry 19 alpha's.
    ColorMatrix identity{1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0};
    for (Level level : levels()) {
        // The last pixel has colour but zero alpha, and even the identity turns it into all zeros.
        std::vector<std::uint8_t> px{64, 32, 16, 128, 0, 0, 0, 0, 10, 20, 30, 0};
        color_matrix_line(identity, px, level);
        EXPECT_EQ(px, (std::vector<std::uint8_t>{64, 32, 16, 128, 0, 0, 0, 0, 0, 0, 0, 0}));

        ColorMatrix opaque{};
        // Alpha becomes 255 whatever the input, so clear pixels change too and must not be
        // skipped.
        opaque[19] = 255;
        std::vector<std::uint8_t> bm{0, 0, 0, 0, 50, 60, 70, 80};
        color_matrix_except_at({bm.data(), bm.size(), 2, 1}, opaque, level, std::nullopt);
        EXPECT_EQ(bm, (std::vector<std::uint8_t>{0, 0, 0, 255, 0, 0, 0, 255}));

        ColorMatrix red = identity;
        // The offset is scaled by the pixel's alpha: red becomes 255 at alpha 255 and 128 at alpha
        // 128, while a clear pixel stays clear.
        red[4] = 255;
        std::vector<std::uint8_t> rb{0, 0, 0, 0, 0, 0, 0, 255, 0, 0, 0, 128, 0, 0, 0, 0};
        color_matrix_except_at({rb.data(), rb.size(), 4, 1}, red, level, std::nullopt);
        EXPECT_EQ(rb, (std::vector<std::uint8_t>{0, 0, 0, 0, 255, 0, 0, 255, 128, 0, 0, 128, 0, 0, 0, 0}));
    }
}

TEST(ColorMatrix, ExceptRectangleAndLevelsAgree) {
    std::mt19937 rng(1);
    const std::uint32_t w = 260, h = 256;
    auto src = testing::shape_pixels(w, h, 44, 0.4);
    ColorMatrix m;
    for (auto& v : m) v = static_cast<float>(static_cast<int>(rng() % 400) - 200) / 100.0f;
    m[19] = -3.0f;
    std::vector<std::uint8_t> first;
    for (const char* threads : {"1", "2"}) {
        setenv("PENNON_FILTER_THREADS", threads, 1);
        for (Level level : levels()) {
            auto px = src;
            // The rectangle spans the full width and covers rows 10 to 29, so its bytes are
            // contiguous and one index range checks that they are untouched.
            color_matrix_except_at({px.data(), px.size(), w, h}, m, level, Rect{0, 10, w, 20});
            for (std::size_t i = 10 * w * 4; i < 30 * w * 4; ++i) ASSERT_EQ(px[i], src[i]);
            if (first.empty()) {
                first = px;
                EXPECT_NE(px, src);
            } else {
                ASSERT_EQ(px, first) << static_cast<int>(level);
            }
        }
        unsetenv("PENNON_FILTER_THREADS");
    }
    // Runs that do not fill the last group.
    for (std::size_t n : {3u, 4u, 5u, 7u, 8u, 9u}) {
        std::vector<std::uint8_t> run(src.begin(), src.begin() + n * 4);
        // Random bytes let colours exceed their alpha, and the levels must agree on such pixels
        // too. The copy from src only sets the size.
        for (std::size_t i = 0; i < run.size(); ++i) run[i] = static_cast<std::uint8_t>(rng());
        auto want = run;
        color_matrix_line(m, want, Level::None);
        for (Level level : levels()) {
            auto got = run;
            color_matrix_line(m, got, level);
            EXPECT_EQ(got, want) << n;
        }
    }
}

}  // namespace
}  // namespace pennon_render_software::filters::kernels_test
