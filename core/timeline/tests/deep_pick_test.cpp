// Buttons nested 100,000 deep by script: the AVM1 mouse pick stops at the
// stack guard's soft line instead of running out of native stack.
#include <gtest/gtest.h>

#include "core/timeline/avm1_button.hpp"
#include "core/timeline/tests/harness.hpp"

namespace pennon_timeline::deep_pick_test {
namespace {

TEST(DeepPick, NestedButtonsStopAtTheStackGuard) {
    swfbuild::MovieBuilder mb(8);
    mb.show_frame();
    testing::TimelinePlayer player(mb);
    player.tick();
    player.run([&](pennon_core::UpdateContext& ctx) {
        auto movie = player.root().base().movie;
        auto top = pennon_display::make_object(ctx.mc, Kind::Avm1Button, movie);
        pennon_display::replace_at_depth(ctx, player.root(), top, 1);
        DisplayObject cur = top;
        for (int i = 0; i < 100000; ++i) {
            auto next = pennon_display::make_object(ctx.mc, Kind::Avm1Button, movie);
            pennon_display::replace_at_depth(ctx, cur, next, 1);
            cur = next;
        }
        const pennon_display::Point p{swf::Twips{10}, swf::Twips{10}};
        EXPECT_FALSE(mouse_pick_avm1(ctx, top, p, false).has_value());
    });
}

}  // namespace
}  // namespace pennon_timeline::deep_pick_test
