// A linked Sprite symbol's constructor constructs its timeline children: the
// Inner child placed on the Outer symbol's first frame is built inside
// Outer's super(), so Outer's constructor already sees it, as it does when a
// script makes Outer.
#include <gtest/gtest.h>

#include "built_movie.hpp"

namespace sprite_children_test {

namespace {

TEST(FlashSpriteChildren, TheSpriteConstructorConstructsTimelineChildren) {
    auto mb = flash_test::movie_around("SpriteChildren");
    swfbuild::TagStream inner;
    inner.show_frame().end();
    mb.define_sprite(2, inner);
    swfbuild::TagStream outer;
    swfbuild::Place child;
    child.depth = 1;
    child.id = 2;
    child.name = "inner";
    outer.place(child).show_frame().end();
    mb.define_sprite(1, outer);
    mb.symbol_class({{1, "Outer"}, {2, "Inner"}});
    mb.show_frame();
    swfbuild::Place place;
    place.depth = 1;
    place.id = 1;
    place.name = "outer";
    mb.place(place).show_frame().end();
    testlib::TempFolder dir("flash-sprite-children");
    const auto path = dir.path / "children.swf";
    flash_test::write_movie(mb, path);

    const auto run = flash_test::run_harness(path.string(), 3);
    ASSERT_EQ(run.status, 0) << run.errors;
    const std::vector<std::string> want = {
        "Outer before super",
        "Inner constructed, parent an Outer",
        "Outer after super: 1 child, an Inner true",
        "frame 2: outer is an Outer true",
        "Outer before super",
        "Inner constructed, parent an Outer",
        "Outer after super: 1 child, an Inner true",
        "made 1",
    };
    EXPECT_EQ(run.traces, want) << run.errors;
}

}  // namespace

}  // namespace sprite_children_test
