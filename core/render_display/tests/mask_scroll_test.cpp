// Command lists of built movies drawn through the pipeline: clip-depth masks,
// mask objects, scroll rectangles, culling at the edge of the view, and blend
// groups that draw nothing.
#include <gtest/gtest.h>

#include "core/display/drawing.hpp"
#include "core/display/ops.hpp"
#include "core/display/shape_object.hpp"
#include "core/player/update_context.hpp"
#include "core/render_display/tests/command_listing.hpp"

namespace mask_scroll_test {

namespace {

using namespace render_display_testing;
using pennon_timeline::testing::TimelinePlayer;
using Rect = swf::Rectangle<swf::Twips>;
namespace flag = pennon_display::flag;

Rect twips(std::int32_t x0, std::int32_t x1, std::int32_t y0, std::int32_t y1) {
    return Rect{swf::Twips{x0}, swf::Twips{x1}, swf::Twips{y0}, swf::Twips{y1}};
}

swfbuild::Place masking(std::uint16_t depth, std::uint16_t id, std::uint16_t clip) {
    auto p = at(depth, id, 0, 0);
    p.clip_depth = clip;
    return p;
}

swfbuild::Place version3(swfbuild::Place p) {
    p.version = 3;
    return p;
}

// Shapes 1 (200 twips) and 2 (100 twips), sprite 5 holding a clip-depth mask
// of its own, sprite 6 empty; then the places on the root.
swfbuild::MovieBuilder movie_with(const std::vector<swfbuild::Place>& places) {
    swfbuild::MovieBuilder mb(8);
    mb.define_shape(square(1, 200));
    mb.define_shape(square(2, 100));
    swfbuild::TagStream nested;
    nested.place(masking(1, 1, 2)).place(at(2, 2, 0, 0)).show_frame().end();
    mb.define_sprite(5, nested);
    swfbuild::TagStream empty;
    empty.show_frame().end();
    mb.define_sprite(6, empty);
    for (const auto& p : places) mb.place(p);
    mb.show_frame();
    return mb;
}

TEST(MasksAndScroll, ClipDepthMasks) {
    struct Case {
        const char* name;
        std::vector<swfbuild::Place> places;
        const char* expected;
    };
    const Case cases[] = {
        {"a child at the mask's clip depth is still masked",
         {masking(1, 1, 2), at(2, 2, 0, 0), at(3, 2, 0, 20)},
         "push shape1@(0,0) activate shape2@(0,0) deactivate shape1@(0,0) pop shape2@(0,20)"},
        {"two masks ending at one depth close before the next child, the inner first",
         {masking(1, 1, 3), masking(2, 2, 3), at(3, 1, 0, 0), at(4, 2, 0, 20)},
         "push shape1@(0,0) activate push shape2@(0,0) activate shape1@(0,0) deactivate shape2@(0,0) pop deactivate "
         "shape1@(0,0) pop shape2@(0,20)"},
        // Inside the outer mask's drawing two maskers are in progress: the
        // inner mask's own commands are dropped.
        {"a mask clip with a clip-depth mask of its own",
         {masking(1, 5, 3), at(2, 1, 0, 0)},
         "push shape2@(0,0) activate shape1@(0,0) deactivate shape2@(0,0) pop"},
        {"an empty clip refused as a mask is an ordinary child", {masking(1, 6, 3), at(2, 2, 0, 0)}, "shape2@(0,0)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TimelinePlayer player(movie_with(c.places));
        player.tick();
        EXPECT_EQ(frame_of(player), c.expected);
    }
}

// A scroll rectangle of (100, 50) to (300, 150) pixels shifts the content by
// (-100, -50) pixels and crops it to 200 × 100 pixels at the clip's origin.
TEST(MasksAndScroll, AScrollRectangleShiftsAndCropsItsContent) {
    swfbuild::MovieBuilder mb(8);
    mb.define_shape(square(1, 4000));
    swfbuild::TagStream inner;
    inner.place(at(1, 1, 0, 0)).show_frame().end();
    mb.define_sprite(3, inner);
    mb.place(at(1, 3, 1000, 2000)).show_frame();
    TimelinePlayer player(mb);
    player.tick();
    auto clip = child_at(player.root(), 1);
    pennon_display::set_next_scroll_rect(clip, twips(2000, 6000, 1000, 3000));
    clip.base_mut().set(flag::HAS_SCROLL_RECT, true);
    EXPECT_EQ(frame_of(player),
              "push rect@(1000,2000)x(200,100) activate shape1@(-1000,1000) deactivate rect@(1000,2000)x(200,100) pop");

    // Without the flag the next drawing has no scroll rectangle.
    clip.base_mut().set(flag::HAS_SCROLL_RECT, false);
    EXPECT_EQ(frame_of(player), "shape1@(1000,2000)");
}

// Shape 1 at depth 1 masked by shape 2 at depth 2: the mask is drawn under its
// own world matrix, not as a child.
TEST(MasksAndScroll, MaskObjects) {
    struct Case {
        const char* name;
        bool maskee_cached, masker_cached, scroll;
        const char* expected;
        bool flat = false;
    };
    const Case cases[] = {
        {"stencil", false, false, false, "push shape2@(0,300) activate shape1@(100,0) deactivate shape2@(0,300) pop"},
        {"only the maskee cached: stencil", true, false, false,
         "push shape2@(0,300) activate shape1@(100,0) deactivate shape2@(0,300) pop"},
        {"both cached: one alpha mask", true, true, false, "alphamask[shape1@(100,0)|shape2@(0,300)]"},
        // The scroll offset moves the content, not the mask.
        {"mask and scroll rectangle", false, false, true,
         "push shape2@(0,300) activate push rect@(100,0)x(5,5) activate shape1@(-1900,-1000) deactivate "
         "rect@(100,0)x(5,5) pop deactivate shape2@(0,300) pop"},
        // A maskee without an inverse: the masker's world matrix alone is the mask matrix.
        {"a maskee of zero width", false, false, false,
         "push shape2@(100,300) activate shape1@(100,0) deactivate shape2@(100,300) pop", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        swfbuild::MovieBuilder mb(8);
        mb.define_shape(square(1, 200));
        mb.define_shape(square(2, 100));
        auto maskee = version3(at(1, 1, 100, 0));
        if (c.flat) maskee.matrix = swfbuild::Matrix::scale(0, 1, 100, 0);
        if (c.maskee_cached) maskee.cache_as_bitmap = 1;
        auto masker = version3(at(2, 2, 0, 300));
        if (c.masker_cached) masker.cache_as_bitmap = 1;
        mb.place(maskee).place(masker).show_frame();
        TimelinePlayer player(mb);
        player.tick();
        player.run([&](pennon_core::UpdateContext& ctx) {
            auto a = child_at(player.root(), 1), b = child_at(player.root(), 2);
            pennon_display::set_masker(ctx, a, b);
            pennon_display::set_maskee(ctx, b, a);
            if (c.scroll) {
                pennon_display::set_next_scroll_rect(a, twips(2000, 2100, 1000, 1100));
                a.base_mut().set(flag::HAS_SCROLL_RECT, true);
            }
        });
        EXPECT_EQ(frame_of(player), c.expected);
    }
}

// Places on each side of the cull view (the visible area, 550 × 400 pixels,
// grown by 40 twips): a 200-twip square touching it, and one twip further.
struct ViewEdge {
    std::int32_t x, y;
    bool drawn;
};
constexpr ViewEdge kViewEdges[] = {
    {11040, 0, true}, {11041, 0, false}, {-240, 0, true}, {-241, 0, false},
    {0, 8040, true},  {0, 8041, false},  {0, -240, true}, {0, -241, false},
};

// A 200-twip square touching the cull view is drawn, one twip further it is
// culled.
TEST(MasksAndScroll, LeavesAreCulledOutsideTheViewGrownBy40Twips) {
    for (const auto& c : kViewEdges) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        TimelinePlayer player(movie_with({at(1, 1, c.x, c.y)}));
        player.tick();
        const std::string shape = "shape1@(" + std::to_string(c.x) + "," + std::to_string(c.y) + ")";
        EXPECT_EQ(frame_of(player), c.drawn ? shape : "");
    }
    TimelinePlayer player(movie_with({at(1, 1, 0, 0)}));
    player.tick();
    EXPECT_EQ(frame_of(player, twips(0x7FFFFFF, 0x7FFFFFF, 0x7FFFFFF, 0x7FFFFFF)), "")
        << "nothing is visible: every leaf is culled";
    EXPECT_EQ(frame_of(player, std::nullopt), "shape1@(0,0)") << "no view: nothing is culled";
}

// A clip's own script drawing is culled by the same view: a clip placed
// where the square leaf above is culled draws nothing, its children still
// drawn where they land.
TEST(MasksAndScroll, AClipsOwnDrawingIsCulledLikeALeaf) {
    for (const auto& c : kViewEdges) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        TimelinePlayer player(movie_with({at(1, 6, c.x, c.y)}));
        player.tick();
        player.run([&](pennon_core::UpdateContext&) {
            auto* d = pennon_display::as_drawing(child_at(player.root(), 1));
            ASSERT_NE(d, nullptr);
            d->new_fill(swf::types::FillStyle{swf::types::Color{0, 0, 255, 255}}, std::nullopt);
            for (const auto& [x, y] : {std::pair{200, 0}, {200, 200}, {0, 200}, {0, 0}})
                d->draw_command(pennon_render::DrawCommand::line_to(x, y));
            d->new_fill(std::nullopt, std::nullopt);
        });
        const std::string drawn = frame_of(player);
        if (c.drawn) EXPECT_NE(drawn.find("shape"), std::string::npos) << drawn;
        else EXPECT_EQ(drawn, "");
    }
}

// A Multiply group whose content draws nothing adds no Blend.
TEST(MasksAndScroll, AGroupThatDrawsNothingAddsNoBlend) {
    struct Case {
        const char* name;
        swfbuild::Place child;
        const char* expected;
    };
    auto multiply = [](swfbuild::Place p) {
        p.version = 3;
        p.blend_mode = 3;
        return p;
    };
    const Case cases[] = {
        {"an empty clip", multiply(at(1, 6, 0, 0)), ""},
        {"a shape culled", multiply(at(1, 1, 11041, 0)), ""},
        {"a shape drawn", multiply(at(1, 1, 0, 0)), "blend2[shape1@(0,0)]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TimelinePlayer player(movie_with({c.child}));
        player.tick();
        EXPECT_EQ(frame_of(player), c.expected);
    }
}

}  // namespace

}  // namespace mask_scroll_test
