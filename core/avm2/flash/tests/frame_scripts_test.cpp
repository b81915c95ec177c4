// Frame scripts registered by addFrameScript on a multi-frame movie, in the
// order of a frame's phases: enterFrame, construction (timeline children
// constructed), frameConstructed, the frame script, exitFrame. A script
// added for the frame the clip is on runs in that frame's script phase; a
// stopped clip runs a newly added script for its frame once.
#include <gtest/gtest.h>

#include "built_movie.hpp"

namespace frame_scripts_test {

namespace {

TEST(FlashFrameScripts, PhasesChildrenAndScriptsAddedOnTheirFrame) {
    auto mb = flash_test::movie_around("FrameScripts");
    swfbuild::TagStream kid;
    kid.show_frame().end();
    mb.define_sprite(1, kid);
    mb.symbol_class({{1, "Kid"}});
    mb.show_frame();
    swfbuild::Place place;
    place.depth = 1;
    place.id = 1;
    place.name = "kid";
    mb.place(place).show_frame();
    mb.show_frame().show_frame().show_frame().end();
    testlib::TempFolder dir("flash-frame-scripts");
    const auto path = dir.path / "scripts.swf";
    flash_test::write_movie(mb, path);

    const auto run = flash_test::run_harness(path.string(), 6);
    ASSERT_EQ(run.status, 0) << run.errors;
    const std::vector<std::string> want = {
        // Frame 1: the document is constructed in the construct phase.
        "document constructed",
        "frameConstructed 1",
        "script 1",
        "exitFrame 1",
        // Frame 2: the timeline's child exists and is constructed before
        // the frame's script.
        "enterFrame 2",
        "Kid constructed",
        "frameConstructed 2",
        "script 2 sees kid true",
        "exitFrame 2",
        // Frame 3 had no script until frameConstructed added one.
        "enterFrame 3",
        "frameConstructed 3",
        "script 3, added on its frame",
        "exitFrame 3",
        "enterFrame 4",
        "frameConstructed 4",
        "script 4 stops",
        "exitFrame 4",
        // Stopped on frame 4: the script that replaces frame 4's is due once.
        "enterFrame 4",
        "frameConstructed 4",
        "script 4 again",
        "exitFrame 4",
        "enterFrame 4",
        "frameConstructed 4",
        "exitFrame 4",
    };
    EXPECT_EQ(run.traces, want) << run.errors;
}

}  // namespace

}  // namespace frame_scripts_test
