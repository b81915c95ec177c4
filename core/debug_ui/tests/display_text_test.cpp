// The debug windows' texts: colour transform summaries, rectangles in
// pixels, multipliers, snapshot sizes and window names that keep movie text
// from being read as toolkit ids.
#include <gtest/gtest.h>

#include "core/debug/identity_text.hpp"
#include "core/debug_ui/color_transform_summary.hpp"
#include "core/debug_ui/filter_description.hpp"
#include "core/debug_ui/gui_text.hpp"
#include "core/debug_ui/number_text.hpp"
#include "core/debug_ui/preview_size.hpp"

namespace pennon_debug_ui::display_text_test {
namespace {

// Multipliers come first, as raw fixed-point bits with 256 for 1.0, so 128 is 0.5 and -64 is
// -0.25. The four addends follow as plain integers.
swf::ColorTransform transform(std::int16_t rm, std::int16_t gm, std::int16_t bm, std::int16_t am, std::int16_t ra,
                              std::int16_t ga, std::int16_t ba, std::int16_t aa) {
    swf::ColorTransform ct;
    ct.r_multiply = swf::Fixed8::from_bits(rm);
    ct.g_multiply = swf::Fixed8::from_bits(gm);
    ct.b_multiply = swf::Fixed8::from_bits(bm);
    ct.a_multiply = swf::Fixed8::from_bits(am);
    ct.r_add = ra;
    ct.g_add = ga;
    ct.b_add = ba;
    ct.a_add = aa;
    return ct;
}

TEST(DebugText, ColourTransformSummaries) {
    // A channel that is multiplied by one and has nothing added gets no line, and when none is
    // left the text is "Default". Red, green and blue share one "C" line only if both their
    // multipliers and their addends agree, so adding 255 to red alone gives "R". A zero multiplier
    // drops the channel's own term: blue at 0 with 7 added reads "B = 7".
    const std::pair<swf::ColorTransform, const char*> cases[] = {
        {transform(256, 256, 256, 256, 0, 0, 0, 0), "Default"},
        {transform(128, 128, 128, 256, 0, 0, 0, 0), "C = C * 0.5"},
        {transform(256, 256, 256, 256, 255, 0, 0, 0), "R = R + 255"},
        {transform(256, 256, 256, 0, 0, 0, 0, 0), "A = 0"},
        {transform(512, 512, 512, -64, 3, 3, 3, 10), "C = C * 2 + 3\nA = A * -0.25 + 10"},
        {transform(128, 256, 0, 256, 0, -5, 7, 0), "R = R * 0.5\nG = G + -5\nB = 7"},
    };
    for (const auto& [ct, want] : cases) EXPECT_EQ(summary_color_transform(ct), want);
}

TEST(DebugText, RectanglesMultipliersAndIdentities) {
    using swf::Twips;
    EXPECT_EQ(rect_text(TwipsRect{Twips{0}, Twips{1234}, Twips{0}, Twips{1234}}), "0.00, 0.00 to 61.70, 61.70");
    // The initializer lists both x edges and then both y edges, while the text pairs them into
    // corners. Twenty twips make a pixel: -250 / 20 is -12.50 and 250 / 20 is 12.50 for the first
    // corner, 5 / 20 and -1 / 20 for the second.
    EXPECT_EQ(rect_text(TwipsRect{Twips{-250}, Twips{5}, Twips{250}, Twips{-1}}), "-12.50, 12.50 to 0.25, -0.05");
    // The value marks a rectangle invalid as the least x; as the greatest x, in the next check, it
    // does not.
    EXPECT_TRUE(rect_is_invalid(TwipsRect{Twips{0x7FFFFFF}, Twips{0}, Twips{0}, Twips{0}}));
    EXPECT_FALSE(rect_is_invalid(TwipsRect{Twips{0}, Twips{0x7FFFFFF}, Twips{0}, Twips{0}}));
    EXPECT_EQ(fixed8_text(128), "0.5");
    EXPECT_EQ(fixed8_text(512), "2");
    EXPECT_EQ(fixed8_text(-64), "-0.25");
    // 0.1f is not exactly a tenth, so the text must be the shortest that still names the same
    // float, not its full expansion.
    EXPECT_EQ(shortest_float_text(1.0f), "1");
    EXPECT_EQ(shortest_float_text(0.1f), "0.1");
    // The address is made up and only printed, never read through.
    EXPECT_EQ(pennon_core::identity_text(reinterpret_cast<const void*>(0xabc0)), "0xabc0");
}

TEST(DebugText, SnapshotSizes) {
    using swf::Twips;
    // 200 x 100 pixels.
    const TwipsRect box{Twips{0}, Twips{4000}, Twips{0}, Twips{2000}};
    EXPECT_EQ(size_and_scale_for_bounds(box, 1.0f, 4096), (PreviewSize{200, 100, 1.0}));
    EXPECT_EQ(size_and_scale_for_bounds(box, 8.0f, 4096), (PreviewSize{1600, 800, 8.0}));
    // The longer side, 200, exceeds the limit of 100, so the scale drops to 0.5 and the height
    // follows to 50.
    EXPECT_EQ(size_and_scale_for_bounds(box, 1.0f, 100), (PreviewSize{100, 50, 0.5}));
    // A twentieth of a pixel is still one pixel wide.
    EXPECT_EQ(size_and_scale_for_bounds(TwipsRect{Twips{0}, Twips{1}, Twips{0}, Twips{20}}, 1.0f, 4096)->width, 1u);
    // Equal y edges leave no height, so there is no size at all, unlike the thin box above.
    EXPECT_FALSE(size_and_scale_for_bounds(TwipsRect{Twips{0}, Twips{20}, Twips{5}, Twips{5}}, 1.0f, 4096));
    EXPECT_FALSE(size_and_scale_for_bounds(
        TwipsRect{Twips{0x7FFFFFF}, Twips{0x7FFFFFF}, Twips{0x7FFFFFF}, Twips{0x7FFFFFF}}, 1.0f, 4096));
}

TEST(DebugText, WindowNamesKeepMovieTextOutOfTheToolkitsIds) {
    EXPECT_EQ(window_name("MovieClip \"hero\"", "0x10"), "MovieClip \"hero\"###0x10");
    // "##" would end the shown title and "###" would replace the identity.
    EXPECT_EQ(window_name("MovieClip \"a###b#\"", "0x10"), "MovieClip \"a# # #b#\"###0x10");
    // A "#" at the very end needs a space too: run together with the "###" that follows, it would
    // be cut from the shown title.
    EXPECT_EQ(window_name("MovieClip \"x#", "0x10"), "MovieClip \"x# ###0x10");
}

TEST(DebugText, FilterDescriptionsNameTheKindAndEachField) {
    swf::types::BlurFilter blur;
    // Blur sizes have 16 fraction bits, so 4 << 16 is 4 and 1 << 15 is 0.5.
    blur.blur_x = swf::Fixed16::from_bits(4 << 16);
    blur.blur_y = swf::Fixed16::from_bits(1 << 15);
    blur.flags.bits = 1 << 3;
    EXPECT_EQ(filter_description(pennon_render::Filter{blur}), "BlurFilter { blur_x: 4, blur_y: 0.5, flags: 0x08 }");
    swf::types::GlowFilter glow;
    // Printed as red, green, blue, alpha in two hex digits each: 16 is 10 and 128 is 80. The
    // fields left unset here still appear in the text, as zeros.
    glow.color = swf::Color{255, 0, 16, 128};
    glow.strength = swf::Fixed8::one();
    EXPECT_EQ(filter_description(pennon_render::Filter{glow}),
              "GlowFilter { color: Color(0xff001080), blur_x: 0, blur_y: 0, strength: 1, flags: 0x00 }");
}

}  // namespace
}  // namespace pennon_debug_ui::display_text_test
