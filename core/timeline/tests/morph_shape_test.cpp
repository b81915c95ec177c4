/*
 * Checks how a morph definition is blended into a frame for a ratio from 0 to 65535, and how those
 * frames and their meshes are kept. Definitions are put together by hand with morph_of() or
 * written to bytes and read back by square_tag(); both go through MorphShapeShared::from_tag, and
 * get_frame() then yields the blended outline, styles and bounds. The MorphBlend tests compare
 * these with numbers worked out by hand. The MorphFrames tests cover reuse by ratio, eviction of
 * old frames, release of undrawn meshes, and hit tests that must leave the kept frames alone.
 */
#include "core/timeline/morph_shape.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "render/backend.hpp"
#include "swf/read.hpp"
#include "swfbuild/swf_builder.hpp"

namespace pennon_timeline::morph_shape_test {
namespace {

using namespace swf::types;
using swf::Twips;

// The position is absolute, unlike the edges below. Without fill1 the record only moves the pen
// and leaves the fill unchanged.
ShapeRecord move(std::int32_t x, std::int32_t y, std::optional<std::uint32_t> fill1 = std::nullopt) {
    StyleChangeData d;
    d.move_to = swf::Point<Twips>{Twips{x}, Twips{y}};
    d.fill_style_1 = fill1;
    return ShapeRecord(StyleChange{Box<StyleChangeData>(std::move(d))});
}
ShapeRecord line(std::int32_t dx, std::int32_t dy) { return ShapeRecord(StraightEdge{{Twips{dx}, Twips{dy}}}); }
// The control point is relative to the pen and the anchor relative to the control point, so the
// two deltas add up to the whole edge: curve(0, 50, 0, 50) covers the same ground as line(0, 100).
ShapeRecord curve(std::int32_t cx, std::int32_t cy, std::int32_t ax, std::int32_t ay) {
    return ShapeRecord(CurvedEdge{{Twips{cx}, Twips{cy}}, {Twips{ax}, Twips{ay}}});
}

// By default both ends get one opaque black fill, so that fill index 1, counted from 1, refers to
// something.
std::shared_ptr<MorphShapeShared> morph_of(std::vector<ShapeRecord> start, std::vector<ShapeRecord> end,
                                           std::vector<FillStyle> start_fills = {FillStyle(Color{0, 0, 0, 255})},
                                           std::vector<FillStyle> end_fills = {FillStyle(Color{0, 0, 0, 255})}) {
    DefineMorphShape tag;
    tag.id = 7;
    tag.version = 1;
    tag.start.fill_styles = std::move(start_fills);
    tag.end.fill_styles = std::move(end_fills);
    tag.start.shape = std::move(start);
    tag.end.shape = std::move(end);
    return MorphShapeShared::from_tag(std::move(tag));
}

// A DefineMorphShape written by the test library: a 100-twip square whose
// fill goes from transparent to opaque red and whose right side bows out.
DefineMorphShape square_tag(std::uint8_t version) {
    swfbuild::MorphShapeBuilder b(version, 3);
    // The end bounds reach 140 because that is where the curve's control point lies; the drawn
    // outline stops short of it.
    b.bounds({0, 100, 0, 100}, {0, 140, 0, 100});
    auto fill = b.fill(swfbuild::Fill::solid({255, 0, 0, 0}), swfbuild::Fill::solid({255, 0, 0, 255}));
    b.start_edges().move_to(0, 0).fill1(fill).line_to(100, 0).line_to(0, 100).line_to(-100, 0).line_to(0, -100);
    // The bow starts at x = 100 with its control point 40 further out and ends at x = 100 again.
    // Halfway along it is at 100 + 40 / 2 = 120, its furthest point.
    b.end_edges().move_to(0, 0).line_to(100, 0).curve_to(40, 50, -40, 50).line_to(-100, 0).line_to(0, -100);
    auto body = b.body();
    swf::read::Reader r(body, 10);
    auto tag = r.read_define_morph_shape(version);
    // A failed read is reported here, and value_or then hands back an empty tag, so the helper
    // itself does not fail on a missing value.
    EXPECT_TRUE(tag.has_value());
    return tag.value_or(DefineMorphShape{});
}

// Counts registrations and passes them on, so callers still receive the handles of the null
// renderer.
class CountingRenderer : public pennon_render::NullRenderer {
public:
    CountingRenderer() : NullRenderer({100, 100}) {}
    pennon_render::ShapeHandle register_shape(const pennon_render::DistilledShape& s,
                                              pennon_render::BitmapSource& b) override {
        ++registered;
        return NullRenderer::register_shape(s, b);
    }
    int registered = 0;
};

TEST(MorphBlend, RoundingAndWeights) {
    // Halves away from zero; 32768 between 0 and 255 is 127.50, truncated.
    EXPECT_EQ(blend_point(0, 5, {0.5f, 0.5f}), 3);
    // -2.5 goes to -3, mirroring 2.5 to 3; rounding by adding a half and flooring would give -2.
    EXPECT_EQ(blend_point(0, -5, {0.5f, 0.5f}), -3);
    // Converting a NaN to an integer is undefined in C++, so the blend has to settle on a value
    // itself, and that value is 0.
    EXPECT_EQ(blend_point(0, 0, {std::numeric_limits<float>::quiet_NaN(), 0.0f}), 0);
    EXPECT_EQ(blend_byte(0, 255, MorphWeights::of(32768)), 127);
    // At ratios 0 and 65535 the blend returns the two ends exactly, with nothing lost to the
    // weights.
    EXPECT_EQ(blend_fixed(65536, 131072, MorphWeights::of(0)), 65536);
    EXPECT_EQ(blend_fixed(65536, 131072, MorphWeights::of(65535)), 131072);
    auto fill = lerp_fill(FillStyle(Color{10, 20, 30, 0}), FillStyle(Color{10, 20, 30, 255}),
                          MorphWeights::of(32768).w0, MorphWeights::of(32768).w1);
    // Channels equal at both ends have to stay put although bytes are truncated: a weighted sum
    // landing just below 10 would otherwise come out as 9.
    EXPECT_EQ(*fill.get_if<Color>(), (Color{10, 20, 30, 127}));
}

TEST(MorphBlend, FramesFromAWrittenTagReachBothEnds) {
    // Both tag versions have to give the same blended geometry and colours.
    for (std::uint8_t version : {1, 2}) {
        auto tag = square_tag(version);
        auto morph = MorphShapeShared::from_tag(tag);
        auto first = morph->get_frame(0);
        // The start's positions; its right side meets the end's curve, so it
        // becomes a curve bent at its midpoint.
        auto want = tag.start.shape;
        // Record 0 is the move with its fill, 1 the top edge and 2 the right side, the only edge
        // that faces a curve.
        want[2] = curve(0, 50, 0, 50);
        // The cast makes the version print as a number; a std::uint8_t would be streamed as a
        // character.
        EXPECT_EQ(first->shape.shape, want) << int(version);
        EXPECT_EQ(first->shape.styles.fill_styles, tag.start.fill_styles);
        EXPECT_EQ(first->shape.shape_bounds.x_max.get(), 100);
        // Blended shapes are marked as version 4 whichever morph version they came from.
        EXPECT_EQ(first->shape.version, 4);
        auto last = morph->get_frame(65535);
        EXPECT_EQ(*last->shape.styles.fill_styles[0].get_if<Color>(), (Color{255, 0, 0, 255}));
        // The end's bow reaches x = 120 (the curve's extreme).
        EXPECT_EQ(last->shape.shape_bounds.x_max.get(), 120);
        auto mid = morph->get_frame(32768);
        EXPECT_EQ(mid->shape.styles.fill_styles[0].get_if<Color>()->a, 127);
    }
}

TEST(MorphBlend, StraightAgainstCurve) {
    struct Case {
        std::int32_t start_dx;
        std::uint16_t ratio;
        ShapeRecord want;
    } cases[] = {
        // The straight edge bends at its midpoint, halved toward zero.
        {101, 0, curve(50, 0, 51, 0)},
        {-101, 0, curve(-50, 0, -51, 0)},
        {100, 65535, curve(50, 100, 50, -100)},
        {100, 32768, curve(50, 50, 50, -50)},
    };
    // For 101 the control delta is 101 / 2 = 50 and the anchor takes the remaining 51, so no twip
    // is lost. At 32768 the bent line (50, 0, 50, 0) and the curve (50, 100, 50, -100) average to
    // (50, 50, 50, -50).
    for (const auto& c : cases) {
        auto morph = morph_of({move(0, 0, 1), line(c.start_dx, 0)}, {move(0, 0), curve(50, 100, 50, -100)});
        auto frame = morph->get_frame(c.ratio);
        // Stops the test before record 1 is read from a shorter list.
        ASSERT_EQ(frame->shape.shape.size(), 2u);
        EXPECT_EQ(frame->shape.shape[1], c.want) << c.start_dx << " at " << c.ratio;
    }
}

TEST(MorphBlend, EndMoveWaitsTheStartEdge) {
    // The end moves on before its first edge: the start edge waits, the move
    // lies between the start pen and the end's point, and the edges pair after.
    auto morph = morph_of({move(0, 0, 1), line(100, 0), line(0, 100)},
                          {move(0, 0, 1), move(200, 0), line(0, 100), line(-50, 0)});
    auto frame = morph->get_frame(32768);
    // The inserted move is halfway from the start pen (0, 0) to (200, 0), giving (100, 0). Then
    // line(100, 0) pairs with line(0, 100) as (50, 50), and line(0, 100) with line(-50, 0) as
    // (-25, 50).
    std::vector<ShapeRecord> want{move(0, 0, 1), move(100, 0), line(50, 50), line(-25, 50)};
    EXPECT_EQ(frame->shape.shape, want);
}

TEST(MorphBlend, StyleListsOfDifferentLengths) {
    Gradient g;
    g.records = {{0, Color{0, 0, 0, 255}}, {255, Color{255, 255, 255, 255}}};
    Gradient g2 = g;
    // Leaves one colour record against two, so the blended gradient keeps only the one that has a
    // partner.
    g2.records.pop_back();
    auto morph = morph_of({move(0, 0, 1), line(10, 0)}, {move(0, 0, 1), line(10, 0)},
                          {FillStyle(Color{1, 1, 1, 1}), FillStyle(LinearGradient{g}), FillStyle(Color{9, 9, 9, 9})},
                          {FillStyle(RadialGradient{g}), FillStyle(LinearGradient{g2})});
    // Even with all the weight on the end, the shorter list sets the count: three fills against
    // two give two.
    auto frame = morph->get_frame(65535);
    ASSERT_EQ(frame->shape.styles.fill_styles.size(), 2u);
    // A solid against a gradient keeps the solid.
    EXPECT_EQ(*frame->shape.styles.fill_styles[0].get_if<Color>(), (Color{1, 1, 1, 1}));
    EXPECT_EQ(frame->shape.styles.fill_styles[1].get_if<LinearGradient>()->gradient.records.size(), 1u);
}

TEST(MorphBlend, LineStylesCarryTheirBlendedFill) {
    Gradient g;
    g.records = {{0, Color{0, 0, 0, 255}}};
    DefineMorphShape tag;
    LineStyle a;
    a.width = Twips{20};
    a.fill_style = FillStyle(LinearGradient{g});
    // HAS_FILL is left out here; the blended style has to set it because its fill is a gradient,
    // and has to keep the bevel join bits.
    a.flags.bits = LineStyleFlag::BEVEL;
    LineStyle b = a;
    b.width = Twips{41};
    // The second start style has no partner at the end, so it does not appear in the result.
    tag.start.line_styles = {a, LineStyle{}.with_color(Color{0, 0, 0, 255})};
    tag.end.line_styles = {b};
    auto frame = MorphShapeShared::from_tag(tag)->get_frame(32768);
    ASSERT_EQ(frame->shape.styles.line_styles.size(), 1u);
    const auto& l = frame->shape.styles.line_styles[0];
    EXPECT_EQ(l.width.get(), 31);  // 30.5003 rounded
    EXPECT_TRUE(l.flags.contains(LineStyleFlag::HAS_FILL));
    EXPECT_EQ(l.flags.join_style(), LineStyleFlag::BEVEL);
}

TEST(MorphFrames, RatiosZeroEndZeroRegisterTwoShapes) {
    auto morph = MorphShapeShared::from_tag(square_tag(2));
    CountingRenderer renderer;
    pennon_render::NullBitmapSource bitmaps;
    pennon_display::MeshChoice choice;
    // The second 0 gets back the frame of the first, whose mesh is still there at scale 1, so
    // nothing is registered a third time.
    for (std::uint16_t ratio : {0, 65535, 0}) {
        auto frame = morph->get_frame(ratio);
        auto found = frame->meshes.find_for_object(choice, pennon_display::MeshMode::Stage, 1, 1, 1.0f, true);
        // A mesh is made only if the lookup has none to use, the same order of steps a draw takes.
        if (found.answer != pennon_display::MeshAnswer::Use)
            found.handle = morph->make(renderer, bitmaps, *frame, 1.0f, 1);
        EXPECT_NE(found.handle, nullptr);
    }
    EXPECT_EQ(renderer.registered, 2);
    EXPECT_EQ(morph->frame_count(), 2u);
}

TEST(MorphFrames, KeptFramesAreBoundedLeastRecentFirst) {
    auto morph = MorphShapeShared::from_tag(square_tag(1));
    auto held = morph->get_frame(0);
    // Together with ratio 0 above this fills the store exactly to its limit, without evicting
    // anything yet.
    for (std::uint32_t r = 1; r < MorphShapeShared::MAX_FRAMES; ++r) morph->get_frame(static_cast<std::uint16_t>(r));
    EXPECT_EQ(morph->frame_count(), MorphShapeShared::MAX_FRAMES);
    morph->get_frame(0);  // used again: ratio 1 is now the oldest
    // A new ratio only as long as MAX_FRAMES is at most 1000; with a larger limit the loop above
    // would have made it already.
    morph->get_frame(1000);
    EXPECT_EQ(morph->frame_count(), MorphShapeShared::MAX_FRAMES);
    // find_frame only looks, so a missing ratio gives null; get_frame would make the frame again
    // and hide the eviction.
    EXPECT_EQ(morph->find_frame(1), nullptr);
    // The same pointer as at the start, so the frame was kept and not rebuilt.
    EXPECT_EQ(morph->find_frame(0), held);
    morph->get_frame(1001);
    EXPECT_EQ(morph->find_frame(2), nullptr);
    // An evicted frame stays whole while someone holds it.
    auto early = morph->find_frame(3);
    for (std::uint32_t r = 2000; r < 2300; ++r) morph->get_frame(static_cast<std::uint16_t>(r));
    EXPECT_EQ(morph->find_frame(3), nullptr);
    // One move and four edges: the outline is still complete after the eviction.
    EXPECT_EQ(early->shape.shape.size(), 5u);
}

TEST(MorphFrames, ReleasePassDropsUndrawnMeshes) {
    auto morph = MorphShapeShared::from_tag(square_tag(2));
    CountingRenderer renderer;
    pennon_render::NullBitmapSource bitmaps;
    auto a = morph->get_frame(0);
    auto b = morph->get_frame(65535);
    morph->make(renderer, bitmaps, *a, 1.0f, 1);
    morph->make(renderer, bitmaps, *a, 4.0f, 1);
    morph->make(renderer, bitmaps, *b, 1.0f, 1);
    // This pass also closes the period in which the new meshes count as used. Without it the next
    // pass would have nothing to drop.
    EXPECT_EQ(morph->release_unused(), 0u);  // all made since the last pass
    pennon_display::MeshChoice choice;
    // Asking for a's mesh at scale 1 is what marks it as used; the other two are not asked for.
    const auto used = a->meshes.find_for_object(choice, pennon_display::MeshMode::Stage, 2, 2, 1.0f, true);
    EXPECT_EQ(used.answer, pennon_display::MeshAnswer::Use);
    EXPECT_EQ(morph->release_unused(), 2u);  // b's mesh and a's at 4 went undrawn
    EXPECT_TRUE(b->meshes.empty());
    ASSERT_EQ(a->meshes.size(), 1u);
    EXPECT_EQ(a->meshes.scale_at(0), 1.0f);
    EXPECT_EQ(renderer.registered, 3);
    // Nothing was looked up since the last pass, so the remaining mesh goes as well.
    EXPECT_EQ(morph->release_unused(), 1u);
    EXPECT_TRUE(a->meshes.empty());
}

TEST(MorphFrames, HitTestsNeverMakeFrames) {
    auto morph = MorphShapeShared::from_tag(square_tag(2));
    pennon_render::Matrix identity;
    // No frame exists for this ratio yet, so the answer is a miss and the count stays 0
    // afterwards.
    EXPECT_FALSE(morph_local_hit(*morph, 65535, {130, 50}, identity));
    EXPECT_EQ(morph->frame_count(), 0u);
    morph->get_frame(65535);
    EXPECT_TRUE(morph_local_hit(*morph, 65535, {115, 50}, identity));  // inside the bow
    // x = 130 is inside the tag's end bounds of 140 but beyond the bow at 120, so the outline
    // decides and not the bounds.
    EXPECT_FALSE(morph_local_hit(*morph, 65535, {130, 50}, identity));
    morph->get_frame(0);
    // At ratio 0 the right side is straight at x = 100, so the point that hit the bow now misses.
    EXPECT_FALSE(morph_local_hit(*morph, 0, {115, 50}, identity));
}

}  // namespace
}  // namespace pennon_timeline::morph_shape_test
