/*
 * Feeds synthetic player events to an input manager and checks the events it hands back, next to
 * table checks of the key code conversions it relies on. A key, mouse or gamepad event goes
 * through process(), which updates the held keys, toggles and last key, and returns an event or
 * nothing. State carries over from call to call, so the order of the calls within a test is part
 * of what it checks. Click counting also depends on a manual clock, which the test moves between
 * presses.
 */
#include <gtest/gtest.h>

#include "core/input/input_manager.hpp"
#include "core/input/key_codes.hpp"
#include "testlib/logs/log_lines.hpp"

namespace pennon_core {
namespace {

namespace pe = player_event;
using P = PhysicalKey;

// A shifted character reports the code of the key it sits on: '*' gives 56, the same as '8', and
// '@' gives 50, the same as '2'. On the numpad the location decides instead, so '7' is 103 (96 +
// 7) there but 55 on the main block. Characters beyond ASCII give their own code point, while a
// control character gives 0, which is a code and not the same as no code.
TEST(KeyCodes, LogicalKeys) {
    struct Case {
        LogicalKey key;
        KeyLocation where;
        std::optional<KeyCode> code;
    };
    const Case cases[] = {
        {CharacterKey{U'*'}, KeyLocation::Standard, 56},
        {CharacterKey{U'*'}, KeyLocation::Numpad, 106},
        {CharacterKey{U','}, KeyLocation::Numpad, 110},
        {CharacterKey{U'.'}, KeyLocation::Numpad, 110},
        {CharacterKey{U','}, KeyLocation::Standard, 188},
        {CharacterKey{U'7'}, KeyLocation::Numpad, 103},
        {CharacterKey{U'7'}, KeyLocation::Standard, 55},
        {CharacterKey{U'+'}, KeyLocation::Numpad, 107},
        {CharacterKey{U'+'}, KeyLocation::Standard, 187},
        {CharacterKey{U'/'}, KeyLocation::Numpad, 111},
        {CharacterKey{U'@'}, KeyLocation::Standard, 50},
        {CharacterKey{U'('}, KeyLocation::Standard, 57},
        {CharacterKey{U'"'}, KeyLocation::Standard, 222},
        {CharacterKey{U'~'}, KeyLocation::Standard, 192},
        {CharacterKey{U'q'}, KeyLocation::Standard, 81},
        {CharacterKey{U' '}, KeyLocation::Standard, 32},
        {CharacterKey{char32_t{233}}, KeyLocation::Standard, 233},      // é
        {CharacterKey{char32_t{0x20AC}}, KeyLocation::Standard, 8364},  // €
        {CharacterKey{char32_t{3}}, KeyLocation::Standard, 0},          // a control character
        {NamedKey::F24, KeyLocation::Standard, 135},
        {NamedKey::Pause, KeyLocation::Standard, 19},
        {NamedKey::AltGraph, KeyLocation::Standard, std::nullopt},
        {UnidentifiedKey{}, KeyLocation::Standard, std::nullopt},
    };
    // The loop binds by reference so that &c - cases yields the row's index for the failure
    // message; a copy would not point into the array.
    for (const Case& c : cases) EXPECT_EQ(key_code_from_logical(c.key, c.where), c.code) << &c - cases;
}

// Physical keys convert without a character or a location. The right Shift reports 16, the same
// code the focus test expects for the left one, and keys without a code give nullopt rather than
// 0.
TEST(KeyCodes, PhysicalKeys) {
    struct Case {
        PhysicalKey key;
        std::optional<KeyCode> code;
    };
    const Case cases[] = {
        {P::Numpad0, 96},
        {P::Numpad9, 105},
        {P::NumpadEnter, 108},
        {P::NumpadDecimal, 110},
        {P::KeyZ, 90},
        {P::Digit0, 48},
        {P::F1, 112},
        {P::F24, 135},
        {P::ShiftRight, 16},
        {P::Quote, 222},
        {P::F25, std::nullopt},
        {P::AltRight, std::nullopt},
        {P::NumpadComma, std::nullopt},
        {P::PrintScreen, std::nullopt},
        {P::Fn, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(key_code_from_physical(c.key), c.code) << &c - cases;
}

// Button key codes have gaps: 7, 9, 12, 20 and 31 are refused although codes on both sides of them
// are valid, so a plain range check would not do.
TEST(KeyCodes, ButtonKeyCodes) {
    struct Case {
        std::uint8_t byte;
        bool valid;
    };
    for (Case c :
         {Case{0, true}, Case{6, true}, Case{7, false}, Case{8, true}, Case{9, false}, Case{12, false}, Case{19, true},
          Case{20, false}, Case{31, false}, Case{32, true}, Case{126, true}, Case{127, false}, Case{255, false}})
        EXPECT_EQ(ButtonKeyCode::from_u8(c.byte).has_value(), c.valid) << int(c.byte);
    // Button codes number the special keys differently from key codes: 9 becomes 18 and 27 becomes
    // 19. A letter's key code such as 65 has no counterpart by this route.
    EXPECT_EQ(ButtonKeyCode::from_key_code(9), ButtonKeyCode{18});
    EXPECT_EQ(ButtonKeyCode::from_key_code(27), ButtonKeyCode{19});
    EXPECT_EQ(ButtonKeyCode::from_key_code(65), std::nullopt);
    EXPECT_EQ(ButtonKeyCode::from_character(U'~'), ButtonKeyCode{126});
    // 126 is the last printable ASCII character and is accepted; 127, right after it, is not.
    EXPECT_EQ(ButtonKeyCode::from_character(char32_t{127}), std::nullopt);
}

KeyDescriptor key(char32_t c, PhysicalKey where) { return {CharacterKey{c}, KeyLocation::Standard, where}; }

TEST(InputManager, TogglesRepeatsAndUnmatchedKeyUps) {
    InputManager input;
    auto a = key(U'a', P::KeyA);
    // A release without a recorded press returns no event and must leave the toggle alone, or the
    // counts below would be off by one.
    EXPECT_FALSE(input.process(pe::KeyUp{a}));  // pressed before the window had focus
    input.process(pe::KeyDown{a});
    // The repeat arrives while the key is held, so it must not flip the toggle: two flips would
    // leave it off, and the next check expects it on.
    input.process(pe::KeyDown{a});  // auto-repeat
    EXPECT_TRUE(input.is_key_toggled(65));
    EXPECT_TRUE(input.is_key_down(65));
    EXPECT_EQ(input.last_char(), U'a');
    auto up = input.process(pe::KeyUp{a});
    ASSERT_TRUE(up);
    EXPECT_EQ(std::get<input_event::KeyUp>(*up).key_code, 65u);
    // A press after a real release flips the toggle a second time, back to off.
    input.process(pe::KeyDown{a});
    EXPECT_FALSE(input.is_key_toggled(65));
    // An unmapped gamepad button changes nothing.
    EXPECT_FALSE(input.process(pe::GamepadButtonDown{GamepadButton::South}));
    EXPECT_EQ(input.last_key(), 65u);

    // With a mapping, the same button acts as key 32 and shows up in the held keys like a keyboard
    // press.
    InputManager mapped({{GamepadButton::South, 32}});
    auto down = mapped.process(pe::GamepadButtonDown{GamepadButton::South});
    ASSERT_TRUE(down);
    EXPECT_TRUE(mapped.is_key_down(32));
    EXPECT_EQ(parse_gamepad_button("D-Pad-Left"), GamepadButton::DPadLeft);
    EXPECT_EQ(parse_gamepad_button("left-trigger3"), std::nullopt);
}

// The index counts from 0 and goes up while presses stay close in both time and place. Here it
// runs 0, 1, 2, drops to 0 on the jump from (11, 11) to (14, 11), climbs to 1 after 499 ms and
// drops again at exactly 500 ms.
TEST(InputManager, ClickCountingByTimeAndDistance) {
    pennon_platform::ManualClock clock;
    InputManager input;
    struct Click {
        double x, y;
        int after_ms;
        std::uint32_t index;
    };
    const Click clicks[] = {
        {10, 10, 0, 0},   {10, 10, 100, 1}, {11, 11, 100, 2},  // within 2 px (1.41)
        {14, 11, 100, 0},                                      // 3 px away: restarts
        {14, 11, 499, 1}, {14, 11, 500, 0},                    // 500 ms is too late
    };
    for (const Click& c : clicks) {
        // The clock moves before the press, so after_ms is the gap since the previous row's press.
        clock.advance(std::chrono::milliseconds(c.after_ms));
        auto e = input.process(pe::MouseDown{c.x, c.y, MouseButton::Left, std::nullopt});
        ASSERT_TRUE(e);
        EXPECT_EQ(std::get<input_event::MouseDown>(*e).index, c.index) << &c - clicks;
        input.process(pe::MouseUp{c.x, c.y, MouseButton::Left});
    }
    // An index supplied with the event is passed through as it is, in place of the manager's own
    // count.
    auto given = input.process(pe::MouseDown{0, 0, MouseButton::Right, 7u});
    EXPECT_EQ(std::get<input_event::MouseDown>(*given).index, 7u);
    // Mouse buttons share the held-key state with the keyboard; the right one is key 2.
    EXPECT_TRUE(input.is_key_down(2));
}

TEST(InputManager, FocusLossReleasesEveryHeldKey) {
    pennon::testing::LogLines log("pennon_core::input");
    InputManager input;
    input.process(pe::KeyDown{key(U'a', P::KeyA)});
    input.process(pe::KeyDown{key(U'b', P::KeyB)});
    input.process(pe::KeyDown{{NamedKey::Shift, KeyLocation::Left, P::ShiftLeft}});
    // One KeyUp comes back per held key, so that content which saw the presses also sees their
    // ends.
    auto ups = input.release_held_keys();
    EXPECT_EQ(ups.size(), 3u);
    EXPECT_EQ(input.held_keys(), 0u);
    for (KeyCode code : {65u, 66u, 16u}) EXPECT_FALSE(input.is_key_down(code));
    // Nothing is held any more, so the second call returns no events and adds no log line; the
    // single line expected below depends on that.
    EXPECT_TRUE(input.release_held_keys().empty());
    auto lines = log.lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "focus lost: releasing 3 held keys");
}

// One line counts as 100 pixels, so deltas in different units can be equal; 99 pixels shows that
// the match is exact.
TEST(InputManager, WheelDeltasCompareInPixels) {
    EXPECT_EQ((MouseWheelDelta{MouseWheelDelta::Unit::Lines, 1}),
              (MouseWheelDelta{MouseWheelDelta::Unit::Pixels, 100}));
    EXPECT_NE((MouseWheelDelta{MouseWheelDelta::Unit::Lines, 1}), (MouseWheelDelta{MouseWheelDelta::Unit::Pixels, 99}));
}

}  // namespace
}  // namespace pennon_core
