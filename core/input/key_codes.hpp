#pragma once
// The vocabulary of keys: what the host says about a key, and the Flash key
// codes scripts see.
#include <cstdint>
#include <optional>
#include <variant>

namespace pennon_core {

using KeyCode = std::uint32_t;

enum class KeyLocation : std::uint8_t { Standard = 0, Left = 1, Right = 2, Numpad = 3 };

// Key positions, by their UI Events `code` names; the ones not listed here
// arrive as Unidentified.
enum class PhysicalKey : std::uint8_t {
    Unidentified,
    Backquote,
    Digit0,
    Digit1,
    Digit2,
    Digit3,
    Digit4,
    Digit5,
    Digit6,
    Digit7,
    Digit8,
    Digit9,
    Minus,
    Equal,
    KeyA,
    KeyB,
    KeyC,
    KeyD,
    KeyE,
    KeyF,
    KeyG,
    KeyH,
    KeyI,
    KeyJ,
    KeyK,
    KeyL,
    KeyM,
    KeyN,
    KeyO,
    KeyP,
    KeyQ,
    KeyR,
    KeyS,
    KeyT,
    KeyU,
    KeyV,
    KeyW,
    KeyX,
    KeyY,
    KeyZ,
    BracketLeft,
    BracketRight,
    Backslash,
    Semicolon,
    Quote,
    Comma,
    Period,
    Slash,
    Backspace,
    Tab,
    CapsLock,
    Enter,
    ShiftLeft,
    ShiftRight,
    ControlLeft,
    ControlRight,
    AltLeft,
    AltRight,
    SuperLeft,
    SuperRight,
    ContextMenu,
    Space,
    Insert,
    Delete,
    Home,
    End,
    PageUp,
    PageDown,
    ArrowUp,
    ArrowLeft,
    ArrowDown,
    ArrowRight,
    NumLock,
    NumpadDivide,
    NumpadMultiply,
    NumpadSubtract,
    Numpad0,
    Numpad1,
    Numpad2,
    Numpad3,
    Numpad4,
    Numpad5,
    Numpad6,
    Numpad7,
    Numpad8,
    Numpad9,
    NumpadAdd,
    NumpadEnter,
    NumpadDecimal,
    NumpadComma,
    NumpadEqual,
    IntlBackslash,
    IntlRo,
    IntlYen,
    Escape,
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
    F13,
    F14,
    F15,
    F16,
    F17,
    F18,
    F19,
    F20,
    F21,
    F22,
    F23,
    F24,
    F25,
    F26,
    F27,
    F28,
    F29,
    F30,
    F31,
    F32,
    F33,
    F34,
    F35,
    ScrollLock,
    Pause,
    PrintScreen,
    Fn,
    FnLock,
};

// Keys that produce no character, by their UI Events key names.
enum class NamedKey : std::uint8_t {
    Alt,
    AltGraph,
    CapsLock,
    Control,
    Fn,
    FnLock,
    Meta,
    NumLock,
    ScrollLock,
    Shift,
    Symbol,
    SymbolLock,
    Hyper,
    Super,
    Enter,
    Tab,
    ArrowDown,
    ArrowLeft,
    ArrowRight,
    ArrowUp,
    End,
    Home,
    PageDown,
    PageUp,
    Backspace,
    Clear,
    Copy,
    CrSel,
    Cut,
    Delete,
    EraseEof,
    ExSel,
    Insert,
    Paste,
    Redo,
    Undo,
    Accept,
    Again,
    Attn,
    Cancel,
    ContextMenu,
    Escape,
    Execute,
    Find,
    Help,
    Pause,
    Play,
    Props,
    Select,
    ZoomIn,
    ZoomOut,
    PrintScreen,
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
    F13,
    F14,
    F15,
    F16,
    F17,
    F18,
    F19,
    F20,
    F21,
    F22,
    F23,
    F24,
};

struct UnidentifiedKey {
    bool operator==(const UnidentifiedKey&) const = default;
};
// The character the layout produces, as a code point.
struct CharacterKey {
    char32_t character;
    bool operator==(const CharacterKey&) const = default;
};
using LogicalKey = std::variant<UnidentifiedKey, CharacterKey, NamedKey>;

struct KeyDescriptor {
    LogicalKey logical_key;
    KeyLocation key_location = KeyLocation::Standard;
    PhysicalKey physical_key = PhysicalKey::Unidentified;
    bool operator==(const KeyDescriptor&) const = default;
};

// Key codes of the logical key (the character the layout gives) or of the
// key's position on a US layout.
std::optional<KeyCode> key_code_from_logical(const LogicalKey& key, KeyLocation location) noexcept;
std::optional<KeyCode> key_code_from_physical(PhysicalKey key) noexcept;
// The character a key-down types, if any.
std::optional<char32_t> key_character(const LogicalKey& key) noexcept;

// The key codes of SWF button key-press conditions.
struct ButtonKeyCode {
    std::uint8_t value;
    static std::optional<ButtonKeyCode> from_u8(std::uint8_t byte) noexcept;
    static std::optional<ButtonKeyCode> from_key_code(KeyCode code) noexcept;
    // A typed character 32-126.
    static std::optional<ButtonKeyCode> from_character(char32_t c) noexcept;
    bool operator==(const ButtonKeyCode&) const = default;
};

}  // namespace pennon_core
