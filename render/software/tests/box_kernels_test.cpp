// The box filter: its shape, its arithmetic on lines, and the row and column
// kernels at every SIMD level against a direct window sum.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "render/software/filters/blur.hpp"
#include "render/software/filters/blur_simd.hpp"
#include "render/software/tests/filters_test_support.hpp"

namespace pennon_render_software::filters::box_kernels_test {
namespace {

using blur_simd::box_params;

// Output i of a box over x (outside reads 0), with the window summed directly.
std::vector<float> reference_line(const std::vector<float>& x, float w) {
    // The shape comes from the same box_params the kernels use, so this reference checks the
    // summing only. The shape itself is pinned by the fixed values in the BoxParams test.
    const auto p = box_params(w);
    const std::int64_t n = static_cast<std::int64_t>(x.size()), r = p.radius;
    auto at = [&](std::int64_t k) { return (k < 0 || k >= n) ? 0.0f : x[static_cast<std::size_t>(k)]; };
    std::vector<float> y(x.size());
    for (std::int64_t i = 0; i < n; ++i) {
        float s = 0.0f;
        for (std::int64_t k = i - r; k <= i + r; ++k) s += at(k);
        // At the start of a constant 255 line with width 3, the left edge sample reads 0, so the
        // sum is 510 and the output 170 instead of 255.
        y[static_cast<std::size_t>(i)] =
            std::trunc(((at(i - r - 1) + at(i + r + 1)) * p.edge_weight + s) * p.scale + 0.001f);
    }
    return y;
}

// The radius counts only whole samples beside the centre, and the remainder becomes an edge weight
// truncated to 255ths. Width 4.3 leaves 3.3 around the centre, 1.65 per side: radius 1 and 0.65 *
// 255 = 165.75, stored as 165. An odd width gets a full edge weight of 1 instead of a larger
// radius, so 3 has radius 0 and 17 has radius 7.
TEST(BoxParams, ShapeOfWidths) {
    struct Case {
        float w;
        std::int64_t radius;
        float edge;
    } cases[] = {
        {2.0f, 0, 127.0f / 255.0f},
        {3.0f, 0, 1.0f},
        {4.0f, 1, 127.0f / 255.0f},
        {4.3f, 1, 165.0f / 255.0f},
        {17.0f, 7, 1.0f},
        {1.5f, 0, 63.0f / 255.0f},
        {4.999f, 1, 254.0f / 255.0f},
        {1.0f + 1.0f / 65536.0f, 0, 0.0f},
    };
    for (const auto& c : cases) {
        const auto p = box_params(c.w);
        EXPECT_EQ(p.radius, c.radius) << c.w;
        EXPECT_EQ(p.edge_weight, c.edge) << c.w;
        // The scale is taken from the truncated weight, not from the requested width. Width 4
        // really covers about 3.996 samples, and dividing by 4 would darken a constant line.
        EXPECT_EQ(p.scale, 1.0f / (c.edge * 2.0f + (static_cast<float>(c.radius) * 2.0f + 1.0f))) << c.w;
    }
    EXPECT_EQ(box_params(3.0f).scale, 1.0f / 3.0f);
}

TEST(BoxLine, ConstantAndImpulseLines) {
    std::vector<float> scratch;
    // Constant 255 stays 255 away from the ends for every width, also where the
    // product without the 0.001 falls just below 255.
    for (float w : {2.0f, 3.0f, 4.3f, 7.0f, 100.0f}) {
        std::vector<float> row(400, 255.0f);
        box_row_lanes(1, row, scratch, w);
        // Reach of the window including its edge sample. Outputs closer than this to an end mix in
        // zeros and are skipped; for width 100 the checked range is 50 to 349.
        const auto r = static_cast<std::size_t>(box_params(w).radius) + 1;
        for (std::size_t i = r; i + r < row.size(); ++i) ASSERT_EQ(row[i], 255.0f) << w << " at " << i;
    }
    std::vector<float> row(10, 255.0f);
    box_row_lanes(1, row, scratch, 3.0f);
    EXPECT_EQ(row.front(), 170.0f);
    EXPECT_EQ(row.back(), 170.0f);
    EXPECT_EQ(row[1], 255.0f);
    // The row is blurred in place, so it has to be refilled before the next width.
    row.assign(10, 255.0f);
    box_row_lanes(1, row, scratch, 2.0f);
    // With width 2 the first output is (255 * 127/255 + 255) / (1 + 254/255), about 191.4,
    // truncated to 191.
    EXPECT_EQ(row.front(), 191.0f);
    std::vector<float> impulse(9, 0.0f);
    impulse[4] = 255.0f;
    box_row_lanes(1, impulse, scratch, 3.0f);
    // Radius 0 with full edge weights spreads the impulse evenly over three samples, 255 / 3 = 85
    // each.
    EXPECT_EQ(impulse, (std::vector<float>{0, 0, 0, 85, 85, 85, 0, 0, 0}));
}

TEST(BoxRows, EveryLevelMatchesDirectSums) {
    std::mt19937 rng(7);
    for (int lanes : {1, 4}) {
        // Counts on both sides of 8 leave different numbers of rows over for the one-row code
        // after a kernel has taken its share.
        for (std::size_t rows : {1u, 3u, 7u, 8u, 9u, 17u}) {
            // Width 40 touches 41 samples, more than the longest line of 37, so windows run past
            // both ends at once.
            for (float w : {1.5f, 2.0f, 3.0f, 4.3f, 9.0f, 40.0f}) {
                const std::size_t px = 1 + rng() % 37;
                const std::size_t row_len = px * static_cast<std::size_t>(lanes);
                std::vector<float> band(rows * row_len);
                // Whole numbers keep window sums exact in float, so a kernel that adds in another
                // order can still be compared for exact equality.
                for (auto& v : band) v = static_cast<float>(rng() % 256);
                // Reference: each channel of each row as its own line.
                std::vector<float> want(band);
                for (std::size_t r = 0; r < rows; ++r) {
                    for (int ch = 0; ch < lanes; ++ch) {
                        std::vector<float> line(px);
                        // Lanes are interleaved: with 4 lanes, channel 2 of pixel 3 is at offset
                        // 14 in its row.
                        for (std::size_t i = 0; i < px; ++i) line[i] = band[r * row_len + i * lanes + ch];
                        auto out = reference_line(line, w);
                        for (std::size_t i = 0; i < px; ++i) want[r * row_len + i * lanes + ch] = out[i];
                    }
                }
                for (Level level : testing::levels()) {
                    std::vector<float> got(band), scratch;
                    // The kernel reports how many floats it has finished, and the loop below
                    // continues from there. At Level::None this stays 0 and box_row_lanes does all
                    // rows.
                    std::size_t done = 0;
                    if (level != Level::None)
                        done = blur_simd::rows(level, lanes, got, row_len, scratch, box_params(w));
                    // Stopping inside a row would shift the remaining slices off the row starts
                    // and push the last one past the end of the buffer.
                    ASSERT_EQ(done % row_len, 0u);
                    for (std::size_t off = done; off < got.size(); off += row_len) {
                        box_row_lanes(lanes, std::span<float>(got).subspan(off, row_len), scratch, w);
                    }
                    ASSERT_EQ(got, want) << "lanes " << lanes << " rows " << rows << " w " << w << " level "
                                         << static_cast<int>(level);
                }
            }
        }
    }
}

TEST(BoxColumns, EveryLevelAndEveryBandSplitMatchesDirectSums) {
    std::mt19937 rng(11);
    for (std::size_t width : {1u, 3u, 4u, 8u, 13u}) {
        for (float w : {2.0f, 3.0f, 6.5f, 31.0f}) {
            const std::size_t rows = 5 + rng() % 40;
            const std::size_t stride = width + 3;  // read straight from a wider plane
            // The three extra columns keep -1, so a kernel that reads sideways into them gets
            // wrong sums.
            std::vector<float> src(rows * stride, -1.0f);
            for (std::size_t y = 0; y < rows; ++y) {
                for (std::size_t c = 0; c < width; ++c) src[y * stride + c] = static_cast<float>(rng() % 256);
            }
            std::vector<float> want(rows * width);
            for (std::size_t c = 0; c < width; ++c) {
                std::vector<float> line(rows);
                for (std::size_t y = 0; y < rows; ++y) line[y] = src[y * stride + c];
                auto out = reference_line(line, w);
                for (std::size_t y = 0; y < rows; ++y) want[y * width + c] = out[y];
            }
            for (Level level : testing::levels()) {
                // Bands of 1, 4 and 7 rows must give the same output as one band with all rows.
                // The last band may be shorter: 40 rows in bands of 7 end with one of 5.
                for (std::size_t band : {rows, std::size_t{1}, std::size_t{4}, std::size_t{7}}) {
                    // Inputs are never negative, so no correct output is -7, and a row or column
                    // left unwritten shows up.
                    std::vector<float> got(rows * width, -7.0f);
                    for (std::size_t first = 0; first < rows; first += band) {
                        const std::size_t n = std::min(band, rows - first);
                        // Source and row count cover the full height, because windows reach past
                        // the band's own rows; only the output is cut to the band. It is packed at
                        // width floats per row, while the source advances by stride.
                        blur_simd::columns(level, src, stride, std::span<float>(got).subspan(first * width, n * width),
                                           width, rows, first, box_params(w));
                    }
                    ASSERT_EQ(got, want) << "width " << width << " w " << w << " band " << band;
                }
            }
        }
    }
}

}  // namespace
}  // namespace pennon_render_software::filters::box_kernels_test
