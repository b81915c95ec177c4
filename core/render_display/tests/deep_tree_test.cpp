// A script can nest clips without limit: drawing a tree 100,000 levels deep
// stops at the stack guard's soft line instead of running out of native stack,
// and the walks beside the drawing (group alpha's search, render bounds, the
// clearing of invalidation marks) reach the bottom.
#include <gtest/gtest.h>

#include "core/display/interpolation_capture.hpp"
#include "core/display/kinds.hpp"
#include "core/display/ops.hpp"
#include "core/player/update_context.hpp"
#include "core/render_display/cache_sharing.hpp"
#include "core/render_display/render_bounds.hpp"
#include "core/render_display/render_object.hpp"
#include "core/render_display/tests/command_listing.hpp"

namespace deep_tree_test {

namespace {

using namespace render_display_testing;
using pennon_timeline::testing::TimelinePlayer;
namespace pd = pennon_display;

constexpr int kDepth = 100000;

TEST(DeepTree, DrawingStopsAtTheStackGuardAndTheOtherWalksReachTheBottom) {
    swfbuild::MovieBuilder mb(8);
    mb.define_shape(square(1, 200));
    mb.place(at(1, 1, 0, 0)).show_frame();
    TimelinePlayer player(mb);
    player.tick();

    pd::DisplayObject top, bottom;
    player.run([&](pennon_core::UpdateContext& ctx) {
        auto shallow = child_at(player.root(), 1);
        auto movie = shallow.base().movie;
        top = pd::make_object(ctx.mc, pd::Kind::MovieClip, movie);
        pd::replace_at_depth(ctx, player.root(), top, 2);
        pennon_render::Matrix step;
        step.tx = swf::Twips{1};
        pd::DisplayObject cur = top;
        for (int i = 0; i < kDepth; ++i) {
            auto next = pd::make_object(ctx.mc, pd::Kind::MovieClip, movie);
            pd::replace_at_depth(ctx, cur, next, 1);
            pd::set_matrix(next, step);
            cur = next;
            if (i == 4)
                pd::replace_at_depth(ctx, cur, pd::make_graphic(ctx.mc, movie, shallow.as<pd::GraphicRecord>()->shared),
                                     2);
        }
        bottom = pd::make_graphic(ctx.mc, movie, shallow.as<pd::GraphicRecord>()->shared);
        pd::replace_at_depth(ctx, cur, bottom, 1);
        // Erase at the bottom makes a Layer group at half alpha apply its alpha once.
        bottom.base_mut().blend_mode = static_cast<std::uint8_t>(pr::BlendMode::Erase);
        top.base_mut().blend_mode = static_cast<std::uint8_t>(pr::BlendMode::Layer);
        top.base_mut().color_transform.a_multiply = swf::Fixed8{128};
    });

    const std::string frame = frame_of(player);
    EXPECT_EQ(frame.rfind("shape1@(0,0) blend1[shape1@(5,0) blend10[rect@(", 0), 0u) << frame.substr(0, 200);
    EXPECT_EQ(frame.find("shape1@(" + std::to_string(kDepth)), std::string::npos) << "the bottom is past the guard";
    // The Alpha rectangle says the Erase child at the bottom was found.

    EXPECT_EQ(rd::render_bounds_with_transform(top, {}, true, 1, 1),
              (swf::Rectangle<swf::Twips>{swf::Twips{5}, swf::Twips{kDepth + 200}, swf::Twips{0}, swf::Twips{200}}));

    // The Smooth Motion and cache walks keep their own stacks too.
    EXPECT_FALSE(rd::blends_normally(top)) << "the Erase at the bottom is found";
    bottom.base_mut().blend_mode = 0;
    EXPECT_TRUE(rd::blends_normally(top));
    EXPECT_TRUE(rd::draws_same_uncached(top, {}));
    bottom.base_mut().blend_mode = static_cast<std::uint8_t>(pr::BlendMode::Erase);
    EXPECT_FALSE(rd::owes_frame_script(top));
    pd::capture_interpolation_sources(top, 7);
    ASSERT_TRUE(bottom.base().interpolation_source);
    EXPECT_TRUE(bottom.base().interpolation_source->captured);

    // An invisible clip's marks are cleared down to the bottom.
    for (pd::DisplayObject cur = bottom;; cur = *cur.base().parent) {
        cur.base_mut().set(pd::flag::CACHE_INVALIDATED, true);
        if (cur == top) break;
    }
    top.base_mut().set(pd::flag::VISIBLE, false);
    EXPECT_EQ(frame_of(player), "shape1@(0,0)");
    EXPECT_FALSE(bottom.base().has(pd::flag::CACHE_INVALIDATED));
}

}  // namespace

}  // namespace deep_tree_test
