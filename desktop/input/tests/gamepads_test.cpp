// Game controllers through SDL's virtual joysticks: buttons and analogue
// triggers to the movie's keys with the dead zone, devices announced, the
// connect-line budget and resting sticks.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>

#include "desktop/input/input_line.hpp"
#include "desktop/input/tests/rig.hpp"
#include "testlib/logs/log_lines.hpp"

namespace pennon_desktop::input::gamepads_test {
namespace {

using namespace testing;
using namespace std::chrono_literals;
using Lines = std::vector<std::string>;
using G = pennon_core::GamepadButton;

// Each test gets its own SDL controller subsystem, and the fixture owns the joystick handles. A
// test's Rig is a local of the test body, so it is gone before TearDown closes the handles and
// shuts SDL down.
class Pads : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(SDL_Init(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError(); }
    void TearDown() override {
        // The handles close before SDL_Quit, which ends the joystick subsystem they belong to.
        for (SDL_Joystick* j : sticks_) SDL_JoystickClose(j);
        SDL_Quit();
    }

    // A standard-layout pad; the joystick handle sets its buttons and axes.
    SDL_Joystick* attach(const char* name = "Test Pad") {
        // Fields left at zero take SDL's defaults, but the version must be filled in or SDL
        // refuses the description.
        SDL_VirtualJoystickDesc d{};
        d.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        d.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        // The counts cover the whole controller enums, because the tests pass constants such as
        // SDL_CONTROLLER_BUTTON_A straight through as joystick indices.
        d.naxes = SDL_CONTROLLER_AXIS_MAX;
        d.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        d.name = name;
        const int index = SDL_JoystickAttachVirtualEx(&d);
        EXPECT_GE(index, 0) << SDL_GetError();
        SDL_Joystick* j = SDL_JoystickOpen(index);
        EXPECT_NE(j, nullptr) << SDL_GetError();
        sticks_.push_back(j);
        return j;
    }
    void detach(SDL_Joystick* j) {
        // The instance id has to be read while the handle is still open. Detaching wants a device
        // index instead, and those shift as devices come and go, so the loop below looks the index
        // up again.
        const SDL_JoystickID id = SDL_JoystickInstanceID(j);
        // Taken off the list so that TearDown does not close the same handle a second time.
        std::erase(sticks_, j);
        SDL_JoystickClose(j);
        for (int i = 0; i < SDL_NumJoysticks(); ++i)
            if (SDL_JoystickGetDeviceInstanceID(i) == id) SDL_JoystickDetachVirtual(i);
    }
    // Hands SDL's queued events over, then runs one tick.
    void tick(Rig& rig, std::chrono::milliseconds at) {
        // Values set on a virtual joystick take effect only when SDL updates its joysticks, which
        // polling does. A button or axis changed by a test therefore becomes an event here and not
        // earlier.
        SDL_Event e;
        while (SDL_PollEvent(&e)) rig.send(e);
        rig.input.at_tick(&rig.p, start_ + at);
    }

    // Ticks are given as offsets from this instant, so a test can cover a minute of budget or ten
    // seconds of rest without waiting.
    pennon_platform::Instant start_ = pennon_platform::Instant{} + 1000s;
    std::vector<SDL_Joystick*> sticks_;
};

TEST_F(Pads, ButtonsAndTriggersMapToKeysPastTheDeadZone) {
    pennon::testing::LogLines log("pennon_desktop::app");
    // SDL's A button arrives as South and gives key code 32; the right trigger gives 90.
    Rig rig({{G::South, 32}, {G::RightTrigger2, 90}});
    SDL_Joystick* pad = attach();
    tick(rig, 0ms);
    EXPECT_EQ(rig.input.gamepads().announced().size(), 1u);
    const auto connected = log.starting("Gamepad connected: ");
    ASSERT_EQ(connected.size(), 1u);
    EXPECT_TRUE(connected[0].starts_with("Gamepad connected: Test Pad (id ")) << connected[0];

    SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_A, 1);
    tick(rig, 10ms);
    // The release waits for a tick of its own. Set before the first tick, it would overwrite the
    // press and SDL would see no change at all.
    SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_A, 0);
    tick(rig, 20ms);
    EXPECT_EQ(rig.take(), (Lines{"keydown 32 -", "keyup 32 -"}));

    struct Step {
        // The fraction of the trigger's travel: 0.8 is set as 0.8 * 65535 - 32768 = 19660, and a
        // released trigger is -32768, not 0.
        double trigger;
        Lines sent;
    };
    // Each step starts from the state the one before left. Half travel is not yet a press, 0.8 is;
    // easing to 0.7 keeps the key down and 0.6 lets it go.
    const Step steps[] = {{0.05, {}}, {0.5, {}}, {0.8, {"keydown 90 -"}}, {0.7, {}}, {0.6, {"keyup 90 -"}}};
    int t = 30;
    for (const Step& s : steps) {
        // SDL reads a trigger's whole joystick range as 0 to 1.
        SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT,
                                   static_cast<Sint16>(std::lround(s.trigger * 65535 - 32768)));
        tick(rig, std::chrono::milliseconds(t += 10));
        EXPECT_EQ(rig.take(), s.sent) << s.trigger;
    }

    // A stick inside the dead zone is at rest; one pushed fully up is noted upward.
    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, 3000);
    // The X value of 3000 is about 0.09 of full travel, so only the Y axis shows up among the held
    // axes, as -1.0.
    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTY, -32768);
    tick(rig, 2000ms);
    const auto& held = rig.input.gamepads().held_pads();
    ASSERT_EQ(held.size(), 1u);
    EXPECT_EQ(held[0].axes, (std::vector<std::pair<std::string, double>>{{"LeftStickY", -1.0}}));
    EXPECT_EQ(input_line(rig.input.held_keys(), &rig.input.gamepads(), pennon_platform::now()),
              fmt::format("Input: no key held; controllers {} (LeftStickY -1.00)", held[0].name));
    const auto info = rig.input.gamepads().describe(SDL_JoystickInstanceID(pad));
    ASSERT_TRUE(info);
    ASSERT_EQ(info->controls.size(), 20u);
    // The number in these ids is the control's place in the list, and axes and buttons share one
    // count: place 1 is AXIS_1, place 19 is BUTTON_19. AXIS_1 reads -1.0 from the stick still
    // pushed up.
    EXPECT_EQ(info->controls[1].id, "AXIS_1");
    EXPECT_EQ(info->controls[1].value, -1.0);
    EXPECT_EQ(info->controls[19].id, "BUTTON_19");

    detach(pad);
    tick(rig, 2100ms);
    EXPECT_TRUE(rig.input.gamepads().announced().empty());
    EXPECT_EQ(log.starting("Gamepad disconnected (id ").size(), 1u);
}

TEST_F(Pads, NothingIsAnnouncedBeforeAPlayerAndStrangersAreNotedOnce) {
    pennon::testing::LogLines log("pennon_desktop::app");
    Rig rig;
    attach();
    SDL_Event e;
    while (SDL_PollEvent(&e)) rig.send(e);
    // Without a player the pad is not announced, but it is not forgotten either: the next tick
    // that has a player announces it.
    rig.input.at_tick(nullptr, start_);
    EXPECT_TRUE(rig.input.gamepads().announced().empty());
    rig.input.at_tick(&rig.p, start_ + 10ms);
    EXPECT_EQ(rig.input.gamepads().announced().size(), 1u);

    SDL_Event stranger{};
    stranger.type = SDL_CONTROLLERBUTTONDOWN;
    // No attached pad has this instance id. Such events still count as taken, so send returns
    // true, but they are tallied as dropped and give the movie no key.
    stranger.cbutton.which = 4242;
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(rig.send(stranger));
    EXPECT_EQ(rig.input.gamepads().dropped(), 3u);
    rig.input.at_tick(&rig.p, start_ + 20ms);
    // The second tick shows that the note is not written again.
    rig.input.at_tick(&rig.p, start_ + 30ms);
    EXPECT_TRUE(rig.take().empty());
    EXPECT_EQ(log.starting("Blind fix KX-216: ").size(), 1u);
}

TEST_F(Pads, ConnectLinesAreBudgeted) {
    pennon::testing::LogLines log("pennon_desktop::app");
    Rig rig;
    int t = 0;
    for (int i = 0; i < 15; ++i) {  // 30 connects and disconnects within the minute
        SDL_Joystick* pad = attach();
        tick(rig, std::chrono::milliseconds(t += 10));
        detach(pad);
        tick(rig, std::chrono::milliseconds(t += 10));
    }
    // The loop makes 30 lines' worth of events; 20 are logged, and a single note stands for the
    // other ten.
    EXPECT_EQ(log.starting("Gamepad connected: ").size() + log.starting("Gamepad disconnected").size(), 20u);
    EXPECT_EQ(log.starting("Gamepad connects and disconnects: "),
              Lines{"Gamepad connects and disconnects: 20 logged, the rest are counted (one line a minute)"});
    // The 11 reported below are the ten left over from the loop and this connect, which is counted
    // too.
    SDL_Joystick* late = attach();
    tick(rig, 61s);
    EXPECT_EQ(log.starting("Gamepad connects and disconnects not logged"),
              Lines{"Gamepad connects and disconnects not logged in the last minute or more: 11"});
    detach(late);
}

TEST_F(Pads, AStickRestingOffCentreIsLoggedOnce) {
    pennon::testing::LogLines log("pennon_desktop::app");
    Rig rig;
    SDL_Joystick* pad = attach();
    // 0.6 * 32767 is cut to 19660, which reads back just under 0.6, hence the 0.5999 in the
    // expected line.
    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_RIGHTX, static_cast<Sint16>(0.6 * 32767));
    // The line is due at 10 s; the ticks at 11 and 12 s show that it is not repeated while the
    // stick stays put.
    for (int s = 0; s <= 12; ++s) tick(rig, std::chrono::seconds(s));
    // Pushed the other way it starts again.
    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_RIGHTX, static_cast<Sint16>(-0.6 * 32767));
    // From 13 to 20 s is only seven seconds on the new side, short of the ten needed, so no second
    // line may appear.
    for (int s = 13; s <= 20; ++s) tick(rig, std::chrono::seconds(s));
    const Lines rested = log.starting("Controller ");
    ASSERT_EQ(rested.size(), 1u);
    EXPECT_TRUE(rested[0].starts_with("Controller \"Test Pad\": RightStickX has rested at 0.5999")) << rested[0];
    EXPECT_NE(rested[0].find(" for 10.0 s "), std::string::npos) << rested[0];
    EXPECT_TRUE(
        rested[0].ends_with("(the game's dead zone is 0.22; a stick like that walks a character on its own, "
                            "hw472; log only)"))
        << rested[0];
}

}  // namespace
}  // namespace pennon_desktop::input::gamepads_test
