// blendMode of clips and buttons: a mode set by script draws as the same
// mode placed by the tag, and the name read back is the mode's, whichever
// set it.
#include <gtest/gtest.h>

#include "core/avm1/tests/clip_player.hpp"

namespace blend_mode_test {

namespace {

using avm1_clips::ClipPlayer;
using avm1_clips::script;

// Red squares 40 pixels wide on white: the clip "tagged" placed with the
// tag's Difference, the clip "scripted" and the button "btn" without a mode.
std::vector<std::uint8_t> blend_movie(const std::string& js) {
    swfbuild::MovieBuilder m(8);
    m.stage(300, 100).frame_rate(30).background({255, 255, 255, 255});
    avm1_clips::define_square(m, 1, 20, {255, 0, 0, 255});
    avm1_clips::define_sprite_of(m, 2, 1);
    m.define_button_2(3, {swfbuild::ButtonRecordSpec{0x0F, 1, 1, {}, {}, {}, {}}});
    auto tagged = avm1_clips::place(2, 1, "tagged", 50, 50);
    tagged.version = 3;
    tagged.blend_mode = 7;  // Difference, as the tag numbers it
    m.place(tagged);
    m.place(avm1_clips::place(2, 2, "scripted", 150, 50));
    m.place(avm1_clips::place(3, 3, "btn", 250, 50));
    m.do_action(script(js)).show_frame().end();
    return m.build();
}

TEST(Avm1BlendMode, AScriptsModeDrawsAsTheTagsAndReadsBackByName) {
    ClipPlayer p(blend_movie(R"(
        trace(tagged.blendMode + " " + scripted.blendMode + " " + btn.blendMode);
        scripted.blendMode = "difference";
        btn.blendMode = "difference";
        trace(scripted.blendMode + " " + btn.blendMode);
        scripted.blendMode = 10;
        trace(scripted.blendMode);
        scripted.blendMode = "difference";
    )"));
    ASSERT_TRUE(p.ok());
    p.step();
    EXPECT_EQ(p.take(), "difference normal normal\ndifference difference\ninvert\n");
    // Red differenced from white is cyan, for all three.
    const auto px = p.render();
    for (const int x : {50, 150, 250}) EXPECT_EQ(p.rgb(px, x, 50), 0x00FFFFu) << x;
}

}  // namespace

}  // namespace blend_mode_test
