// Script numbers to stored units and back: positions, alpha, rotation,
// rectangles on whole pixels, blend-mode names, stage coordinates of pointer
// events and the flash.geom conversions.
#include <cmath>
#include <limits>

#include "core/avm2/flash/display/logic/units.hpp"
#include "gtest/gtest.h"

namespace pennon_core::avm2::flash::display::units_test {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(Units, PixelsToTwipsCutTowardZeroAndClamp) {
    struct Case {
        double px;
        std::int32_t twips;
    };
    // Small values show the cut: 0.07 is 1.4 twips and gives 1, −0.07 gives −1, and 0.049 is 0.98
    // twips and gives 0. 107374182.35 × 20 is the largest 32-bit value itself, so it marks the
    // upper limit.
    const Case cases[] = {
        {0.07, 1},    {-0.07, -1},        {kNaN, 0},          {1e12, 2147483647}, {-1e12, INT32_MIN},
        {10.03, 200}, {kInf, 2147483647}, {-kInf, INT32_MIN}, {0.049, 0},         {107374182.35, 2147483647}};
    for (const auto& c : cases) EXPECT_EQ(pixels_to_twips(c.px), c.twips) << c.px;
    EXPECT_DOUBLE_EQ(twips_to_pixels(1), 0.05);
}

TEST(Units, AlphaIsEightEightFixedPoint) {
    struct Case {
        double alpha;
        std::int16_t stored;
    };
    // Full alpha is 256, not 255. Limits apply on both sides: 200 × 256 = 51200 is held at 32767,
    // and −500 × 256 = −128000 at −32768.
    const Case cases[] = {{0.5, 128}, {0.001, 0}, {200, 32767}, {-0.5, -128}, {kNaN, 0}, {-500, -32768}, {1, 256}};
    for (const auto& c : cases) {
        EXPECT_EQ(alpha_to_multiplier(c.alpha), c.stored) << c.alpha;
    }
    EXPECT_DOUBLE_EQ(alpha_to_multiplier(200) / 256.0, 127.99609375);
}

TEST(Units, RotationsAreBroughtIntoRange) {
    struct Case {
        double set, stored;
    };
    // Both ends of the range are kept with their sign: 540 gives 180 and −540 gives −180. An
    // infinite angle has no remainder, so it gives NaN, as NaN does.
    const Case setter[] = {{270, -90}, {-190, 170}, {180, 180}, {-180, -180}, {540, 180}, {-540, -180}, {90, 90}};
    for (const auto& c : setter) EXPECT_DOUBLE_EQ(rotation_from_script(c.set), c.stored) << c.set;
    EXPECT_TRUE(std::isnan(rotation_from_script(kNaN)));
    EXPECT_TRUE(std::isnan(rotation_from_script(kInf)));
    // The getter folds down angles above 180 but leaves negative ones alone, so −300 stays −300
    // where the setter would bring it into range.
    const Case getter[] = {{270, -90}, {-300, -300}, {180, 180}, {181, -179}, {720, 0}};
    for (const auto& c : getter) EXPECT_DOUBLE_EQ(rotation_for_script(c.set), c.stored) << c.set;
    EXPECT_TRUE(std::isnan(rotation_for_script(kNaN)));
}

TEST(Units, RectanglesLieOnWholePixelsRoundedTiesToEven) {
    struct Case {
        PixelRect in;
        std::int32_t x_min, x_max, y_min, y_max;
    };
    // The two edges are rounded separately, so a width of 1 from 10.5 becomes two pixels, 10 to
    // 12. In the last row −3e9 is held at −2147483648, and multiplying that by 20 wraps to 0 in 32
    // bits.
    const Case cases[] = {
        {{10.5, 0, 1, 1}, 200, 240, 0, 20},  // 10.5 to 10, 11.5 to 12
        {{11.5, 0, 0, 0}, 240, 240, 0, 0},   //
        {{kNaN, 1e300, 5, -3}, 0, 0, 0, 0},  // not finite or too large: 0
        {{-3e9, 0, 0, 0}, static_cast<std::int32_t>(static_cast<std::uint32_t>(INT32_MIN) * 20u), 0, 0, 0},
    };
    for (const auto& c : cases) {
        Rect r = rect_from_script(c.in);
        EXPECT_EQ(r.x_min.get(), c.x_min) << c.in.x;
        EXPECT_EQ(r.x_max.get(), c.x_max) << c.in.x;
        EXPECT_EQ(r.y_min.get(), c.y_min) << c.in.y;
        EXPECT_EQ(r.y_max.get(), c.y_max) << c.in.y;
    }
    // The way back does no rounding: 70 twips is 3.5 pixels, so the width is 3.5 − 1 = 2.5.
    auto back = rect_to_script(Rect{swf::Twips{20}, swf::Twips{70}, swf::Twips{-40}, swf::Twips{0}});
    EXPECT_DOUBLE_EQ(back.x, 1);
    EXPECT_DOUBLE_EQ(back.width, 2.5);
    EXPECT_DOUBLE_EQ(back.y, -2);
    EXPECT_DOUBLE_EQ(back.height, 2);
}

TEST(Units, BlendModeNamesAreExact) {
    EXPECT_EQ(blend_mode_from_name(std::string_view("normal")), 0);
    EXPECT_EQ(blend_mode_from_name(std::string_view("hardlight")), 13);
    EXPECT_EQ(blend_mode_from_name(std::string_view("shader")), 14);
    EXPECT_EQ(blend_mode_from_name(std::string_view("Normal")), std::nullopt);
    EXPECT_EQ(blend_mode_from_name(std::u16string_view(u"erase")), 11);
    // A character outside ASCII makes the name unknown, even when the other letters match "erase".
    EXPECT_EQ(blend_mode_from_name(std::u16string_view(u"\u00e9rase")), std::nullopt);
    // Each of the 15 codes must survive the trip to a name and back, which also shows that no two
    // codes share a name.
    for (std::uint8_t code = 0; code < 15; ++code) EXPECT_EQ(blend_mode_from_name(blend_mode_name(code)), code);
}

TEST(Units, StageCoordinatesOfPointerEvents) {
    pennon_render::Matrix m;  // a sprite at (100, 50) scaled by 2
    m.a = 2;
    m.d = 2;
    m.tx = swf::Twips{2000};
    m.ty = swf::Twips{1000};
    auto p = stage_coordinates(10, 5, m);
    EXPECT_DOUBLE_EQ(p.x, 120);
    EXPECT_DOUBLE_EQ(p.y, 60);
    auto no_target = stage_coordinates(37.5, -4, std::nullopt);
    EXPECT_DOUBLE_EQ(no_target.x, 0);
    EXPECT_DOUBLE_EQ(no_target.y, 0);
    auto nan_y = stage_coordinates(10, kNaN, m);
    EXPECT_DOUBLE_EQ(nan_y.x, 10) << "a NaN on either axis gives the local coordinates";
    EXPECT_TRUE(std::isnan(nan_y.y));
    // 1e9 pixels is held at 2147483647 twips, which becomes 2147483648 as a float. Scaled by 2
    // that is 4294967296, and the offset of 2000 is added before dividing by 20.
    auto far = stage_coordinates(1e9, 0, m);  // 2147483647 twips, 2^31 as a float
    EXPECT_DOUBLE_EQ(far.x, (4294967296.0 + 2000) / 20) << "kept beyond the twips range, not wrapped";
}

TEST(Units, GeometryObjectsToRenderTypes) {
    auto m = matrix_from_script(1.5, 0, 0, 1, 0.03, -12.5);
    EXPECT_EQ(m.a, 1.5f);
    EXPECT_EQ(m.tx.get(), 0) << "0.6 twips cut to 0";
    EXPECT_EQ(m.ty.get(), -250);
    ScriptColorTransform s;
    // Multipliers are scaled by 256 and offsets are not, so 200 is held at 32767 while 12.9 is
    // just cut to 12. The blue multiplier is left at its default of 1, hence 256.
    s.red_multiplier = 200;
    s.green_multiplier = kNaN;
    s.alpha_offset = -40000.7;
    s.blue_offset = 12.9;
    auto ct = color_transform_from_script(s);
    EXPECT_EQ(ct.r_multiply.raw, 32767);
    EXPECT_EQ(ct.g_multiply.raw, 0);
    EXPECT_EQ(ct.b_multiply.raw, 256);
    EXPECT_EQ(ct.a_add, -32768);
    EXPECT_EQ(ct.b_add, 12);
}

}  // namespace
}  // namespace pennon_core::avm2::flash::display::units_test
