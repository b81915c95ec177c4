// The Blur filter at full and reduced resolution: against a direct reference,
// byte-identical across SIMD levels and thread counts, and its colour matrix
// take-over.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "render/software/filters/blur.hpp"
#include "render/software/filters/blur_simd.hpp"
#include "render/software/tests/filters_test_support.hpp"

namespace pennon_render_software::filters::blur_filter_test {
namespace {

using testing::levels;
using testing::shape_pixels;
using testing::view_of;

// Scoped setting of the filter thread count. The variable is set for the enclosing block and
// removed by the destructor, also when a failed ASSERT returns early from the test, so one thread
// count does not leak into the next round or test.
class ThreadsEnv {
public:
    explicit ThreadsEnv(const char* value) { setenv("PENNON_FILTER_THREADS", value, 1); }
    ~ThreadsEnv() { unsetenv("PENNON_FILTER_THREADS"); }
};

// One box pass over a line, summing each window afresh instead of carrying a running sum, so an
// error at one output cannot spread to the next.
std::vector<float> ref_line(const std::vector<float>& x, float w) {
    const auto p = blur_simd::box_params(w);
    const std::int64_t n = static_cast<std::int64_t>(x.size()), r = p.radius;
    // Samples beyond either end read as 0, so a line fades towards its ends. The index is signed
    // because i - r - 1 is negative for the first outputs.
    auto at = [&](std::int64_t k) { return (k < 0 || k >= n) ? 0.0f : x[static_cast<std::size_t>(k)]; };
    std::vector<float> y(x.size());
    for (std::int64_t i = 0; i < n; ++i) {
        float s = 0.0f;
        for (std::int64_t k = i - r; k <= i + r; ++k) s += at(k);
        // The two samples just outside the radius count by edge_weight only. The 0.001 goes in
        // before truncation, so a product that lands a hair below a whole number keeps that
        // number: 254.9999 gives 255, not 254.
        y[static_cast<std::size_t>(i)] =
            std::trunc(((at(i - r - 1) + at(i + r + 1)) * p.edge_weight + s) * p.scale + 0.001f);
    }
    return y;
}

// The whole bitmap blurred channel by channel with direct window sums.
std::vector<std::uint8_t> reference_blur(const std::vector<std::uint8_t>& px, std::uint32_t w, std::uint32_t h,
                                         float rx, float ry, int passes) {
    // Four separate float planes, so each channel runs through the same line code. They stay
    // independent until the colours are capped by alpha at the end.
    std::vector<std::vector<float>> ch(4, std::vector<float>(static_cast<std::size_t>(w) * h));
    for (std::size_t i = 0; i < ch[0].size(); ++i) {
        for (int c = 0; c < 4; ++c) ch[c][i] = px[i * 4 + c];
    }
    // Rows go before columns within each pass, and each line is truncated before it is used again.
    // Because of that truncation, blurring columns first, or running all row passes together,
    // could give different bytes.
    for (int p = 0; p < passes; ++p) {
        for (auto& plane : ch) {
            // A width of 1 or less leaves this axis untouched; the case with rx 1 and ry 9 blurs
            // columns only.
            if (rx > 1.0f) {
                for (std::uint32_t y = 0; y < h; ++y) {
                    std::vector<float> line(plane.begin() + y * w, plane.begin() + (y + 1) * w);
                    auto out = ref_line(line, rx);
                    std::copy(out.begin(), out.end(), plane.begin() + y * w);
                }
            }
            if (ry > 1.0f) {
                for (std::uint32_t x = 0; x < w; ++x) {
                    std::vector<float> line(h);
                    for (std::uint32_t y = 0; y < h; ++y) line[y] = plane[y * w + x];
                    auto out = ref_line(line, ry);
                    for (std::uint32_t y = 0; y < h; ++y) plane[y * w + x] = out[y];
                }
            }
        }
    }
    std::vector<std::uint8_t> out(px.size());
    for (std::size_t i = 0; i < ch[0].size(); ++i) {
        // Alpha is finished first because it is the upper limit for the colours, which keeps the
        // result premultiplied: a colour of 90 beside an alpha of 80 is written as 80.
        const float a = std::trunc(std::min(std::max(ch[3][i], 0.0f), 255.0f));
        for (int c = 0; c < 3; ++c)
            out[i * 4 + c] =
                static_cast<std::uint8_t>(std::min(a, std::trunc(std::min(std::max(ch[c][i], 0.0f), 255.0f))));
        out[i * 4 + 3] = static_cast<std::uint8_t>(a);
    }
    return out;
}

TEST(BlurFilter, FullResolutionMatchesDirectReferenceAtEveryLevel) {
    struct Case {
        std::uint32_t w, h;
        float rx, ry;
        int passes;
    } cases[] = {
        {40, 30, 4.0f, 4.0f, 1},
        {70, 21, 3.0f, 6.5f, 2},
        {33, 50, 1.0f, 9.0f, 3},
        {64, 64, 20.0f, 5.0f, 1},  // one pass with 20: factor 2, but one pass needs 4
        {29, 17, 2.0f, 1.0f, 2},
        // Large enough for the filter threads: bands and column strips.
        {421, 301, 7.0f, 5.0f, 1},
        {400, 311, 6.0f, 8.0f, 2},
    };
    for (const auto& c : cases) {
        const auto src = shape_pixels(c.w, c.h, c.w * 31 + c.h);
        const auto want = reference_blur(src, c.w, c.h, c.rx, c.ry, c.passes);
        // Widths are passed as 16.16 fixed point and the pass count sits above the three low flag
        // bits: 6.5 becomes 425984, and 2 passes become 16. The test widths are exact in this
        // form, so reference and filter see the same value.
        BlurParams blur{static_cast<std::int32_t>(c.rx * 65536), static_cast<std::int32_t>(c.ry * 65536),
                        static_cast<std::uint8_t>(c.passes << 3)};
        for (const char* threads : {"1", "4"}) {
            ThreadsEnv env(threads);
            for (Level level : levels()) {
                auto px = src;
                // The result tells whether the filter also applied a colour matrix. With no matrix
                // given it has to be false, although the pixels were blurred.
                EXPECT_FALSE(blur_then_at(view_of(px, c.w, c.h), blur, level, nullptr));
                ASSERT_EQ(px, want) << c.w << "x" << c.h << " rx " << c.rx << " threads " << threads << " level "
                                    << static_cast<int>(level);
            }
        }
    }
}

// Inputs that must leave the bitmap as it was: no passes, widths of exactly 1, widths barely above
// 1, and a fully clear bitmap.
TEST(BlurFilter, NothingToDo) {
    auto src = shape_pixels(20, 20, 3);
    struct Case {
        std::int32_t bx, by;
        // Flags of 7 fill only the three low bits, so the pass count is 7 >> 3 = 0 despite widths
        // of 10. A width of 65537 is above 1, but its edge weight truncates to 0 and its scale is
        // 1, so three passes still return the input.
        std::uint8_t flags;
    } cases[] = {{10 << 16, 10 << 16, 7}, {65536, 65536, 1 << 3}, {65537, 65537, 3 << 3}};
    for (const auto& c : cases) {
        auto px = src;
        ColorMatrix m{};
        // Only alpha is kept by this matrix; its colour rows are all 0. If the filter applied it,
        // colours would turn black and the comparison with src would show it, so the caller still
        // has to run the matrix itself.
        m[18] = 1.0f;
        EXPECT_FALSE(blur_then_at(view_of(px, 20, 20), {c.bx, c.by, c.flags}, Level::None, &m));
        EXPECT_EQ(px, src);
    }
    std::vector<std::uint8_t> clear(16 * 16 * 4, 0);
    auto px = clear;
    EXPECT_FALSE(blur_then_at(view_of(px, 16, 16), {5 << 16, 5 << 16, 1 << 3}, Level::None, nullptr));
    EXPECT_EQ(px, clear);
}

TEST(BlurFilter, BoxWidthsAboveTheCapCountAs255) {
    const auto src = shape_pixels(90, 40, 5);
    auto a = src, b = src;
    blur_then_at(view_of(a, 90, 40), {300 << 16, 3 << 16, 1 << 3}, Level::None, nullptr);
    blur_then_at(view_of(b, 90, 40), {255 << 16, 3 << 16, 1 << 3}, Level::None, nullptr);
    EXPECT_EQ(a, b);
    // Without this check the equality above would also hold if neither call had blurred anything.
    EXPECT_NE(a, src);
}

// The reduced path has no direct reference here. The first run, with one thread, becomes the
// expected result, and the other levels and thread counts must reproduce it byte for byte.
TEST(BlurFilter, ReducedPathIdenticalAcrossLevelsAndThreads) {
    struct Case {
        std::uint32_t w, h;
        float rx, ry;
        int passes;
    } cases[] = {
        {101, 60, 12.0f, 4.0f, 2},
        {300, 260, 40.0f, 40.0f, 1},
        {77, 90, 3.0f, 33.0f, 3},
        {260, 257, 16.0f, 16.0f, 2},
    };
    for (const auto& c : cases) {
        const auto src = shape_pixels(c.w, c.h, c.w + 7 * c.h, 0.5);
        BlurParams blur{static_cast<std::int32_t>(c.rx * 65536), static_cast<std::int32_t>(c.ry * 65536),
                        static_cast<std::uint8_t>(c.passes << 3)};
        // Declared outside the thread loop, so the runs with 4 threads are compared with the bytes
        // from 1 thread and not just with each other.
        std::vector<std::uint8_t> first;
        for (const char* threads : {"1", "4"}) {
            ThreadsEnv env(threads);
            for (Level level : levels()) {
                auto px = src;
                blur_then_at(view_of(px, c.w, c.h), blur, level, nullptr);
                if (first.empty()) {
                    first = px;
                    // Checked once is enough: later runs must equal this one, so they differ from
                    // the source too.
                    EXPECT_NE(px, src);
                } else {
                    ASSERT_EQ(px, first) << c.w << "x" << c.h << " threads " << threads << " level "
                                         << static_cast<int>(level);
                }
            }
        }
    }
}

TEST(BlurFilter, ReducedPathKeepsAnOpaqueInteriorAndFadesAtTheEdges) {
    // A wide opaque white block: far from its edges the enlarged blur is 255.
    const std::uint32_t w = 260, h = 180;
    // The block covers x 60 to 199 and y 60 to 119. Its alpha and colours are all 255, which is
    // valid premultiplied white.
    std::vector<std::uint8_t> px(w * h * 4, 0);
    for (std::uint32_t y = 60; y < 120; ++y) {
        for (std::uint32_t x = 60; x < 200; ++x) std::fill_n(px.data() + (y * w + x) * 4, 4, 255);
    }
    for (Level level : levels()) {
        auto out = px;
        blur_then_at(view_of(out, w, h), {24 << 16, 24 << 16, 2 << 3}, level, nullptr);
        // This pixel is 30 rows below the top of the block, while two passes of width 24 reach
        // about 24 pixels, so its windows hold nothing but white.
        const std::uint8_t* centre = out.data() + (90 * w + 130) * 4;
        EXPECT_EQ(centre[3], 255);
        EXPECT_EQ(centre[0], 255);
        EXPECT_EQ(out[3], 0);  // corner far outside the reach of the block
        // The first column of the block has about half of its window over white, so alpha should
        // be near 128. The wide limits allow for the approximation made by shrinking and
        // enlarging.
        const std::uint8_t* edge = out.data() + (90 * w + 60) * 4;
        EXPECT_GT(edge[3], 60);
        EXPECT_LT(edge[3], 200);
    }
}

TEST(BlurFilter, ReducedPathTakesOverAColourMatrixWithNoAlphaOffset) {
    const std::uint32_t w = 160, h = 120;
    const auto src = shape_pixels(w, h, 99, 0.4);
    // Four rows of five: four channel factors, then an offset. The colour offsets 10 and -5 are
    // allowed in the fused path; only the last entry, m[19], decides about alpha.
    ColorMatrix m{0.5f, 0.2f, 0.1f, 0, 10, 0.1f, 0.9f, 0, 0, -5, 0, 0.3f, 0.6f, 0, 0, 0, 0, 0, 0.8f, 0};
    const BlurParams blur{20 << 16, 20 << 16, 2 << 3};
    for (Level level : levels()) {
        // Blur and matrix in one call must give the same bytes as blur first and matrix second.
        // The return values tell the two apart: true means the caller must not apply the matrix
        // again.
        auto fused = src, apart = src;
        EXPECT_TRUE(blur_then_at(view_of(fused, w, h), blur, level, &m));
        EXPECT_FALSE(blur_then_at(view_of(apart, w, h), blur, level, nullptr));
        color_matrix_except_at(view_of(apart, w, h), m, level, std::nullopt);
        EXPECT_EQ(fused, apart) << static_cast<int>(level);
    }
    m[19] = 10.0f;  // an alpha offset gives clear pixels alpha: not taken over
    auto px = src;
    EXPECT_FALSE(blur_then_at(view_of(px, w, h), blur, Level::None, &m));
    auto small = src;  // the full-resolution path leaves the matrix to the caller
    // The offset is cleared again so that the refusal below can come only from the small width,
    // which stays at full resolution.
    m[19] = 0.0f;
    EXPECT_FALSE(blur_then_at(view_of(small, w, h), {4 << 16, 4 << 16, 1 << 3}, Level::None, &m));
}

TEST(Reduction, BlockAveragesKeepTheFullDivisorAtCutEdges) {
    std::vector<std::uint8_t> px(5 * 4 * 4, 0);
    for (std::uint32_t y = 1; y < 4; ++y) {
        for (std::uint32_t x = 1; x < 4; ++x) std::fill_n(px.data() + (y * 5 + x) * 4, 4, 255);
    }
    // The planes start at -1, a value no average can produce, so a cell that shrink_rows leaves
    // unwritten fails the comparison.
    std::vector<std::vector<float>> planes(4, std::vector<float>(4, -1.0f));
    // The 3 by 3 region is cut into 2 by 2 blocks, so the right and bottom blocks are partly
    // empty, yet the sum is still multiplied by 0.25. Four white pixels give 255, two give 127.5,
    // rounded to 128, and one gives 63.75, rounded to 64.
    shrink_rows(view_of(px, 5, 4), Region{1, 1, 3, 3}, 2, 2, 0.25f, planes, 2, 2, 0);
    for (const auto& p : planes) EXPECT_EQ(p, (std::vector<float>{255, 128, 128, 64}));
}

TEST(Reduction, FactorsAndCorrectedWidths) {
    struct Case {
        float r;
        int passes;
        std::uint32_t factor;
        // Width to use on the shrunken axis, slightly below r / factor: 12 at factor 2 gives about
        // 5.95 rather than 6, and 40 at factor 4 about 9.90 rather than 10. An axis with factor 1
        // keeps its width. A 0 here means the width is not checked.
        float width;
    } cases[] = {
        {12.0f, 2, 2, std::sqrt(35.375f)},
        {40.0f, 1, 4, std::sqrt(98.0f)},
        {20.0f, 1, 1, 20.0f},
        {8.0f, 2, 1, 8.0f},
        {32.0f, 1, 4, 0},
        {4.0f, 2, 1, 4.0f},
    };
    for (const auto& c : cases) {
        const auto got = axis_reduction(c.r, static_cast<std::uint8_t>(c.passes));
        EXPECT_EQ(got.factor, c.factor) << c.r;
        if (c.width != 0) {
            EXPECT_FLOAT_EQ(got.width, c.width) << c.r;
        }
    }
    // Source positions for enlarging by 2. Index plus fraction equals (k + 0.5) / 2 + 0.5, so
    // pixel 0 sits at 0.75 and pixel 1 at 1.25. The fractions repeat every 2 entries while the
    // index moves on by one.
    const auto t = grow_table(6, 2);
    EXPECT_EQ(t[0].index, 0u);
    EXPECT_EQ(t[0].frac, 0.75f);
    EXPECT_EQ(t[1].index, 1u);
    EXPECT_EQ(t[1].frac, 0.25f);
    EXPECT_EQ(t[2].index, 1u);
    EXPECT_EQ(t[2].frac, 0.75f);
    EXPECT_EQ(t[3].index, 2u);
    EXPECT_TRUE(grow_periodic(t, 2));
    // At factor 1 the same rule gives k + 1 with no fraction, so each pixel takes one source cell
    // unmixed, still shifted by one.
    const auto one = grow_table(5, 1);
    for (std::size_t k = 0; k < 5; ++k) {
        EXPECT_EQ(one[k].index, k + 1);
        EXPECT_EQ(one[k].frac, 0.0f);
    }
    EXPECT_TRUE(grow_periodic(one, 1));
}

TEST(PlaneBlur, SinglePlaneIdenticalAcrossLevelsThreadsAndPaths) {
    struct Case {
        std::uint32_t w, h;
        float rx, ry;
        int passes;
    } cases[] = {{300, 40, 5.0f, 3.0f, 2}, {280, 260, 30.0f, 12.0f, 2}, {50, 300, 2.5f, 44.0f, 1}, {9, 9, 0, 0, 0}};
    for (const auto& c : cases) {
        std::mt19937 rng(c.w);
        std::vector<float> src(static_cast<std::size_t>(c.w) * c.h);
        // About two thirds of the samples are 0, which gives the blur gaps to spread into. The raw
        // generator output is fixed by the standard, so a seed gives the same plane on each
        // platform.
        for (auto& v : src) v = (rng() % 3 == 0) ? static_cast<float>(rng() % 256) : 0.0f;
        std::vector<float> first;
        for (const char* threads : {"1", "3"}) {
            ThreadsEnv env(threads);
            for (Level level : levels()) {
                auto plane = src;
                blur_planes_at(level, plane, c.w, c.h, static_cast<std::uint8_t>(c.passes), c.rx, c.ry);
                // The planes stay float, but results must be whole numbers on the full and the
                // reduced path alike.
                for (float v : plane) ASSERT_EQ(v, std::trunc(v));
                if (first.empty()) {
                    first = plane;
                } else {
                    ASSERT_EQ(plane, first) << c.w << "x" << c.h << " level " << static_cast<int>(level);
                }
            }
        }
        // With no passes the plane must come back unchanged; equality between runs alone would not
        // show that.
        if (c.passes == 0) {
            EXPECT_EQ(first, src);
        }
    }
}

TEST(PlaneBlur, FullResolutionPlaneMatchesDirectReference) {
    const std::uint32_t w = 300, h = 30;  // column strips of 256 and 44
    std::mt19937 rng(5);
    std::vector<float> src(w * h);
    for (auto& v : src) v = static_cast<float>(rng() % 256);
    std::vector<float> want = src;
    // Same order as the filter: rows, then columns, with the truncated result of the first pass
    // feeding the second.
    for (int p = 0; p < 2; ++p) {
        for (std::uint32_t y = 0; y < h; ++y) {
            std::vector<float> line(want.begin() + y * w, want.begin() + (y + 1) * w);
            auto out = ref_line(line, 6.0f);
            std::copy(out.begin(), out.end(), want.begin() + y * w);
        }
        for (std::uint32_t x = 0; x < w; ++x) {
            std::vector<float> line(h);
            for (std::uint32_t y = 0; y < h; ++y) line[y] = want[y * w + x];
            auto out = ref_line(line, 3.5f);
            for (std::uint32_t y = 0; y < h; ++y) want[y * w + x] = out[y];
        }
    }
    for (Level level : levels()) {
        auto plane = src;
        blur_planes_at(level, plane, w, h, 2, 6.0f, 3.5f);
        ASSERT_EQ(plane, want) << static_cast<int>(level);
        // Widths 6 and 3.5 with two passes are too small for reduction, so the general entry point
        // and the full-resolution one must both match the same reference. The braces make a list
        // of one plane holding a copy of src.
        std::vector<std::vector<float>> planes{src};
        blur_planes_full_at(level, planes, w, h, 2, 6.0f, 3.5f, 2);
        ASSERT_EQ(planes[0], want) << static_cast<int>(level);
    }
}

}  // namespace
}  // namespace pennon_render_software::filters::blur_filter_test
