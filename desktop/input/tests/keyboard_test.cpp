// Keys, text, editing commands, held keys and composition, from SDL events as
// a loop polls them, to a real player.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>

#include "desktop/input/input_line.hpp"
#include "desktop/input/keys.hpp"
#include "desktop/input/tests/rig.hpp"
#include "platform/clock.hpp"
#include "testlib/logs/log_lines.hpp"

namespace pennon_desktop::input::keyboard_test {
namespace {

using namespace testing;
using Lines = std::vector<std::string>;

// Only SDL's event queue is needed, not a window. Quitting after each test keeps events left on
// the queue from reaching the next one.
class Keyboard : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS), 0) << SDL_GetError(); }
    void TearDown() override { SDL_Quit(); }
};

TEST_F(Keyboard, PressesGiveKeysTextAndEditingCommands) {
    struct Case {
        const char* what;
        SDL_Scancode code;
        SDL_Keycode sym;
        std::uint16_t mod;
        const char* text;  // what SDL queues behind the press
        // Written as the Recorder prints them: key code, then the character, with "-" for a key
        // that has none and U+hex for one outside printable ASCII.
        Lines sent;
    };
    // The key code follows the character typed where there is one: Alt+Ctrl+A typing U+00E6 gives
    // 230, and Q typing "ab" gives 66. Shortcuts go by Ctrl or the logo key and send a control
    // code after the key-down; with Alt held as well, the text is typed instead.
    const Case cases[] = {
        {"shift+a", SDL_SCANCODE_A, SDLK_a, KMOD_LSHIFT, "A", {"keydown 65 A", "text A"}},
        {"ctrl+c", SDL_SCANCODE_C, SDLK_c, KMOD_LCTRL, nullptr, {"keydown 67 c", "control 17"}},
        // A layout that types on a shortcut: the text is not typed.
        {"ctrl+v typing", SDL_SCANCODE_V, SDLK_v, KMOD_LCTRL, "v", {"keydown 86 v", "control 18"}},
        {"logo+x", SDL_SCANCODE_X, SDLK_x, KMOD_LGUI, nullptr, {"keydown 88 x", "control 19"}},
        {"ctrl+shift+left",
         SDL_SCANCODE_LEFT,
         SDLK_LEFT,
         KMOD_LCTRL | KMOD_LSHIFT,
         nullptr,
         {"keydown 37 -", "control 9"}},
        {"shift+end", SDL_SCANCODE_END, SDLK_END, KMOD_LSHIFT, nullptr, {"keydown 35 -", "control 14"}},
        {"shift+backspace",
         SDL_SCANCODE_BACKSPACE,
         SDLK_BACKSPACE,
         KMOD_LSHIFT,
         nullptr,
         {"keydown 8 U+0008", "control 20"}},
        {"ctrl+delete", SDL_SCANCODE_DELETE, SDLK_DELETE, KMOD_LCTRL, nullptr, {"keydown 46 U+007F", "control 24"}},
        {"enter", SDL_SCANCODE_RETURN, SDLK_RETURN, 0, nullptr, {"keydown 13 U+000D", "control 22"}},
        // Alt with the shortcut key: the letter gives no command.
        {"alt+ctrl+a",
         SDL_SCANCODE_A,
         SDLK_a,
         KMOD_LALT | KMOD_LCTRL,
         "\xC3\xA6",
         {"keydown 230 U+00E6", "text U+00E6"}},
        // Two characters typed by one key: the last is the logical key.
        {"ab key", SDL_SCANCODE_Q, SDLK_q, 0, "ab", {"keydown 66 b", "text a", "text b"}},
        {"digit 3", SDL_SCANCODE_3, SDLK_3, 0, "3", {"keydown 51 3", "text 3"}},
        {"space", SDL_SCANCODE_SPACE, SDLK_SPACE, 0, " ", {"keydown 32  ", "text  "}},
    };
    for (const Case& c : cases) {
        // No case releases its key, so each needs a new Rig or the key would still be held in the
        // next.
        Rig rig;
        // Press and text go onto the queue together, because the expected key-down already carries
        // the character that only the text event brings.
        if (c.text) rig.pump({key_event(true, c.code, c.sym, c.mod), text_event(c.text)});
        else rig.pump({key_event(true, c.code, c.sym, c.mod)});
        EXPECT_EQ(rig.take(), c.sent) << c.what;
    }
}

TEST_F(Keyboard, TextWithoutAKeyAfterACommandIsTyped) {
    Rig rig;
    // Ctrl+C holds back text that comes with the press. That must not last beyond this pump, or
    // the lone "x" of the next one would be lost.
    rig.pump({key_event(true, SDL_SCANCODE_C, SDLK_c, KMOD_LCTRL)});
    rig.pump({text_event("x")});  // from an input method, no key behind it
    EXPECT_EQ(rig.take(), (Lines{"keydown 67 c", "control 17", "text x"}));
}

TEST_F(Keyboard, DescriptorsByScancodeAndKeycode) {
    using pennon_core::KeyLocation;
    using pennon_core::PhysicalKey;
    EXPECT_EQ(physical_key(SDL_SCANCODE_3), PhysicalKey::Digit3);
    // A scancode without a counterpart gives Unidentified, which still has a printable name for
    // the log.
    EXPECT_EQ(physical_key(SDL_SCANCODE_KP_EQUALS), PhysicalKey::Unidentified);
    EXPECT_EQ(physical_key(SDL_SCANCODE_LGUI), PhysicalKey::SuperLeft);
    EXPECT_EQ(key_location(SDL_SCANCODE_RSHIFT), KeyLocation::Right);
    EXPECT_EQ(key_location(SDL_SCANCODE_KP_5), KeyLocation::Numpad);
    EXPECT_EQ(physical_key_name(PhysicalKey::ArrowLeft), "ArrowLeft");
    EXPECT_EQ(physical_key_name(PhysicalKey::Unidentified), "unidentified key");
    // The logo key alone: the key as typed without modifiers, on any layout.
    const SDL_Keysym c{SDL_SCANCODE_C, SDLK_c, KMOD_LGUI, 0};
    // The typed text is U+00E7 in both calls. With the logo key alone the keycode's plain c wins;
    // adding Alt makes the typed character win, as in the alt+ctrl+a case above.
    EXPECT_EQ(logical_key(c, "\xC3\xA7", modifier::kCommand), pennon_core::LogicalKey{pennon_core::CharacterKey{U'c'}});
    EXPECT_EQ(logical_key(c, "\xC3\xA7", modifier::kCommand | modifier::kAlt),
              pennon_core::LogicalKey{pennon_core::CharacterKey{U'\u00e7'}});
}

TEST_F(Keyboard, HeldKeyRepeatsAndReleasesWithItsFirstDescriptor) {
    Rig rig;
    rig.pump({key_event(true, SDL_SCANCODE_A, SDLK_a, KMOD_LSHIFT), text_event("A")});
    // Shift let go, the key repeats and is released: still the capital.
    rig.pump({key_event(true, SDL_SCANCODE_A, SDLK_a, 0, true), text_event("a")});
    rig.pump({key_event(false, SDL_SCANCODE_A, SDLK_a, 0)});
    // Only the text follows the new Shift state: the repeat types "a", while its key-down and the
    // key-up keep the "A" of the first press. A movie therefore sees the release of the same key
    // it saw go down.
    EXPECT_EQ(rig.take(), (Lines{"keydown 65 A", "text A", "keydown 65 A", "text a", "keyup 65 A"}));
    EXPECT_EQ(rig.input.held_keys().size(), 0u);
}

TEST_F(Keyboard, FocusLossReleasesHeldKeys) {
    Rig rig;
    rig.pump({key_event(true, SDL_SCANCODE_A, SDLK_a, 0), text_event("a"),
              key_event(true, SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, KMOD_LSHIFT)});
    EXPECT_EQ(rig.input.held_keys().size(), 2u);
    // Empties the log, so that what follows holds only the releases made by the focus loss.
    rig.take();
    EXPECT_TRUE(rig.send(window_event(SDL_WINDOWEVENT_FOCUS_LOST)));
    EXPECT_EQ(rig.input.held_keys().size(), 0u);
    auto sent = rig.take();
    // Sorted because the order in which held keys are released is not part of what is tested.
    std::sort(sent.begin(), sent.end());
    EXPECT_EQ(sent, (Lines{"keyup 16 -", "keyup 65 a"}));
    // The player's own key state must be cleared too, or a movie that polls for key 65 would see
    // it stuck down.
    EXPECT_FALSE(rig.p.input().is_key_down(65));
    // The key's own release afterwards is built fresh and changes nothing.
    rig.pump({key_event(false, SDL_SCANCODE_A, SDLK_a, 0)});
    EXPECT_TRUE(rig.take().empty());
    // A new press after the focus loss works as usual.
    rig.pump({key_event(true, SDL_SCANCODE_B, SDLK_b, 0), text_event("b")});
    EXPECT_EQ(rig.take(), (Lines{"keydown 66 b", "text b"}));
}

TEST_F(Keyboard, AKeyPressedAsTheFocusComesBackIsPressedOnce) {
    // At a focus-in SDL presses the modifiers it finds held down; the user's
    // own press of one, read with the focus-in, comes behind as a repeat.
    const SDL_Event focus = window_event(SDL_WINDOWEVENT_FOCUS_GAINED);
    const SDL_Event shift_made = key_event(true, SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, KMOD_LSHIFT);
    const SDL_Event shift_again = key_event(true, SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, KMOD_LSHIFT, true);
    const SDL_Event shift_up = key_event(false, SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, 0);
    const SDL_Event b_down = key_event(true, SDL_SCANCODE_B, SDLK_b, KMOD_LSHIFT);
    const SDL_Event b_up = key_event(false, SDL_SCANCODE_B, SDLK_b, KMOD_LSHIFT);
    struct Case {
        const char* what;
        // The grouping matters: a repeat in the same pump as the focus-in is treated differently
        // from one in a later pump.
        std::vector<std::vector<SDL_Event>> pumps;  // what each pump of SDL's queue holds
        Lines sent;
    };
    // When a repeat of the same key follows the focus-in's press in one pump, the made press is
    // dropped and the repeat stands in for it. That is why B goes down before Shift in the second
    // case. A release in between, a later pump or no focus-in leaves every press as it came.
    const Case cases[] = {
        {"the press read with the focus-in",
         {{focus, shift_made, shift_again, shift_up}},
         {"keydown 16 -", "keyup 16 -"}},
        {"the press read with the focus-in, another key between",
         {{focus, shift_made, b_down, shift_again, b_up, shift_up}},
         {"keydown 66 B", "keydown 16 -", "keyup 66 B", "keyup 16 -"}},
        {"held from before the focus-in, repeating later",
         {{focus, shift_made}, {shift_again}, {shift_up}},
         {"keydown 16 -", "keydown 16 -", "keyup 16 -"}},
        {"let go before the player read it",
         {{focus, shift_made, shift_up, shift_again, shift_up}},
         {"keydown 16 -", "keyup 16 -", "keydown 16 -", "keyup 16 -"}},
        {"a repeat with no focus-in before",
         {{shift_made, shift_again, shift_up}},
         {"keydown 16 -", "keydown 16 -", "keyup 16 -"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rig rig;
        for (const auto& pump : c.pumps) {
            // The whole pump is queued before the first event is read, so the input can find the
            // repeat behind the made press. The loop copies each event because SDL_PushEvent takes
            // a pointer to a non-const one.
            for (SDL_Event e : pump) SDL_PushEvent(&e);
            SDL_Event e;
            while (SDL_PollEvent(&e)) rig.send(e);
        }
        EXPECT_EQ(rig.take(), c.sent);
        // Dropping a press must not leave its key in the held set once the release has come.
        EXPECT_EQ(rig.input.held_keys().size(), 0u);
    }
}

TEST_F(Keyboard, HeldKeyAgesOldestFirst) {
    // Stands in for the real clock and moves only when advanced, which makes the ages exact. It
    // must exist before the first press, whose time is read from it.
    pennon_platform::ManualClock clock;
    Rig rig;
    rig.pump({key_event(true, SDL_SCANCODE_A, SDLK_a, 0)});
    clock.advance(std::chrono::seconds(2));
    // A key with no keycode, such as this F13, is tracked as held all the same.
    rig.pump({key_event(true, SDL_SCANCODE_SPACE, SDLK_SPACE, 0), key_event(true, SDL_SCANCODE_F13, SDLK_UNKNOWN, 0)});
    clock.advance(std::chrono::seconds(1));
    // A went down at 0 s and the other two at 2 s; asked at 3 s, their ages are 3, 1 and 1.
    const auto ages = rig.input.held_keys().ages(pennon_platform::now());
    ASSERT_EQ(ages.size(), 3u);
    EXPECT_EQ(ages[0].first, "KeyA");
    EXPECT_EQ(ages[0].second, std::chrono::seconds(3));
    EXPECT_EQ(ages[2].second, std::chrono::seconds(1));
    // The last two keys are equally old, so their order is left open and their names are taken
    // from the list itself.
    EXPECT_EQ(input_line(rig.input.held_keys(), nullptr, pennon_platform::now()),
              fmt::format("Input: keys held KeyA 3.0 s, {} 1.0 s, {} 1.0 s; controllers not read", ages[1].first,
                          ages[2].first));
}

TEST_F(Keyboard, CompositionKeepsPressesFromTheMovie) {
    pennon::testing::LogLines log("pennon_desktop::ime");
    // On X11 the input method is off unless turned on, so the options turn it on here.
    Rig rig({}, InputOptions{ImePlatform::LinuxX11, true, {}});
    // Composition needs the input method allowed first, and this notification from the player is
    // what decides it.
    rig.input.on_notification(
        pennon_core::player_notification::ImeReady{pennon_core::player_notification::ImePurpose::Standard, {}},
        nullptr);
    ASSERT_TRUE(rig.input.ime().allowed());
    // Pressed before composing, released during it: the release still goes.
    rig.pump({key_event(true, SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, KMOD_LSHIFT)});
    SDL_Event edit{};
    edit.type = SDL_TEXTEDITING;
    std::strcpy(edit.edit.text,
                "\xE3\x81\x8B"
                "a");  // "かa", caret after the first character
    // SDL counts the caret in characters, the preedit event in bytes: one character in, after a
    // kana of three UTF-8 bytes, gives the 3-3 expected below.
    edit.edit.start = 1;
    rig.pump({edit});
    // K and J belong to the composition and are dropped. Shift was pressed before it began, so its
    // release must pass or the movie would hold it for good. The text ends the composition and
    // arrives as a commit, not as typed text.
    rig.pump({key_event(true, SDL_SCANCODE_K, SDLK_k, 0), key_event(true, SDL_SCANCODE_J, SDLK_j, 0),
              key_event(false, SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, 0), text_event("\xE3\x81\x8B")});
    // With the composition over, keys and text reach the movie again.
    rig.pump({key_event(true, SDL_SCANCODE_Z, SDLK_z, 0), text_event("z")});
    EXPECT_EQ(rig.take(), (Lines{"keydown 16 -",
                                 "preedit '\xE3\x81\x8B"
                                 "a' 3-3",
                                 "keyup 16 -", "commit '\xE3\x81\x8B'", "keydown 90 z", "text z"}));
    EXPECT_EQ(rig.input.ime().dropped_keys(), 2u);
    // Two keys were dropped but the log says so once; the total comes at exit.
    EXPECT_EQ(log.starting("IME: dropping").size(), 1u);
    rig.input.at_exit();
    EXPECT_EQ(log.starting("IME: dropped "), Lines{"IME: dropped 2 key events during composition"});
}

TEST_F(Keyboard, InputMethodDecision) {
    pennon::testing::LogLines log("pennon_desktop::ime");
    const pennon_core::player_notification::CursorArea area{};
    DesktopIme x11(ImePlatform::LinuxX11);
    // Nothing is configured here, so the platform decides: off on X11, on for Wayland further
    // down.
    EXPECT_FALSE(x11.ready(std::nullopt, false, area));
    EXPECT_TRUE(x11.ready(true, false, area));  // the basis is said once
    // A password field wins even over an explicit setting that turns the input method on.
    EXPECT_FALSE(x11.ready(true, true, area));
    EXPECT_FALSE(x11.ready(true, true, area));
    DesktopIme wayland(ImePlatform::LinuxWayland);
    EXPECT_TRUE(wayland.ready(std::nullopt, false, area));
    // Five calls leave three lines: the explicit setting and the repeated password field add none.
    EXPECT_EQ(log.starting("IME: "),
              (Lines{"IME: off by default on Linux X11 (the window library's X11 input-method path drops composed "
                     "text), [ime] enabled = true turns it on",
                     "IME: off in password fields", "IME: allowed by default on Linux Wayland"}));
}

}  // namespace
}  // namespace pennon_desktop::input::keyboard_test
