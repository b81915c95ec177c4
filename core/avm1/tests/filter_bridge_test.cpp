// Filter objects to render filters and back: the records the objects give
// are the SWF records a PlaceObject3 tag would carry for the same filters.
#include <gtest/gtest.h>

#include "core/avm1/globals/filters.hpp"
#include "core/avm1/tests/library_twin.hpp"
#include "core/avm1/tests/machine.hpp"

namespace avm1_filter_bridge_test {

using namespace pennon_core::avm1;
namespace sw = swf::types;

// Runs `js` (SWF 8) and gives the render filter of its global `f`, and the
// filter made back from it and converted once more.
struct Converted {
    std::optional<pennon_render::Filter> filter;
    std::optional<pennon_render::Filter> again;
    std::string traces;
};

// Compiles and runs `js`, then reads `f` in the `after` hook, while the machine and its objects
// still live. What leaves the hook are plain render filters, so the tests can compare them after
// the run.
Converted convert(const std::string& js, const std::string& after_js = {}) {
    Converted out;
    auto after = [&](Avm1& rt, Context& context) {
        auto f = rt.env7.global.get_data(pennon_wstr::WStr::from_latin1("f"), 8);
        if (!f || !f->is_object()) return;
        out.filter = globals::bitmap_filter::avm1_to_filter(f->get_object());
        if (!out.filter) return;
        Activation act(context, 8);
        act.avm1 = &rt;
        const Value back = globals::bitmap_filter::filter_to_avm1(act, 8, *out.filter);
        if (back.is_object()) out.again = globals::bitmap_filter::avm1_to_filter(back.get_object());
    };
    out.traces = avm1_machine_test::run_program(avm1_twin::compile("var F = flash.filters;\n" + js), 8, {},
                                                avm1_machine_test::Library::Run, after)
                     .joined();
    return out;
}

// Gives the record of type T inside `f`. The reference points into `f`, so the Converted must be
// kept in a variable while it is used. A filter of another type fails the test with its variant
// index and gives a default record, so the checks after it run on without a null access.
template <class T>
const T& as(const std::optional<pennon_render::Filter>& f) {
    static const T none{};
    if (!f) return none;
    const T* v = std::get_if<T>(&f->value);
    EXPECT_TRUE(v) << "variant " << f->value.index();
    return v ? *v : none;
}

TEST(Avm1FilterBridge, DropShadowGivesTheSwfRecordWithItsFlags) {
    const auto c =
        convert("_global.f = new F.DropShadowFilter(10, 90, 0x112233, 0.5, 8, 6, 200, 3, true, false, true);");
    sw::DropShadowFilter want;
    // 0.5 * 255 is 127.5 and the fraction is dropped, hence 127.
    want.color = swf::Color{0x11, 0x22, 0x33, 127};
    // Fixed16 carries 16 fraction bits, so a blur of 8 is 8 << 16.
    want.blur_x = swf::Fixed16{8 << 16};
    want.blur_y = swf::Fixed16{6 << 16};
    // The script's angle is in degrees, the record's in radians: 90 degrees are about 1.5708,
    // times 65536 and cut to 102943.
    want.angle = swf::Fixed16{static_cast<int32_t>(90 * 0.017453292519943295 * 65536)};
    want.distance = swf::Fixed16{10 << 16};
    // A strength past 127.99609375 is drawn at it.
    want.strength = swf::Fixed8{32767};
    // Inner, no knockout, hidden object: no composite source; 3 passes.
    want.flags.bits = sw::DropShadowFilterFlags::INNER_SHADOW | 3;
    EXPECT_EQ(as<sw::DropShadowFilter>(c.filter), want);
    EXPECT_EQ(c.again, c.filter);
}

TEST(Avm1FilterBridge, GlowBlurBevelAndGradientRecords) {
    {
        const auto c = convert("_global.f = new F.GlowFilter(0xFF00FF, 1, 4, 5, 2, 2, false, true);");
        sw::GlowFilter want;
        want.color = swf::Color{255, 0, 255, 255};
        want.blur_x = swf::Fixed16{4 << 16};
        want.blur_y = swf::Fixed16{5 << 16};
        want.strength = swf::Fixed8{512};
        // The pass count sits in the low bits beside the flags. COMPOSITE_SOURCE is set here and
        // clear in the drop shadow above, because that one hides its object.
        want.flags.bits = sw::GlowFilterFlags::KNOCKOUT | sw::GlowFilterFlags::COMPOSITE_SOURCE | 2;
        EXPECT_EQ(as<sw::GlowFilter>(c.filter), want);
        EXPECT_EQ(c.again, c.filter);
    }
    {
        // NaN blurs are drawn as 0; the passes sit in the upper five bits.
        const auto c = convert("_global.f = new F.BlurFilter(NaN, 2.5, 3);");
        sw::BlurFilter want;
        want.blur_x = swf::Fixed16{0};
        // 2.5 is 2 << 16 with the half as 0x8000.
        want.blur_y = swf::Fixed16{2 << 16 | 0x8000};
        want.flags.bits = 3 << 3;
        EXPECT_EQ(as<sw::BlurFilter>(c.filter), want);
    }
    {
        const auto c = convert("_global.f = new F.BevelFilter(4, 45, 0xFFFFFF, 1, 0, 1, 4, 4, 1, 2, 'full', true);");
        const auto& b = as<sw::BevelFilter>(c.filter);
        // The type 'full' becomes ON_TOP, while 'outer' in the gradient glow below adds no bit.
        EXPECT_EQ(b.flags.bits, sw::BevelFilterFlags::ON_TOP | sw::BevelFilterFlags::KNOCKOUT |
                                    sw::BevelFilterFlags::COMPOSITE_SOURCE | 2);
        EXPECT_EQ(b.highlight_color, (swf::Color{255, 255, 255, 255}));
        EXPECT_EQ(c.again, c.filter);
    }
    {
        const auto c = convert(
            "_global.f = new F.GradientGlowFilter(0, 0, [0xFF0000, 0x00FF00], [1, 0.5], [0, 255], 6, 6, 1, 1, "
            "'outer');");
        const auto& g = as<pennon_render::GradientGlow>(c.filter).f;
        ASSERT_EQ(g.colors.size(), 2u);
        // Gradient alphas round where the single colours truncate: 127.5 becomes 128 here and 127
        // in the drop shadow.
        EXPECT_EQ(g.colors[1], (sw::GradientRecord{255, swf::Color{0, 255, 0, 128}}));
        EXPECT_EQ(g.flags.bits, sw::BevelFilterFlags::COMPOSITE_SOURCE | 1);
        EXPECT_EQ(c.again, c.filter);
        const auto bevel = convert("_global.f = new F.GradientBevelFilter();");
        EXPECT_TRUE(as<pennon_render::GradientBevel>(bevel.filter).f.colors.empty());
    }
}

TEST(Avm1FilterBridge, ConvolutionAndColorMatrixRecords) {
    const auto c = convert("_global.f = new F.ConvolutionFilter(3, 1, [1, 2, 1], 4, 0.5, false, true, 0x010203, 0.5);");
    const auto& k = as<sw::ConvolutionFilter>(c.filter);
    EXPECT_EQ(k.num_matrix_cols, 3);
    EXPECT_EQ(k.num_matrix_rows, 1);
    EXPECT_EQ(k.matrix, (std::vector<float>{1, 2, 1}));
    EXPECT_EQ(k.divisor, 4.0f);
    EXPECT_EQ(k.bias, 0.5f);
    EXPECT_EQ(k.default_color, (swf::Color{1, 2, 3, 127}));
    // preserveAlpha is false and clamp true, so CLAMP is the one bit set.
    EXPECT_EQ(k.flags.bits, sw::ConvolutionFilterFlags::CLAMP);
    EXPECT_EQ(c.again, c.filter);
    const auto m = convert("_global.f = new F.ColorMatrixFilter([0, 1, 0, 0, 0, 1, 0, 0, 0, 0]);");
    const auto& cm = as<sw::ColorMatrixFilter>(m.filter);
    EXPECT_EQ(cm.matrix[1], 1.0f);
    // Ten of the twenty entries were given; the rest are NaN and not the identity's values. NaN is
    // unequal to itself, so it is tested with isnan.
    EXPECT_TRUE(std::isnan(cm.matrix[10]));
}

TEST(Avm1FilterBridge, PassesFromATagReadBackUnclampedAndConvertBack) {
    // A blur with 31 passes, as a PlaceObject3 tag may carry it.
    Converted out;
    // Starts from the record and not from a script object: 31 passes are more than the 15 at which
    // the quality a script sets is held.
    auto after = [&](Avm1& rt, Context& context) {
        Activation act(context, 8);
        act.avm1 = &rt;
        sw::BlurFilter tag;
        tag.blur_x = tag.blur_y = swf::Fixed16{5 << 16};
        tag.flags.bits = 31 << 3;
        const Value v = globals::bitmap_filter::filter_to_avm1(act, 8, pennon_render::Filter{tag});
        ASSERT_TRUE(v.is_object());
        rt.env7.global.define_value(context.gc(), AvmString::new_ascii_static(context.gc(), "g"), v, 0);
        out.again = globals::bitmap_filter::avm1_to_filter(v.get_object());
    };
    // The program is empty; it is run to have a machine with the library loaded for the hook.
    avm1_machine_test::run_program("", 8, {}, avm1_machine_test::Library::Run, after);
    EXPECT_EQ(as<sw::BlurFilter>(out.again).flags.bits, 31 << 3);
}

TEST(Avm1FilterBridge, ObjectsWithoutAFilterPayloadGiveNone) {
    // G's instance inherits from a blur filter without being one. The payload is looked for on the
    // object itself, so blurX reads undefined and no filter comes out.
    const auto c = convert(
        "function G() {} G.prototype = new F.BlurFilter(); _global.f = new G(); trace(typeof f + ' ' + f.blurX);");
    EXPECT_EQ(c.traces, "object undefined\n");
    EXPECT_FALSE(c.filter);
}

}  // namespace avm1_filter_bridge_test
