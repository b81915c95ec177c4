// Rectangle outlines drawn inside their mapped box, and which objects the
// stage draws.
#include <gtest/gtest.h>

#include <string>
#include <variant>

#include "core/display/ops.hpp"
#include "core/render_display/render_frame.hpp"
#include "core/timeline/tests/harness.hpp"

namespace outline_test {

namespace {

namespace pr = pennon_render;
namespace rd = pennon_render_display;

std::string rects(const pr::CommandList& list) {
    std::string out;
    for (const auto& c : list.commands()) {
        const auto& r = std::get<pr::cmd::DrawRect>(c);
        if (!out.empty()) out += ' ';
        out += "(" + std::to_string(r.matrix.tx.get()) + "," + std::to_string(r.matrix.ty.get()) + ")" +
               std::to_string(static_cast<int>(r.matrix.a * 20)) + "x" +
               std::to_string(static_cast<int>(r.matrix.d * 20));
    }
    return out;
}

TEST(Outline, FourEdgesInsideTheMappedBox) {
    pr::NullRenderer renderer({100, 100});
    rd::RenderContext ctx(renderer);
    pr::Transform t;
    t.matrix.a = 2.0f;
    t.matrix.d = 2.0f;
    t.matrix.tx = swf::Twips{100};
    ctx.transform_stack.push(t);
    const swf::Rectangle<swf::Twips> r{swf::Twips{0}, swf::Twips{200}, swf::Twips{0}, swf::Twips{100}};
    ctx.draw_rect_outline({255, 255, 0, 255}, r, 60);
    EXPECT_EQ(rects(ctx.commands), "(100,0)400x60 (100,140)400x60 (100,0)60x200 (440,0)60x200");

    // An invalid box: four edges of no length at the invalid position.
    rd::RenderContext invalid(renderer);
    constexpr std::int32_t m = 0x7FFFFFF;
    invalid.draw_rect_outline({255, 0, 0, 255}, {swf::Twips{m}, swf::Twips{m}, swf::Twips{m}, swf::Twips{m}}, 100);
    EXPECT_EQ(rects(invalid.commands),
              "(134217727,134217727)0x100 (134217727,134217627)0x100 (134217727,134217727)100x0 "
              "(134217627,134217727)100x0");

    // Two maskers in progress: nothing.
    rd::RenderContext masked(renderer);
    masked.commands.push_mask();
    masked.commands.push_mask();
    const auto before = masked.commands.commands().size();
    masked.draw_rect_outline({255, 0, 0, 255}, r, 20);
    EXPECT_EQ(masked.commands.commands().size(), before);
}

TEST(Outline, StageRenderListMembership) {
    swfbuild::MovieBuilder mb(8);
    mb.show_frame();
    pennon_timeline::testing::TimelinePlayer player(mb);
    player.tick();
    player.run([&](pennon_core::UpdateContext& ctx) {
        const auto movie = player.root().base().movie;
        auto shown = pennon_display::make_object(ctx.mc, pennon_display::Kind::MovieClip, movie);
        pennon_display::replace_at_depth(ctx, player.root(), shown, 1);
        auto leaf = pennon_display::make_object(ctx.mc, pennon_display::Kind::Graphic, movie);
        pennon_display::replace_at_depth(ctx, shown, leaf, 1);
        EXPECT_TRUE(rd::is_in_stage_render_list(leaf));
        EXPECT_TRUE(rd::is_in_stage_render_list(player.root()));
        // A parent that never listed it, and everything below it.
        auto stray = pennon_display::make_object(ctx.mc, pennon_display::Kind::MovieClip, movie);
        pennon_display::set_parent(ctx, stray, player.root());
        auto below = pennon_display::make_object(ctx.mc, pennon_display::Kind::Graphic, movie);
        pennon_display::replace_at_depth(ctx, stray, below, 1);
        EXPECT_FALSE(rd::is_in_stage_render_list(stray));
        EXPECT_FALSE(rd::is_in_stage_render_list(below));
        // No parent at all.
        EXPECT_TRUE(
            rd::is_in_stage_render_list(pennon_display::make_object(ctx.mc, pennon_display::Kind::Graphic, movie)));
    });
}

}  // namespace

}  // namespace outline_test
