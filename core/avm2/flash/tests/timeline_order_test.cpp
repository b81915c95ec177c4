// A multi-frame movie built around a haxe program's ABC: the timeline
// places a child of a script class on frame 2 and removes it on frame 3.
// The traced order is the frame's: enter (removals), enterFrame, construct
// (new children constructed, then "added" and "addedToStage"),
// frameConstructed, exitFrame; display events go capture, target, bubble.
#include <gtest/gtest.h>

#include <fstream>

#include "harness.hpp"
#include "harness_run.hpp"
#include "testlib/swfbuild/swf_builder.hpp"

namespace timeline_order_test {

namespace {

using flash_test::program;
using flash_test::run_harness;

TEST(FlashTimelineOrder, ChildPlacedAndRemovedByTheTimeline) {
    const avm2_run::Movie haxe = avm2_run::read_movie(program("TimelineOrder"));
    ASSERT_EQ(haxe.abc.size(), 1u);
    ASSERT_FALSE(haxe.document_class.empty());

    swfbuild::MovieBuilder mb(10);
    mb.stage(100, 100).frame_rate(30).file_attributes(0x08);
    mb.do_abc2(haxe.abc_flags[0], "", haxe.abc[0]);
    mb.symbol_class({{0, haxe.document_class}});
    swfbuild::TagStream kid;
    kid.show_frame().end();
    mb.define_sprite(1, kid);
    mb.symbol_class({{1, "Kid"}});
    mb.show_frame();
    swfbuild::Place place;
    place.depth = 2;
    place.id = 1;
    place.name = "kid";
    mb.place(place).show_frame();
    mb.remove(2).show_frame();
    mb.show_frame().end();

    testlib::TempFolder dir("flash-order");
    const auto path = dir.path / "order.swf";
    const auto bytes = mb.build();
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));

    const auto run = run_harness(path.string(), 4);
    ASSERT_EQ(run.status, 0) << run.errors;
    const std::vector<std::string> want = {
        // Frame 1: the document is constructed during the construct phase,
        // then told it was added to the stage (at the target: capture
        // listeners stay silent).
        "document constructed",
        "added at root phase 2 target root1",
        "addedToStage at root phase 2 target root1",
        "frameConstructed",
        "exitFrame",
        // Frame 2: the child is made and constructed in the construct phase,
        // then told it was added.
        "enterFrame",
        "Kid constructed kid",
        "added at root phase 1 target kid",
        "added at kid phase 2 target kid",
        "added at root phase 3 target kid",
        "addedToStage at root phase 1 target kid",
        "addedToStage at kid phase 2 target kid",
        "frameConstructed",
        "exitFrame",
        // Frame 3: the removal comes with the timeline's step, before
        // enterFrame.
        "removed at root phase 1 target kid",
        "removed at kid phase 2 target kid",
        "removed at root phase 3 target kid",
        "removedFromStage at root phase 1 target kid",
        "removedFromStage at kid phase 2 target kid",
        "enterFrame",
        "frameConstructed",
        "exitFrame",
        "enterFrame",
        "frameConstructed",
        "exitFrame",
    };
    EXPECT_EQ(run.traces, want) << run.errors;
}

}  // namespace

}  // namespace timeline_order_test
