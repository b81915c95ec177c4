/*
 * Pins the pixel rounding, the per-size corrections and the name lookups of the Windows font
 * tables. The metric cases give sizes and results in twips, 20 to the pixel, and include sizes
 * that are clamped and sizes past the end of the corrections. The lookup checks set accepted names
 * beside near misses, so that a loosened match fails.
 */
#include "core/font/windows_metrics.hpp"

#include <gtest/gtest.h>

namespace pennon_font::windows_metrics_test {
namespace {

TEST(WindowsMetrics, AscentAndDescent) {
    struct Case {
        const char* what;
        const WindowsFace* face;
        std::int32_t size;
        std::int32_t ascent, descent;
    };
    // At 27 px Arial's ascent rounds to floor((1854 * 54 + 2048) / 4096) = 24, and the correction
    // lifts it to 26.
    const Case cases[] = {
        // 12 px: floor((1854 * 24 + 2048) / 4096) = 11, +1 from the table; descent 3.
        {"arial 12px", &ARIAL_R, 240, 240, 60},
        // 0 twips measures as 2 px.
        {"clamped up", &ARIAL_R, 0, 40, 0},
        {"negative", &ARIAL_R, -500, 40, 0},
        // 10.5 px rounds to even: 10 px, +1 ascent and +1 descent.
        {"ties to even", &ARIAL_R, 210, 200, 60},
        // 256 px and more: no deltas.
        {"no deltas at 256px", &ARIAL_R, 256 * 20, 232 * 20, 54 * 20},
        {"arial 27px +2", &ARIAL_R, 27 * 20, 26 * 20, 6 * 20},
        {"verdana 12px descent -1", &VERDANA_R, 240, 12 * 20, 2 * 20},
        {"bold arial has no corrections", &ARIAL_B, 240, 220, 60},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto [a, d] = c.face->ascent_descent(c.size);
        EXPECT_EQ(a, c.ascent);
        EXPECT_EQ(d, c.descent);
    }
}

TEST(WindowsMetrics, FamiliesAndStockNames) {
    EXPECT_EQ(windows_family_of("_SANS"), 0u);
    EXPECT_EQ(windows_family_of("helvetica"), 0u);
    EXPECT_EQ(windows_family_of("Times"), 1u);
    EXPECT_EQ(windows_family_of("segoe ui"), 10u);
    EXPECT_FALSE(windows_family_of("Segoe"));
    EXPECT_EQ(FAMILIES[2][3], &COURIER_NEW_BI);
    // Style 3 still gives the regular face, because Verdana's row repeats one face for all four
    // styles.
    EXPECT_EQ(FAMILIES[3][3], &VERDANA_R);

    EXPECT_TRUE(is_stock_windows_font("Segoe Print"));
    EXPECT_TRUE(is_stock_windows_font("YU GOTHIC UI"));
    EXPECT_TRUE(is_stock_windows_font("wingdings 3"));
    EXPECT_TRUE(is_stock_windows_font("MS PGothic"));
    EXPECT_FALSE(is_stock_windows_font("Arial"));
    EXPECT_FALSE(is_stock_windows_font("Segoe"));
    // Rejecting this while accepting "wingdings 3" shows that the digit is part of the match.
    EXPECT_FALSE(is_stock_windows_font("Wingdings 4"));
}

}  // namespace
}  // namespace pennon_font::windows_metrics_test
