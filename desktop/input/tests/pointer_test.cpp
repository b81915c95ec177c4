// Mouse buttons, the wheel, touches and the context menu of a right press.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <tuple>

#include "core/input/context_menu.hpp"
#include "core/input/input_intake.hpp"
#include "desktop/input/tests/rig.hpp"
#include "testlib/logs/log_lines.hpp"

namespace pennon_desktop::input::pointer_test {
namespace {

using namespace testing;
using Lines = std::vector<std::string>;

TEST(Pointer, WindowPositionsToMoviePositions) {
    struct Case {
        const char* what;
        InputLayout layout;
        double x, y;
        std::pair<double, double> movie;
    };
    // Without a pane only the 24 pixels above the movie come off: 130 - 24 = 106. A stale pane
    // scales by viewport over pane width, 800 / 1000, so 500 becomes 400; a zero viewport leaves
    // the scale at 1. A pane starting at 0.5 of 2000 takes off 1000 first, then halves: (1500 -
    // 1000) * 500 / 1000 = 250.
    const Case cases[] = {
        {"no pane entry, menu bar above", {1000, 800, 1, 24, std::nullopt}, 100, 130, {100, 106}},
        {"stale layout: 800 wide in 1000", {1000, 800, 1, 0, PaneLayout{0, 1, 800, 800}}, 500, 10, {400, 10}},
        {"viewport width 0", {1000, 800, 1, 0, PaneLayout{0, 1, 0, 800}}, 500, 10, {500, 10}},
        {"second half of the surface", {2000, 400, 1, 0, PaneLayout{0.5, 1, 500, 400}}, 1500, 0, {250, 0}},
    };
    for (const Case& c : cases) EXPECT_EQ(movie_position(c.layout, c.x, c.y), c.movie) << c.what;
}

TEST(Pointer, WheelSendsWholeLines) {
    WheelRemainder w;
    // Ten pixels are 10/22 of a line. Two such deltas stay short of a whole line; the third makes
    // 30/22, which sends 1 and keeps 8/22.
    const double px10 = wheel_lines_of_pixels(10, 1);
    EXPECT_FALSE(w.add(px10, false));
    EXPECT_FALSE(w.add(px10, false));
    EXPECT_EQ(w.add(px10, false), 1.0);
    EXPECT_DOUBLE_EQ(w.remainder(), 8.0 / 22);

    WheelRemainder back;
    // Added to the -0.5 left here, 30/22 would be about 0.86 and send nothing. Dropping the old
    // direction's rest lets the turn answer at once.
    back.add(-0.5, false);
    EXPECT_EQ(back.add(wheel_lines_of_pixels(30, 1), false), 1.0);  // direction change drops -0.5
    EXPECT_DOUBLE_EQ(back.remainder(), 8.0 / 22);

    WheelRemainder lines;
    EXPECT_EQ(lines.add(2.7, false), 2.0);
    // 0.7 is what binary subtraction leaves of 2.7 - 2, so it is compared with a tolerance.
    EXPECT_NEAR(lines.remainder(), 0.7, 1e-12);
    // Carried over, the 0.7 would make 1.2 and send a line the new gesture did not ask for.
    EXPECT_FALSE(lines.add(0.5, true));  // a new gesture starts from nothing
    EXPECT_EQ(lines.remainder(), 0.5);
    EXPECT_FALSE(lines.add(0, false));
    // A NaN must not reach the sum: every later delta added to it would be NaN too, and the wheel
    // would stop working.
    EXPECT_FALSE(lines.add(std::numeric_limits<double>::quiet_NaN(), false));
    EXPECT_EQ(lines.remainder(), 0.5);
}

SDL_Event wheel_event(float lines) {
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.preciseY = lines;
    // The whole-number field loses the fraction: half a line is 0 here and shows only in preciseY.
    e.wheel.y = static_cast<int>(lines);
    return e;
}

TEST(Pointer, ButtonsAndWheelReachThePlayerInMovieCoordinates) {
    Rig rig;
    // With two pixels per window coordinate and a viewport half the surface, the two factors
    // cancel: 100 becomes 200 physical pixels and then 100 in the movie.
    rig.input.set_layout({1100, 800, 2, 0, PaneLayout{0, 1, 550, 400}});
    EXPECT_TRUE(rig.send(mouse_button(true, SDL_BUTTON_LEFT, 100, 50)));
    EXPECT_TRUE(rig.send(mouse_button(false, SDL_BUTTON_LEFT, 100, 50)));
    EXPECT_TRUE(rig.send(mouse_button(true, SDL_BUTTON_X1, 10, 10)));
    // Half a line is kept but nothing is sent, so the event counts as not taken; the next half
    // completes the line.
    EXPECT_FALSE(rig.send(wheel_event(0.5f)));
    EXPECT_TRUE(rig.send(wheel_event(0.5f)));
    // SDL's copies of touches are left to the touch path.
    SDL_Event copy = mouse_button(true, SDL_BUTTON_LEFT, 1, 1);
    copy.button.which = SDL_TOUCH_MOUSEID;
    EXPECT_FALSE(rig.send(copy));
    EXPECT_EQ(rig.take(), (Lines{"down 100 50 b1", "up 100 50 b1", "down 10 10 b0", "wheel 1"}));

    SDL_Event move{};
    move.type = SDL_MOUSEMOTION;
    move.motion.x = 30;
    move.motion.y = 40;
    // A move is handed back as a pending position and not sent at once.
    auto pending = rig.input.pointer_moved(move);
    ASSERT_TRUE(pending);
    EXPECT_EQ(std::pair(pending->x, pending->y), std::pair(30.0, 40.0));
    EXPECT_FALSE(rig.input.pointer_moved(move));  // the same place again
}

TEST(Pointer, UnhandledRightPressHandsTheMenuToTheGuiWhichHoldsTheButtonsWhileOpen) {
    Rig rig;
    // The movie's answer to the press: not handled, which is what lets a right press open the
    // menu.
    rig.recorder->handled = false;
    bool open = false;
    std::vector<pennon_core::PlayerEvent> closes;
    auto& menus = rig.input.context_menus();
    // These two callbacks play the GUI: show opens the menu and keeps its close event, and is_open
    // is asked while later events come in.
    menus.is_open = [&] { return open; };
    menus.show = [&](pennon_core::Player&, std::vector<pennon_core::ContextMenuItem>, pennon_core::PlayerEvent close) {
        open = true;
        closes.push_back(close);
    };
    EXPECT_TRUE(rig.send(mouse_button(true, SDL_BUTTON_RIGHT, 20, 30)));
    ASSERT_EQ(closes.size(), 1u);
    // The close event is the release the movie is still owed, at the place of the press and not
    // where the pointer is later.
    const auto* up = std::get_if<pennon_core::player_event::MouseUp>(&closes[0]);
    ASSERT_TRUE(up);
    EXPECT_EQ(std::tuple(up->x, up->y, up->button), std::tuple(20.0, 30.0, pennon_core::MouseButton::Right));
    // The player keeps its menu for as long as the GUI shows it.
    EXPECT_TRUE(rig.p.input_intake().menu.has_value());
    // While it is open the buttons, the wheel and key presses are the GUI's
    // (a press of Escape closes the menu); a release still reaches the movie.
    EXPECT_FALSE(rig.send(mouse_button(false, SDL_BUTTON_RIGHT, 22, 30)));
    EXPECT_FALSE(rig.send(mouse_button(true, SDL_BUTTON_LEFT, 5, 5)));
    EXPECT_FALSE(rig.send(mouse_button(false, SDL_BUTTON_LEFT, 5, 5)));
    EXPECT_FALSE(rig.send(key_event(true, SDL_SCANCODE_Z, SDLK_z, 0)));
    EXPECT_FALSE(rig.send(key_event(true, SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, 0)));
    // Closed (the GUI gives the close event): input goes on; the release of
    // the key pressed while it was open goes to the player, no key-down did.
    open = false;
    EXPECT_TRUE(rig.send(key_event(false, SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, 0)));
    EXPECT_TRUE(rig.send(mouse_button(true, SDL_BUTTON_LEFT, 5, 5)));
    // No "up 20 30" appears because this test keeps the close event and never hands it to the
    // player. The Escape release was passed on but leaves no line, since the player never saw that
    // key go down.
    EXPECT_EQ(rig.take(), (Lines{"down 20 30 b2", "down 5 5 b1"}));

    // A right press the movie takes opens nothing; its release goes through.
    rig.recorder->handled = true;
    rig.send(mouse_button(true, SDL_BUTTON_RIGHT, 1, 1));
    rig.send(mouse_button(false, SDL_BUTTON_RIGHT, 1, 1));
    EXPECT_EQ(rig.take(), (Lines{"down 1 1 b2", "up 1 1 b2"}));
    EXPECT_EQ(closes.size(), 1u);
}

TEST(Pointer, AMenuClosedBeforeTheReleaseKeepsTheReleaseFromTheMovie) {
    Rig rig;
    // No menu callbacks are set in this test.
    rig.recorder->handled = false;
    // No GUI: the menu closes at once and its close event is the release.
    EXPECT_TRUE(rig.send(mouse_button(true, SDL_BUTTON_RIGHT, 20, 30)));
    EXPECT_FALSE(rig.p.input_intake().menu.has_value());
    // The movie already had its release from the close event, at 20 30. Passing on the real one
    // would give it two for one press.
    EXPECT_FALSE(rig.send(mouse_button(false, SDL_BUTTON_RIGHT, 22, 30)));
    EXPECT_TRUE(rig.send(mouse_button(true, SDL_BUTTON_LEFT, 5, 5)));
    EXPECT_EQ(rig.take(), (Lines{"down 20 30 b2", "up 20 30 b2", "down 5 5 b1"}));
}

TEST(Pointer, TheReleaseOfWhatTheMovieHoldsIsOwedToIt) {
    Rig rig;
    // Builds the release only; owes_release is asked about it without its being sent.
    auto up = [](std::uint8_t b) { return mouse_button(false, b, 5, 5); };
    // Nothing pressed: no release is owed, a key's neither.
    EXPECT_FALSE(rig.input.owes_release(up(SDL_BUTTON_LEFT)));
    EXPECT_FALSE(rig.input.owes_release(key_event(false, SDL_SCANCODE_A, SDLK_a)));
    rig.send(mouse_button(true, SDL_BUTTON_LEFT, 5, 5));
    rig.send(mouse_button(true, SDL_BUTTON_X2, 5, 5));
    rig.send(key_event(true, SDL_SCANCODE_A, SDLK_a));
    struct Case {
        SDL_Event e;
        bool owed;
    };
    // The same left button, but marked as SDL's copy of a touch, which must not count as the
    // mouse's release.
    SDL_Event touch = up(SDL_BUTTON_LEFT);
    touch.button.which = SDL_TOUCH_MOUSEID;
    const Case cases[] = {
        {up(SDL_BUTTON_LEFT), true},
        {up(SDL_BUTTON_X2), true},
        {up(SDL_BUTTON_MIDDLE), false},
        {up(SDL_BUTTON_RIGHT), false},
        {touch, false},
        {mouse_button(true, SDL_BUTTON_LEFT, 5, 5), false},
        {key_event(false, SDL_SCANCODE_A, SDLK_a), true},
        {key_event(false, SDL_SCANCODE_B, SDLK_b), false},
        {key_event(true, SDL_SCANCODE_A, SDLK_a, 0, true), false},
    };
    // Asking changes nothing: the X2 release is still owed at the end of the test, after this loop
    // has asked about it.
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(rig.input.owes_release(cases[i].e), cases[i].owed) << "case " << i;
    // Once released, nothing is owed any more.
    rig.send(up(SDL_BUTTON_LEFT));
    rig.send(key_event(false, SDL_SCANCODE_A, SDLK_a));
    EXPECT_FALSE(rig.input.owes_release(up(SDL_BUTTON_LEFT)));
    EXPECT_FALSE(rig.input.owes_release(key_event(false, SDL_SCANCODE_A, SDLK_a)));
    EXPECT_TRUE(rig.input.owes_release(up(SDL_BUTTON_X2)));
}

TEST(Pointer, AButtonHeldAcrossTheMenuComesUpInTheMovie) {
    Rig rig;
    bool open = false;
    auto& menus = rig.input.context_menus();
    menus.is_open = [&] { return open; };
    menus.show = [&](pennon_core::Player&, std::vector<pennon_core::ContextMenuItem>, pennon_core::PlayerEvent) {
        open = true;
    };
    rig.send(mouse_button(true, SDL_BUTTON_LEFT, 5, 5));
    // Changed only after the left press, so that the right press alone goes unhandled and opens
    // the menu.
    rig.recorder->handled = false;
    rig.send(mouse_button(true, SDL_BUTTON_RIGHT, 20, 30));
    ASSERT_TRUE(open);
    // The left button, held since before the menu, comes up in the movie.
    EXPECT_TRUE(rig.send(mouse_button(false, SDL_BUTTON_LEFT, 6, 6)));
    // The left release carries its own position, 6 6. Held back, it would leave the movie with a
    // button down after the menu closes.
    EXPECT_EQ(rig.take(), (Lines{"down 5 5 b1", "down 20 30 b2", "up 6 6 b1"}));
}

TEST(Pointer, SavedSmoothMotionIsAppliedOnChangeOnly) {
    pennon::testing::LogLines log("pennon_desktop::app");
    Rig rig;
    rig.recorder->handled = false;
    std::optional<bool> saved = false;
    rig.input.context_menus().saved_frame_interpolation = [&] { return saved; };
    // The second right press finds the same saved value, so it neither applies nor logs it again.
    for (int i = 0; i < 2; ++i) {
        rig.send(mouse_button(true, SDL_BUTTON_RIGHT, 1, 1));
        rig.send(mouse_button(false, SDL_BUTTON_RIGHT, 1, 1));
    }
    // With nothing saved, the setting is left as it is and no line is added.
    saved.reset();
    rig.send(mouse_button(true, SDL_BUTTON_RIGHT, 1, 1));
    EXPECT_EQ(log.starting("Smooth Motion"), Lines{"Smooth Motion: false as saved"});
}

SDL_Event finger_event(std::uint32_t type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    // SDL gives touch positions as fractions of the window from 0 to 1, not in pixels as for the
    // mouse.
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

TEST(Pointer, FingersAreFollowedFromDownToUp) {
    pennon::testing::LogLines log("pennon_desktop::app");
    Rig rig;
    rig.input.set_layout({1000, 800, 1, 0, PaneLayout{0, 1, 500, 400}});
    // A release from a finger that never went down is not taken.
    EXPECT_FALSE(rig.send(finger_event(SDL_FINGERUP, 9, 0.5f, 0.5f)));  // never went down
    EXPECT_TRUE(rig.send(finger_event(SDL_FINGERDOWN, 1, 0.5f, 0.25f)));
    EXPECT_TRUE(rig.send(finger_event(SDL_FINGERDOWN, 2, 0.1f, 0.1f)));
    EXPECT_EQ(rig.input.fingers(), (std::vector<std::int64_t>{1, 2}));
    EXPECT_TRUE(rig.send(finger_event(SDL_FINGERMOTION, 1, 0.6f, 0.25f)));
    // The release takes the finger off the list, so its later motion is refused like that of an
    // unknown finger.
    EXPECT_TRUE(rig.send(finger_event(SDL_FINGERUP, 1, 0.6f, 0.25f)));
    EXPECT_EQ(rig.input.fingers(), (std::vector<std::int64_t>{2}));
    EXPECT_FALSE(rig.send(finger_event(SDL_FINGERMOTION, 1, 0.6f, 0.25f)));
    // The first finger acts as the mouse, at the movie's position.
    const Lines sent = rig.take();
    ASSERT_FALSE(sent.empty());
    // 0.5 of 1000 pixels is 500, halved by the 500-wide viewport to 250; 0.25 of 800 is 200,
    // halved to 100. Only the first line is checked, which must be the move to where the finger
    // landed.
    EXPECT_EQ(sent.front(), "move 250 100");
    EXPECT_EQ(log.starting("Touch: ").size(), 1u);
}

}  // namespace
}  // namespace pennon_desktop::input::pointer_test
