// Graphics styles: pixel and colour conversions, gradient records and
// matrices, fixed 8.8 values and the line style's flag word.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "core/avm2/flash/display/graphics_styles.hpp"

namespace pennon_avm2_flash::graphics_styles_test {
namespace {

using pennon_wstr::WStr;
using swf::types::FillStyle;
using swf::types::GradientRecord;
using swf::types::LineStyleFlag;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

WStr w(const char* s) { return WStr::from_latin1(s); }

// The product with 20 is rounded to the nearest twip, ties to even, and held to the 32-bit range.
// 107374182 px gives 2147483640 and still fits; one pixel more gives 2147483660 and stops at
// 2147483647. NaN becomes 0.
TEST(GraphicsConversions, PixelsBecomeTwipsRoundedHalfToEven) {
    struct Case {
        double px;
        std::int32_t twips;
    };
    for (Case c : {Case{0.025, 0}, Case{0.075, 2}, Case{0.125, 2}, Case{-0.125, -2}, Case{10.0, 200}, Case{0.03, 1},
                   Case{kNaN, 0}, Case{kInf, 2147483647}, Case{-kInf, -2147483647 - 1}, Case{107374183.0, 2147483647},
                   Case{-107374183.0, -2147483647 - 1}, Case{-0.025, 0}, Case{-0.075, -2}, Case{1e15, 2147483647},
                   Case{-1e15, -2147483647 - 1}, Case{107374182.0, 2147483640}, Case{4.9e-324, 0}}) {
        EXPECT_EQ(pixels_to_twips(c.px), c.twips) << c.px;
    }
}

TEST(GraphicsConversions, ColoursIgnoreTheTopByteAndAlphasCutTowardZero) {
    // The 0x12 in the top byte is ignored, and the alpha comes from the second argument alone.
    EXPECT_EQ(color_from_rgb(0x12345678, 255), (swf::Color{0x34, 0x56, 0x78, 255}));
    struct Case {
        double alpha;
        std::uint8_t byte;
    };
    // Alpha is limited to 0 through 1 and multiplied by 255 with the fraction dropped: 0.5 gives
    // 127.5 and so 127, and 0.999 gives 254.7 and so 254. Rounding to nearest would change both.
    for (Case c : {Case{0.5, 127}, Case{2.0, 255}, Case{7.0, 255}, Case{kNaN, 0}, Case{-1.0, 0}, Case{1.0, 255},
                   Case{0.999, 254}}) {
        EXPECT_EQ(alpha_byte(c.alpha), c.byte) << c.alpha;
    }
}

TEST(GraphicsConversions, Fixed8ValuesClampAndCutTowardZero) {
    struct Case {
        double v;
        std::int16_t raw;
    };
    // The value is multiplied by 256 and limited to 16 bits: 0.25 gives 64, and 200 would give
    // 51200 but stops at 32767. −0.001 gives −0.256 and becomes 0, where rounding down would give
    // −1.
    for (Case c : {Case{0.5, 128}, Case{-1.0, -256}, Case{200.0, 32767}, Case{-200.0, -32768}, Case{kNaN, 0},
                   Case{3.0, 768}, Case{10.0, 2560}, Case{0.25, 64}, Case{-0.001, 0}}) {
        EXPECT_EQ(fixed8_from(c.v).get(), c.raw) << c.v;
    }
}

TEST(GraphicsGradients, RecordsTakeTheShortestArrayAndDefaultRatiosSpreadEvenly) {
    // An absent array sets no limit, so only the colours count in the second call.
    EXPECT_EQ(gradient_record_count(3, 2, 5), 2u);
    EXPECT_EQ(gradient_record_count(3, std::nullopt, std::nullopt), 3u);
    std::uint32_t colours[] = {0xFF0000, 0x00FF00, 0x0000FF};
    // The two flags say whether alphas and ratios were given. Both are false, so the readers that
    // return errors must never be called; the records get alpha 255 and the ratios 0, 1 × 255 / 2
    // = 127 and 255.
    auto records = build_gradient_records<int>(
        3, false, false, [&](std::size_t i) -> std::expected<std::uint32_t, int> { return colours[i]; },
        [](std::size_t) -> std::expected<double, int> { return std::unexpected(1); },
        [](std::size_t) -> std::expected<std::uint32_t, int> { return std::unexpected(2); });
    ASSERT_TRUE(records);
    EXPECT_EQ(*records,
              (std::vector<GradientRecord>{{0, {255, 0, 0, 255}}, {127, {0, 255, 0, 255}}, {255, {0, 0, 255, 255}}}));
}

// A sparse array a script lengthened to a billion reads its first 256
// elements, the last one at ratio 255, and no more.
TEST(GraphicsGradients, HugeSparseArraysGiveTheFirstRecordsOnly) {
    EXPECT_EQ(gradient_record_count(1000000000, std::nullopt, std::nullopt), 256u);
    // The shortest array has 300 elements, which is still over the limit of 256; in the next call
    // the 2 is below it and wins.
    EXPECT_EQ(gradient_record_count(1000000000, 1000000000, 300), 256u);
    EXPECT_EQ(gradient_record_count(1000000000, 2, std::nullopt), 2u);
    // Counting the reads proves that the loop follows the limited count and not the array's
    // length. Without that limit a script could make the player read a billion elements.
    std::size_t reads = 0;
    auto records = build_gradient_records<int>(
        gradient_record_count(1000000000, 1000000000, std::nullopt), true, false,
        [&](std::size_t i) -> std::expected<std::uint32_t, int> {
            ++reads;
            return i == 0 ? 0xFF0000u : 0u;
        },
        [](std::size_t) -> std::expected<double, int> { return 1.0; },
        [](std::size_t) -> std::expected<std::uint32_t, int> { return std::unexpected(2); });
    ASSERT_TRUE(records);
    EXPECT_EQ(reads, 256u);
    ASSERT_EQ(records->size(), 256u);
    EXPECT_EQ(records->front(), (GradientRecord{0, {255, 0, 0, 255}}));
    // The spread is worked out over the 256 records kept, so the last ratio is 255 × 255 / 255 =
    // 255.
    EXPECT_EQ(records->back(), (GradientRecord{255, {0, 0, 0, 255}}));
}

TEST(GraphicsGradients, OneColourWithoutRatiosSitsAtZero) {
    // An even spread divides by the count less one, which is zero for a single colour, so that
    // case has to be answered separately.
    EXPECT_EQ(default_ratio(0, 1), 0);
    auto records = build_gradient_records<int>(
        1, false, false, [](std::size_t) -> std::expected<std::uint32_t, int> { return 0x336699; },
        [](std::size_t) -> std::expected<double, int> { return 1.0; },
        [](std::size_t) -> std::expected<std::uint32_t, int> { return 0u; });
    ASSERT_TRUE(records);
    EXPECT_EQ(*records, (std::vector<GradientRecord>{{0, {0x33, 0x66, 0x99, 255}}}));
}

TEST(GraphicsGradients, GivenRatiosAndAlphasAreLimited) {
    // Ratios arrive as ToUint32 values: -1 wraps, fractions are already cut.
    std::uint32_t ratios[] = {300, static_cast<std::uint32_t>(-1), 127};
    double alphas[] = {0.5, kNaN, 3.0};
    // Ratios above 255 are cut to 255, which covers both 300 and the wrapped −1 (4294967295).
    // Alphas go through the same limits as a single alpha: NaN becomes 0 and 3.0 becomes 255.
    auto records = build_gradient_records<int>(
        3, true, true, [](std::size_t) -> std::expected<std::uint32_t, int> { return 0; },
        [&](std::size_t i) -> std::expected<double, int> { return alphas[i]; },
        [&](std::size_t i) -> std::expected<std::uint32_t, int> { return ratios[i]; });
    ASSERT_TRUE(records);
    ASSERT_EQ(records->size(), 3u);
    EXPECT_EQ((*records)[0].ratio, 255);
    EXPECT_EQ((*records)[1].ratio, 255);
    EXPECT_EQ((*records)[2].ratio, 127);
    EXPECT_EQ((*records)[0].color.a, 127);
    EXPECT_EQ((*records)[1].color.a, 0);
    EXPECT_EQ((*records)[2].color.a, 255);
}

// Each record reads its colour, then its alpha, then its ratio, before the next record starts. The
// log ends at "a1": once the second alpha fails, neither its ratio nor the third record is read,
// and the error comes back unchanged.
TEST(GraphicsGradients, ReadsElementsInOrderAndStopsAtTheFirstFailure) {
    std::string order;
    auto records = build_gradient_records<std::string>(
        3, true, true,
        [&](std::size_t i) -> std::expected<std::uint32_t, std::string> {
            order += "c" + std::to_string(i);
            return 0;
        },
        [&](std::size_t i) -> std::expected<double, std::string> {
            order += "a" + std::to_string(i);
            if (i == 1) return std::unexpected("thrown");
            return 1.0;
        },
        [&](std::size_t i) -> std::expected<std::uint32_t, std::string> {
            order += "r" + std::to_string(i);
            return 0;
        });
    ASSERT_FALSE(records);
    EXPECT_EQ(records.error(), "thrown");
    EXPECT_EQ(order, "c0a0r0c1a1");
}

// Unknown names are handled in two ways. A gradient type that does not match exactly gives
// nullopt, so the caller can refuse it, while an unknown spread falls back to Pad and an unknown
// interpolation to Rgb.
TEST(GraphicsGradients, KindSpreadAndInterpolationMatchExactNames) {
    EXPECT_EQ(gradient_kind_from_name(w("linear")), GradientKind::Linear);
    EXPECT_EQ(gradient_kind_from_name(w("radial")), GradientKind::Radial);
    EXPECT_EQ(gradient_kind_from_name(w("Linear")), std::nullopt);
    EXPECT_EQ(gradient_kind_from_name(w("null")), std::nullopt);
    EXPECT_EQ(spread_from_name(w("reflect")), swf::types::GradientSpread::Reflect);
    EXPECT_EQ(spread_from_name(w("repeat")), swf::types::GradientSpread::Repeat);
    EXPECT_EQ(spread_from_name(w("REPEAT")), swf::types::GradientSpread::Pad);
    EXPECT_EQ(spread_from_name(w("null")), swf::types::GradientSpread::Pad);
    EXPECT_EQ(interpolation_from_name(w("linearRGB")), swf::types::GradientInterpolation::LinearRgb);
    EXPECT_EQ(interpolation_from_name(w("LinearRGB")), swf::types::GradientInterpolation::Rgb);
    EXPECT_EQ(interpolation_from_name(w("rgb")), swf::types::GradientInterpolation::Rgb);
}

TEST(GraphicsGradients, RadialIsFocalUnlessTheRatioIsExactlyZero) {
    struct Case {
        double ratio;
        bool focal;
        std::int16_t point;
    };
    // The choice is a plain comparison with zero, so −0.0 stays radial. NaN is unequal to zero and
    // gives a focal gradient, although its point then converts to 0. 0.25 is stored as 64, and 200
    // stops at 32767.
    for (Case c : {Case{0.0, false, 0}, Case{-0.0, false, 0}, Case{0.25, true, 64}, Case{kNaN, true, 0},
                   Case{-1.0, true, -256}, Case{200.0, true, 32767}}) {
        GradientArgs args;
        args.kind = GradientKind::Radial;
        args.focal_point_ratio = c.ratio;
        FillStyle fill = gradient_fill(args);
        if (!c.focal) {
            EXPECT_TRUE(fill.is<swf::types::RadialGradient>()) << c.ratio;
            continue;
        }
        auto* focal = fill.get_if<swf::types::FocalGradient>();
        ASSERT_NE(focal, nullptr) << c.ratio;
        EXPECT_EQ(focal->focal_point.get(), c.point) << c.ratio;
    }
    // The kind is left at its default, which is linear. The focal ratio has no effect there, and a
    // missing matrix means the identity.
    GradientArgs linear;
    linear.focal_point_ratio = 0.5;
    FillStyle fill = gradient_fill(linear);
    ASSERT_TRUE(fill.is<swf::types::LinearGradient>());
    EXPECT_EQ(fill.get_if<swf::types::LinearGradient>()->gradient.matrix, swf::types::Matrix::identity());
}

// The four scale and skew entries are multiplied by 65536, so 0.5 gives 32768, while the
// translations are multiplied by 20, so 10.5 px gives 210 twips. NaN becomes 0 in either form, and
// values out of range stop at the 32-bit ends.
TEST(GraphicsMatrices, GradientMatricesAreFloat1616AndTwips) {
    swf::types::Matrix m = gradient_matrix(matrix_from_numbers(0.5, -0.25, kNaN, 1e10, 10.5, -kInf));
    EXPECT_EQ(m.a.get(), 32768);
    EXPECT_EQ(m.b.get(), -16384);
    EXPECT_EQ(m.c.get(), 0);
    EXPECT_EQ(m.d.get(), 2147483647);
    EXPECT_EQ(m.tx.get(), 210);
    EXPECT_EQ(m.ty.get(), -2147483647 - 1);
    // 0.1 is first a 32-bit float: 0.100000001490116... × 65536 = 6553.6001, cut to 6553.
    EXPECT_EQ(gradient_matrix(matrix_from_numbers(0.1, 0, 0, 1, 0, 0)).a.get(), 6553);
    EXPECT_EQ(gradient_matrix(std::nullopt), swf::types::Matrix::identity());
}

// Every scale and skew entry carries an extra factor of 20, so a missing matrix gives 20 × 65536 =
// 1310720 on the diagonal and not the plain identity. The translation has the twips factor only:
// 10.5 px is 210.
TEST(GraphicsMatrices, BitmapMatricesScaleByTwentyAndSaturate) {
    swf::types::Matrix none = bitmap_matrix(std::nullopt);
    EXPECT_EQ(none.a.get(), 1310720);
    EXPECT_EQ(none.d.get(), 1310720);
    EXPECT_EQ(none.b.get(), 0);
    EXPECT_EQ(none.tx.get(), 0);
    swf::types::Matrix two = bitmap_matrix(matrix_from_numbers(2, 0, 0, 2, 10.5, 0));
    EXPECT_EQ(two.a.get(), 2621440);
    EXPECT_EQ(two.d.get(), 2621440);
    EXPECT_EQ(two.tx.get(), 210);
    // A scale of 2,000 is past what 16.16 × 20 holds: the entries stop at the ends.
    swf::types::Matrix big = bitmap_matrix(matrix_from_numbers(2000, -2000, 1638, -1639, 0, 0));
    EXPECT_EQ(big.a.get(), 2147483647);
    EXPECT_EQ(big.b.get(), -2147483647 - 1);
    // 1638 is the last whole scale that fits, at 2146959360; 1639 would need 2148270080, so its
    // negative stops at the lower end.
    EXPECT_EQ(big.c.get(), 1638 * 65536 * 20);
    EXPECT_EQ(big.d.get(), -2147483647 - 1);
}

TEST(GraphicsLines, WidthsAreWholePixelsTiesToEven) {
    struct Case {
        double thickness;
        std::int32_t twips;
    };
    // The thickness is rounded to whole pixels and limited to 0 through 255 before it becomes
    // twips. Both 1.5 and 2.5 round to 2 px, or 40 twips, 0.5 rounds to 0, and anything from 255
    // px up gives 5100.
    for (Case c : {Case{0, 0}, Case{0.4, 0}, Case{0.5, 0}, Case{1.5, 40}, Case{2.5, 40}, Case{-4, 0}, Case{300, 5100},
                   Case{1000, 5100}, Case{kInf, 5100}}) {
        EXPECT_EQ(line_width(c.thickness).get(), c.twips) << c.thickness;
    }
}

TEST(GraphicsLines, FlagWordsCapsJointsAndScaleModes) {
    struct Case {
        const char* scale;
        const char* caps;  // null: none given
        const char* joints;
        double miter;
        bool hinting;
        std::uint16_t bits;
        std::int16_t miter_raw;
    };
    // 0x0400 is set in every row. A cap style is written twice, once for each end of the line:
    // "none" adds 0x0140 and "square" 0x0280. Joints add 0x10 for bevel or 0x20 for miter, and
    // scale mode "none" adds 0x06, the sum of the horizontal and vertical bits. The first row is
    // thus 0x0400 + 0x0280 + 0x20 = 0x06A0. Names in the wrong case add nothing, just like absent
    // ones.
    for (Case c : {
             Case{"normal", "square", "miter", 10, false, 0x06A0, 2560},
             Case{"normal", "square", "MITER", 10, false, 0x0680, 0},
             Case{"normal", "none", "bevel", 3, false, 0x0550, 0},
             Case{"normal", nullptr, nullptr, 3, false, 0x0400, 0},
             Case{"normal", "round", "round", 3, true, 0x0401, 0},
             Case{"none", nullptr, "miter", 3, false, 0x0426, 768},
             Case{"horizontal", nullptr, nullptr, 3, false, 0x0402, 0},
             Case{"vertical", nullptr, nullptr, 3, false, 0x0404, 0},
             Case{"Vertical", "SQUARE", nullptr, 3, false, 0x0400, 0},
         }) {
        LineStyleArgs args;
        args.thickness = 2;
        args.color = 0xFF0000;
        args.alpha = 0.5;
        args.pixel_hinting = c.hinting;
        args.scale = scale_mode_to_allow_scale_bits(w(c.scale));
        args.caps = caps_from_name(c.caps ? std::optional(w(c.caps)) : std::nullopt);
        args.join = joints_to_join_style(c.joints ? std::optional(w(c.joints)) : std::nullopt, c.miter);
        swf::types::LineStyle s = line_style(args);
        EXPECT_EQ(s.flags.bits, c.bits) << c.scale << " " << (c.caps ? c.caps : "-") << " "
                                        << (c.joints ? c.joints : "-");
        // The limit is kept only with a miter joint: 10 gives 2560 for "miter" but 0 for "MITER",
        // which does not match and leaves the joint at its default.
        EXPECT_EQ(s.miter_limit.get(), c.miter_raw);
        EXPECT_EQ(s.width.get(), 40);
        EXPECT_EQ(s.fill_style, FillStyle(swf::Color{255, 0, 0, 127}));
        // A plain colour travels in fill_style while the flag stays clear, so the flag cannot be
        // used to tell whether the line has a colour.
        EXPECT_FALSE(s.flags.contains(LineStyleFlag::HAS_FILL));
    }
}

TEST(GraphicsBitmaps, BitmapFillsKeepIdFlagsAndScaledMatrix) {
    // The arguments are the bitmap's id, an optional matrix, repeating and smoothed. The two flags
    // differ so that a swap would show, and the missing matrix still brings in the factor of 20.
    FillStyle fill = bitmap_fill({1, std::nullopt, false, true});
    auto* bitmap = fill.get_if<swf::types::BitmapFill>();
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->id, 1);
    EXPECT_FALSE(bitmap->is_repeating);
    EXPECT_TRUE(bitmap->is_smoothed);
    EXPECT_EQ(bitmap->matrix.a.get(), 1310720);
}

}  // namespace
}  // namespace pennon_avm2_flash::graphics_styles_test
