// Touches through the player's input path to scripts: in touch-point mode
// a finger on a Sprite sends touchOver, touchRollOver and touchBegin, its
// moves touchMove (and out/over when it leaves the Sprite), its lift
// touchEnd and, back on the Sprite it began on, touchTap; a finger on
// empty stage goes to the stage. With mapTouchToMouse off no mouse events
// follow. A move carries its contact's size and pressure (0, 0 and 1 from
// a screen that measures neither).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/input/player_event.hpp"
#include "core/loading/tests/headless.hpp"
#include "core/player/player.hpp"
#include "traced_program.hpp"

namespace touch_events_test {

namespace {

TEST(FlashTouch, FingersReachScriptsAsTouchEvents) {
    auto lines = std::make_shared<std::vector<std::string>>();
    auto opened = flash_test::open_traced("TouchEvents", lines);
    ASSERT_TRUE(opened) << opened.error();
    auto& h = **opened;
    h.step();
    ASSERT_GE(h.width(), 100u);
    using pennon_core::player_event::Touch;
    // On the pad (20,10 to 60,50), moved within it, lifted: a tap.
    h.player().handle_event(Touch{30, 20, 7, 0});
    h.player().handle_event(Touch{35, 22, 7, 1, {4, 6, 0.5}});
    h.player().handle_event(Touch{36, 24, 7, 2});
    // A second touch leaves the pad before it is lifted: no tap.
    h.player().handle_event(Touch{25, 15, 8, 0});
    h.player().handle_event(Touch{90, 70, 8, 1});
    h.player().handle_event(Touch{90, 70, 8, 2});
    // On empty stage: the stage hears it.
    h.player().handle_event(Touch{80, 5, 9, 0});
    h.player().handle_event(Touch{80, 5, 9, 2});
    h.step();

    const std::vector<std::string> want = {
        "mode gesture maps true points 0",
        "error 2008 mode gesture",
        "mode touchPoint maps false",
        "touchOver at pad target pad id 7 primary true local 10,10 stage 30,20 related null bubbles true",
        "touchRollOver at pad target pad id 7 primary true local 10,10 stage 30,20 related null bubbles false",
        "touchBegin at pad target pad id 7 primary true local 10,10 stage 30,20 related null bubbles true",
        "touchBegin at stage target pad id 7 primary true local 10,10 stage 30,20 related null bubbles true",
        "touchMove at pad target pad id 7 primary true local 15,12 stage 35,22 related null bubbles true",
        "contact touchMove size 4x6 pressure 0.5",
        "touchEnd at pad target pad id 7 primary true local 16,14 stage 36,24 related null bubbles true",
        "touchTap at pad target pad id 7 primary true local 16,14 stage 36,24 related null bubbles true",
        "touchOut at pad target pad id 7 primary true local 16,14 stage 36,24 related null bubbles true",
        "touchRollOut at pad target pad id 7 primary true local 16,14 stage 36,24 related null bubbles false",
        "touchOver at pad target pad id 8 primary true local 5,5 stage 25,15 related null bubbles true",
        "touchRollOver at pad target pad id 8 primary true local 5,5 stage 25,15 related null bubbles false",
        "touchBegin at pad target pad id 8 primary true local 5,5 stage 25,15 related null bubbles true",
        "touchBegin at stage target pad id 8 primary true local 5,5 stage 25,15 related null bubbles true",
        "touchOut at pad target pad id 8 primary true local 70,60 stage 90,70 related null bubbles true",
        "touchRollOut at pad target pad id 8 primary true local 70,60 stage 90,70 related null bubbles false",
        "contact touchMove size 0x0 pressure 1",
        "touchBegin at stage target stage id 9 primary true local 80,5 stage 80,5 related null bubbles true",
    };
    EXPECT_EQ(*lines, want);
}

}  // namespace

}  // namespace touch_events_test
