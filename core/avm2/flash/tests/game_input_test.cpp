// Game controllers from a fake device through the player's events to a haxe
// program: deviceAdded to GameInput objects made before and after the
// devices, "change" only for new values of an enabled device, deviceRemoved.
#include <gtest/gtest.h>

#include "core/avm2/flash/avm2_side.hpp"
#include "core/input/player_event.hpp"
#include "core/loading/tests/headless.hpp"
#include "core/player/player.hpp"
#include "harness_run.hpp"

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
    pennon_loading::testing::HeadlessOptions options;
    options.movie = flash_test::program("GameInputs");
    options.avm2 = [] { return pennon_avm2_flash::make_avm2_side(); };
    options.trace = [lines](std::string_view line) { lines->emplace_back(line); };
    auto opened = pennon_loading::testing::Headless::open(options);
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

}  // namespace

}  // namespace game_input_test
