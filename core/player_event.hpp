/*
 * Defines the values in which input reaches the player. Each kind of input has its own small
 * struct and a PlayerEvent holds exactly one of them, so a handler can pick its path by type;
 * structs without fields say everything by their type alone.
 */
#pragma once
// What the host tells the player about input.
#include <cstdint>
#include <optional>
#include <string_view>
#include <variant>

#include "core/key_codes.hpp"

namespace pennon_core {

// Zero is Other, so a value-initialised button does not pass for a left click.
enum class MouseButton : std::uint8_t { Other = 0, Left = 1, Right = 2, Middle = 3 };

// Zero is North and there is no value for "none", so absence has to be carried outside the enum,
// as the optional of parse_gamepad_button does.
enum class GamepadButton : std::uint8_t {
    North,
    East,
    South,
    West,
    DPadUp,
    DPadDown,
    DPadLeft,
    DPadRight,
    LeftTrigger,
    LeftTrigger2,
    RightTrigger,
    RightTrigger2,
    Select,
    Start,
};
// The host's names ("d-pad-up", "left-trigger2"...), any case.
std::optional<GamepadButton> parse_gamepad_button(std::string_view name) noexcept;

// Lines or pixels; equal when equal at 100 pixels a line.
struct MouseWheelDelta {
    enum class Unit : std::uint8_t { Lines, Pixels } unit = Unit::Lines;
    double amount = 0;
    double pixels() const noexcept { return unit == Unit::Lines ? amount * 100.0 : amount; }
    // Compares after conversion: 3 lines equal 300 pixels, although unit and amount both differ.
    bool operator==(const MouseWheelDelta& other) const noexcept { return pixels() == other.pixels(); }
};

namespace player_event {
struct KeyDown {
    KeyDescriptor key;
};
struct KeyUp {
    KeyDescriptor key;
};
struct MouseMove {
    double x, y;
};
struct MouseUp {
    double x, y;
    MouseButton button;
};
struct MouseDown {
    double x, y;
    MouseButton button;
    std::optional<std::uint32_t> index;
};
struct MouseLeave {};
struct MouseWheel {
    MouseWheelDelta delta;
};
struct GamepadButtonDown {
    GamepadButton button;
};
struct GamepadButtonUp {
    GamepadButton button;
};
struct TextInput {
    char32_t codepoint;
};
struct FocusGained {};
struct FocusLost {};
}  // namespace player_event

using PlayerEvent =
    std::variant<player_event::KeyDown, player_event::KeyUp, player_event::MouseMove, player_event::MouseUp,
                 player_event::MouseDown, player_event::MouseLeave, player_event::MouseWheel,
                 player_event::GamepadButtonDown, player_event::GamepadButtonUp, player_event::TextInput,
                 player_event::FocusGained, player_event::FocusLost>;

}  // namespace pennon_core
