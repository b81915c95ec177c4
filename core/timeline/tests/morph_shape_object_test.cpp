/*
 * Takes one placed morph shape through ratio changes, refused and accepted replacements, a mesh
 * request and a flat matrix. The definitions from widening() are twice as wide at the end as at
 * the start, so a single point tells which ratio the hit test used. The steps share the same
 * object and build on each other: the ratio set early on has to survive each later replacement.
 */
#include "core/timeline/morph_shape_object.hpp"

#include <gtest/gtest.h>

#include "core/display/ops.hpp"
#include "core/timeline/tests/avm1_button_fixture.hpp"
#include "render/backend.hpp"
#include "swf/read.hpp"

namespace pennon_timeline::morph_shape_object_test {
namespace {

using pennon_display::DisplayObject;
using testing::Harness;

// A 100-twip square at the start, 200 wide at the end.
std::shared_ptr<MorphShapeShared> widening(std::uint16_t id) {
    swfbuild::MorphShapeBuilder b(2, id);
    b.bounds({0, 100, 0, 100}, {0, 200, 0, 100});
    auto fill = b.fill(swfbuild::Fill::solid({0, 0, 255, 255}), swfbuild::Fill::solid({0, 0, 255, 255}));
    // The start and end outlines have four edges each in the same order, so they pair one to one;
    // the fill is named on the start edges alone.
    b.start_edges().move_to(0, 0).fill1(fill).line_to(100, 0).line_to(0, 100).line_to(-100, 0).line_to(0, -100);
    b.end_edges().move_to(0, 0).line_to(200, 0).line_to(0, 100).line_to(-200, 0).line_to(0, -100);
    auto body = b.body();
    swf::read::Reader r(body, 10);
    // The version given to the reader has to match the 2 the builder was created with, since the
    // two tag versions are laid out differently.
    return MorphShapeShared::from_tag(r.read_define_morph_shape(2).value());
}

TEST(MorphShapeObject, RatioSelectsTheHitShapeAndReplaceKeepsIt) {
    Harness h;
    h.load(swfbuild::MovieBuilder(10));
    auto shared = widening(5);
    h.run([&](pennon_core::UpdateContext& ctx) {
        auto root = h.root_clip(ctx);
        auto tmpl = make_morph_shape(ctx.mc, h.characters->movie, shared);
        auto morph = instantiate_morph_shape(ctx.mc, tmpl);
        pennon_display::replace_at_depth(ctx, root, morph, 1);
        // x = 150 lies outside the start square (0 to 100) and inside the end rectangle (0 to
        // 200), so the answer flips with the ratio.
        const pennon_display::Point right{swf::Twips{150}, swf::Twips{50}};
        const std::uint8_t pick = 0;
        EXPECT_FALSE(pennon_display::hit_test_shape(ctx, root, right, pick));
        // Full weight on the end outline: the same point now hits and the content bounds reach
        // 200.
        set_morph_ratio(morph, 65535);
        EXPECT_TRUE(pennon_display::hit_test_shape(ctx, root, right, pick));
        EXPECT_EQ(pennon_display::self_bounds(morph, pennon_display::BoundsMode::Content).x_max.get(), 200);

        // Not a morph: logged, the definition and ratio stay.
        auto graphic = pennon_display::make_object(ctx.mc, pennon_display::Kind::Graphic, h.characters->movie);
        replace_morph_with(ctx, morph, 9, graphic);
        EXPECT_TRUE(pennon_display::hit_test_shape(ctx, root, right, pick));
        // No replacement at all is also accepted and leaves the definition as it was.
        replace_morph_with(ctx, morph, 9, std::nullopt);
        EXPECT_EQ(morph.as<MorphShapeRecord>()->shared, shared);

        // Another morph's definition: the mesh choice starts afresh, the ratio stays.
        auto other_shared = widening(6);
        // Has the same geometry as the first definition, so only comparing the shared pointers can
        // show that the swap took place.
        auto other = make_morph_shape(ctx.mc, h.characters->movie, other_shared);
        pennon_render::NullRenderer renderer({10, 10});
        pennon_render::NullBitmapSource bitmaps;
        pennon_display::MeshRequest at_two;
        // Drawing at scale 2 leaves 2.0 in the held mesh scale, so that its return to 0 after the
        // replacement can be seen.
        at_two.scale = 2.0f;
        EXPECT_NE(morph_draw_handle(morph, renderer, bitmaps, at_two).handle, nullptr);
        EXPECT_EQ(morph.as<MorphShapeRecord>()->mesh_choice.held, 2.0f);
        replace_morph_with(ctx, morph, 6, other);
        EXPECT_EQ(morph.as<MorphShapeRecord>()->shared, other_shared);
        EXPECT_EQ(morph.as<MorphShapeRecord>()->mesh_choice.held, 0.0f);
        EXPECT_EQ(morph.base().ratio, 65535);

        // Zero scale never hits.
        pennon_render::Matrix flat;
        // With a and d at 0 the matrix has no inverse, and the whole shape collapses onto the
        // origin. The point tested is that origin, the one place where a hit could be expected.
        flat.a = 0.0f;
        flat.d = 0.0f;
        pennon_display::set_matrix(morph, flat);
        EXPECT_FALSE(pennon_display::hit_test_shape(ctx, root, {swf::Twips{0}, swf::Twips{0}}, pick));
    });
}

}  // namespace
}  // namespace pennon_timeline::morph_shape_object_test
