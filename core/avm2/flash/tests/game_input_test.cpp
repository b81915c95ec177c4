// Game controllers from a fake device through the player's events to a haxe
// program: deviceAdded to GameInput objects made before and after the
// devices, "change" only for new values of an enabled device, deviceRemoved.
#include <gtest/gtest.h>

#include "core/input/player_event.hpp"
#include "core/loading/tests/headless.hpp"
#include "core/player/player.hpp"
#include "traced_program.hpp"

namespace game_input_test {

namespace {

using namespace pennon_core::player_event;
using pennon_core::GameInputDeviceInfo;

GameInputDeviceInfo pad(const char* id, std::uint32_t number) {
    GameInputDeviceInfo d;
    d.id = id;
    d.name = std::string("Pad ") + id;
    d.controls = {{"AXIS_0", -1, 1, 0}, {"BUTTON_4", 0, 1, 0}};
    d.number = number;
    return d;
}

TEST(FlashGameInput, DevicesReachGameInputObjectsMadeBeforeAndAfter) {
    auto lines = std::make_shared<std::vector<std::string>>();
    auto opened = flash_test::open_traced("GameInputs", lines);
    ASSERT_TRUE(opened) << opened.error();
    auto& h = **opened;
    auto& p = h.player();
    // A controller connected before any script ran.
    p.handle_event(GameInputDeviceAdded{pad("A", 1)});
    p.handle_event(GameInputDeviceAdded{pad("A", 1)});  // the same number again: ignored
    h.step();
    h.step();
    p.handle_event(GameInputDeviceAdded{pad("B", 2)});
    h.step();  // frame 3 makes the late GameInput
    h.step();  // which hears of both devices here
    p.handle_event(GameInputControl{1, 0, 0.5});
    h.step();
    p.handle_event(GameInputControl{1, 0, 0.5});   // no new value
    p.handle_event(GameInputControl{2, 0, 0.25});  // B was never enabled
    h.step();
    p.handle_event(GameInputDeviceRemoved{1});
    p.handle_event(GameInputDeviceRemoved{9});  // no such device
    h.step();
    const std::vector<std::string> want = {
        "first added A Pad A controls 2 devices 1 enabled false",
        "control AXIS_0 -1..1 at 0 of true",
        "first added B Pad B controls 2 devices 2 enabled false",
        "late added A Pad A controls 2 devices 2 enabled true",
        "late added B Pad B controls 2 devices 2 enabled false",
        "change A AXIS_0 0.5",
        "first removed A enabled false devices 1",
        "late removed A enabled false devices 1",
    };
    EXPECT_EQ(*lines, want);
}

// The sample cache of an enabled device keeps the newest samples of the
// controls named, one a frame while caching is on, and hands them out once.
TEST(FlashGameInput, TheSampleCacheKeepsTheNewestSamplesOfTheNamedControls) {
    auto lines = std::make_shared<std::vector<std::string>>();
    auto opened = flash_test::open_traced("GameInputSamples", lines);
    ASSERT_TRUE(opened) << opened.error();
    auto& h = **opened;
    auto& p = h.player();
    p.handle_event(GameInputDeviceAdded{pad("A", 1)});
    h.step();
    for (int i = 1; i <= 4; ++i) {
        p.handle_event(GameInputControl{1, 0, i / 10.0});
        p.handle_event(GameInputControl{1, 1, static_cast<double>(i % 2)});
        h.step();
    }
    // Caching stopped: nothing more is kept.
    for (int i = 0; i < 3; ++i) {
        p.handle_event(GameInputControl{1, 0, 0.9});
        h.step();
    }
    // The two newest of four samples of BUTTON_4, AXIS_0 and a name of no control.
    const std::vector<std::string> want = {
        "caching A", "samples 2: 1 0.3 NaN 0 0.4 NaN", "again 0 bytes 48", "samples 0: ", "again 0 bytes 0",
    };
    EXPECT_EQ(*lines, want);
}

}  // namespace

}  // namespace game_input_test
