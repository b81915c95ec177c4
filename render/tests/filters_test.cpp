/*
 * Checks how far filters grow the destination rectangle, when they have no effect, how they scale,
 * how they are built from the parsed swf types and when shader filters are equal. Blur sizes and
 * distances are 16.16 fixed point pixels while rectangles are in twips, 20 to a pixel, so the
 * expected edges mix both units.
 */
#include "render/filters.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace pennon_render::filters_test {
namespace {

namespace sw = swf::types;
using swf::Fixed16;
using Rect = swf::Rectangle<swf::Twips>;

// Rounds to the nearest 1/65536: fx(4) has bits 262144, and fx(1.0001) has 65543, just above one.
Fixed16 fx(double v) { return Fixed16::from_bits(static_cast<std::int32_t>(std::lround(v * 65536))); }
// Takes both x edges, then both y edges, not two corners.
Rect rect(int x0, int x1, int y0, int y1) { return {swf::Twips{x0}, swf::Twips{x1}, swf::Twips{y0}, swf::Twips{y1}}; }

sw::BlurFilter blur(double x, double y, int passes) {
    sw::BlurFilter b;
    b.blur_x = fx(x);
    b.blur_y = fx(y);
    // The pass count sits above the three low bits, so 2 passes give 16.
    b.flags.bits = static_cast<std::uint8_t>(passes << 3);
    return b;
}

TEST(Filter, BlurWidensByPassFactor) {
    Filter f{blur(4, 4, 2)};
    // Each edge moves out by 168 twips, 2.1 times the 80 twips of a 4-pixel blur.
    EXPECT_EQ(f.calculate_dest_rect(rect(0, 200, 0, 200)), rect(-168, 368, -168, 368));
    Rect invalid = rect(0x7FFFFFF, 0x7FFFFFF, 0x7FFFFFF, 0x7FFFFFF);
    // Must come back unchanged; widening would pull the equal edges apart and give it an area.
    EXPECT_EQ(f.calculate_dest_rect(invalid), invalid);
}

TEST(Filter, DropShadowMovesTheSideTowardTheOffset) {
    sw::DropShadowFilter d;
    d.blur_x = fx(0);
    d.blur_y = fx(0);
    d.angle = fx(0);
    d.distance = fx(4);
    d.flags.bits = 1;
    Filter f{d};
    // At angle 0 a distance of 4 pixels is 80 twips to the right, so the right edge goes from 200
    // to 280. The left edge stays, still covering the source.
    EXPECT_EQ(f.calculate_dest_rect(rect(0, 200, 0, 200)), rect(0, 280, 0, 200));
    sw::BevelFilter b;
    b.distance = fx(4);
    // The angle points left, yet the bevel grows both x edges, unlike the shadow above.
    b.angle = fx(M_PI);
    b.flags.bits = 1;
    // pi in 16.16 is a hair short: cos gives -0.99999..., truncated to 79 twips.
    EXPECT_EQ(Filter{b}.calculate_dest_rect(rect(0, 200, 0, 200)), rect(-79, 279, 0, 200));
}

TEST(Filter, Impotence) {
    EXPECT_TRUE(Filter{blur(50, 50, 0)}.impotent());
    EXPECT_TRUE(Filter{blur(1, 1, 1)}.impotent());
    EXPECT_FALSE(Filter{blur(1.0001, 1, 1)}.impotent());
    sw::ColorMatrixFilter m;
    // Rows are five wide, so the diagonal lies at 0, 6, 12 and 18.
    for (int i = 0; i < 4; ++i) m.matrix[i * 5 + i] = 1;
    // Negative zero equals zero, so this is still the identity; a bitwise comparison would fail.
    m.matrix[1] = -0.0f;
    EXPECT_TRUE(Filter{m}.impotent());
    m.matrix[4] = 1;
    EXPECT_FALSE(Filter{m}.impotent());
    EXPECT_FALSE(Filter{sw::GlowFilter{}}.impotent());
}

TEST(Filter, Scaling) {
    Filter one{blur(1, 5, 1)};
    // Just the part above one pixel is scaled: 1 + (5 - 1) * 2 = 9, while 1 + (1 - 1) * 3 stays 1.
    one.scale(3.0f, 2.0f);
    const auto& b = std::get<sw::BlurFilter>(one.value);
    EXPECT_EQ(b.blur_x.get(), 65536);      // the one-pixel base isn't scaled
    EXPECT_EQ(b.blur_y.get(), 9 * 65536);  // 5 scaled by 2 gives 9
    sw::DropShadowFilter d;
    d.blur_x = fx(5);
    d.blur_y = fx(5);
    d.distance = fx(4);
    Filter s{d};
    // NaN has no fixed point value, so the blur falls back to one pixel and the distance to 0.
    s.scale(NAN, NAN);
    const auto& ds = std::get<sw::DropShadowFilter>(s.value);
    EXPECT_EQ(ds.blur_x.get(), 65536);
    EXPECT_EQ(ds.distance.get(), 0);
}

TEST(Filter, FromSwfKeepsKindAndValues) {
    sw::Filter f{sw::Box<sw::BlurFilter>(blur(2, 3, 1))};
    Filter g = Filter::from_swf(f);
    ASSERT_TRUE(std::holds_alternative<sw::BlurFilter>(g.value));
    EXPECT_EQ(std::get<sw::BlurFilter>(g.value).blur_y, fx(3));
    sw::GradientFilter gf;
    gf.blur_x = fx(7);
    // The result is its own kind, GradientGlow, with the unboxed values in f.
    sw::Filter gg{sw::GradientGlowFilter{sw::Box<sw::GradientFilter>(gf)}};
    Filter h = Filter::from_swf(gg);
    ASSERT_TRUE(std::holds_alternative<GradientGlow>(h.value));
    EXPECT_EQ(std::get<GradientGlow>(h.value).f.blur_x, fx(7));
}

// The script object a shader filter holds: equal when it names the same number.
struct NumberedObject final : ShaderObject {
    explicit NumberedObject(int n) : n(n) {}
    bool equals(const ShaderObject& other) const override {
        const auto* o = dynamic_cast<const NumberedObject*>(&other);
        return o && o->n == n;
    }
    int n;
};

TEST(Filter, ShaderFiltersEqualByObjectHandleExtensionsAndArguments) {
    // Two kernels with equal content at different addresses, to show that the handle is compared
    // and not the content.
    const auto kernel =
        std::make_shared<const pennon_pixel_bender::ParsedShader>(pennon_pixel_bender::PixelBenderShader{});
    const auto other_kernel =
        std::make_shared<const pennon_pixel_bender::ParsedShader>(pennon_pixel_bender::PixelBenderShader{});
    ShaderFilter base;
    base.shader_object = std::make_shared<NumberedObject>(1);
    base.shader = kernel;
    base.shader_args = {ImageInput{0, 4, "src", std::nullopt}};
    struct Case {
        const char* what;
        ShaderFilter filter;
        bool equal;
    };
    std::vector<Case> cases;
    cases.push_back({"a copy", base, true});
    auto same_object = base;
    // A separate holder with the same number, so comparing pointers instead of calling equals
    // would fail this case.
    same_object.shader_object = std::make_shared<NumberedObject>(1);
    cases.push_back({"another holder of the same object", same_object, true});
    auto other_object = base;
    other_object.shader_object = std::make_shared<NumberedObject>(2);
    cases.push_back({"another object", other_object, false});
    auto other_handle = base;
    other_handle.shader = other_kernel;
    cases.push_back({"equal arguments, another kernel", other_handle, false});
    auto wider = base;
    wider.left_extension = 4;
    cases.push_back({"an extension", wider, false});
    auto more_args = base;
    more_args.shader_args.push_back(ValueInput{0, {}});
    cases.push_back({"one argument more", more_args, false});
    auto other_arg = base;
    // Same count as base but 3 instead of 4, so the arguments themselves must be compared.
    other_arg.shader_args = {ImageInput{0, 3, "src", std::nullopt}};
    cases.push_back({"an argument of other channels", other_arg, false});
    for (const auto& c : cases) EXPECT_EQ(Filter{c.filter} == Filter{base}, c.equal) << c.what;

    // Shader filters cover their source and are never impotent.
    const Filter f{base};
    EXPECT_EQ(f.calculate_dest_rect(rect(0, 200, 0, 100)), rect(0, 200, 0, 100));
    EXPECT_FALSE(f.impotent());
}

}  // namespace
}  // namespace pennon_render::filters_test
