#pragma once
// What the host tells the player about input.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "core/input/key_codes.hpp"

namespace pennon_core {

enum class MouseButton : std::uint8_t { Other = 0, Left = 1, Right = 2, Middle = 3 };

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
    bool operator==(const MouseWheelDelta& other) const noexcept { return pixels() == other.pixels(); }
};

// A game controller's description as the host gives it; later events name the
// device by its number.
struct GameInputDeviceInfo {
    struct Control {
        std::string id;
        double min_value = 0, max_value = 0, value = 0;
        bool operator==(const Control&) const = default;
    };
    std::string id;
    std::string name;
    std::vector<Control> controls;
    std::uint32_t number = 0;
    bool operator==(const GameInputDeviceInfo&) const = default;
};

// Input-method composition: the text being composed with its cursor range, or
// the text to insert.
namespace ime_event {
struct Preedit {
    std::string text;
    std::optional<std::pair<std::size_t, std::size_t>> cursor;
    bool operator==(const Preedit&) const = default;
};
struct Commit {
    std::string text;
    bool operator==(const Commit&) const = default;
};
}  // namespace ime_event
using ImeEvent = std::variant<ime_event::Preedit, ime_event::Commit>;

// An editing command; the text field names the codes.
using TextControlCode = std::uint8_t;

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
// What a touch screen tells of a finger's contact: its size in pixels and
// its pressure (0 .. 1); a screen that measures neither gives 0, 0 and 1.
struct TouchContact {
    double size_x = 0, size_y = 0, pressure = 1;
    bool operator==(const TouchContact&) const = default;
};
// One finger's touch phase.
struct Touch {
    double x, y;
    std::uint32_t id;
    std::uint8_t phase;
    TouchContact contact{};
};
struct GameInputDeviceAdded {
    GameInputDeviceInfo device;
};
struct GameInputDeviceRemoved {
    std::uint32_t number;
};
struct GameInputControl {
    std::uint32_t device;
    std::size_t control;
    double value;
};
struct TextControl {
    TextControlCode code;
};
struct Ime {
    ImeEvent event;
};
}  // namespace player_event

// One host input; an event is owned by its receiver and copies with its
// strings (the desktop copies one for every player of a window).
using PlayerEvent =
    std::variant<player_event::KeyDown, player_event::KeyUp, player_event::MouseMove, player_event::MouseUp,
                 player_event::MouseDown, player_event::MouseLeave, player_event::MouseWheel, player_event::Touch,
                 player_event::GamepadButtonDown, player_event::GamepadButtonUp, player_event::GameInputDeviceAdded,
                 player_event::GameInputDeviceRemoved, player_event::GameInputControl, player_event::TextInput,
                 player_event::TextControl, player_event::Ime, player_event::FocusGained, player_event::FocusLost>;

// What the player tells the host about the focused text field's input method.
namespace player_notification {
enum class ImePurpose : std::uint8_t { Standard, Password };
// The caret area as the text field computes it: x, y, width, height.
struct CursorArea {
    double x = 0, y = 0, width = 0, height = 0;
    bool operator==(const CursorArea&) const = default;
};
struct ImeReady {
    ImePurpose purpose;
    CursorArea cursor_area;
    bool operator==(const ImeReady&) const = default;
};
struct ImeCursorAreaChanged {
    CursorArea cursor_area;
    bool operator==(const ImeCursorAreaChanged&) const = default;
};
struct ImeNotReady {
    bool operator==(const ImeNotReady&) const = default;
};
}  // namespace player_notification
using PlayerNotification = std::variant<player_notification::ImeReady, player_notification::ImeCursorAreaChanged,
                                        player_notification::ImeNotReady>;

}  // namespace pennon_core
