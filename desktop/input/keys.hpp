#pragma once
// SDL's keyboard vocabulary in the player's terms: scancodes as physical keys,
// keycodes as named or character keys, the modifier bits and the editing
// shortcuts of text fields.
#include <cstdint>
#include <optional>
#include <string_view>

#include <SDL2/SDL_keyboard.h>

#include "core/input/key_codes.hpp"
#include "core/input/player_event.hpp"

namespace pennon_desktop::input {

// The window's modifier state as the key handling keeps it.
namespace modifier {
inline constexpr std::uint32_t kShift = 0x4;
inline constexpr std::uint32_t kControl = 0x20;
inline constexpr std::uint32_t kAlt = 0x100;
// The logo key stands where the shortcut key's other name is used.
inline constexpr std::uint32_t kCommand = 0x800;
}  // namespace modifier

std::uint32_t modifiers_from_sdl(std::uint16_t mod) noexcept;

pennon_core::PhysicalKey physical_key(SDL_Scancode code) noexcept;
pennon_core::KeyLocation key_location(SDL_Scancode code) noexcept;
// A key that types no character, by its keycode; Space is a character.
std::optional<pennon_core::NamedKey> named_key(SDL_Keycode sym) noexcept;
// The physical key's code name ("KeyA", "ArrowLeft"...), or "unidentified key".
std::string_view physical_key_name(pennon_core::PhysicalKey key) noexcept;

// The logical key of a press: `text` is what the press typed (empty when it
// typed nothing or it is not known); `caps_lock` whether Caps Lock is on.
// With the logo key alone of the shortcut modifiers held, the key as typed
// without modifiers, so shortcuts read the same on every layout.
pennon_core::LogicalKey logical_key(const SDL_Keysym& key, std::string_view text, std::uint32_t mods) noexcept;

pennon_core::KeyDescriptor describe_key(const SDL_Keysym& key, std::string_view text, std::uint32_t mods) noexcept;

// The text field's editing command a press stands for, if any.
std::optional<pennon_core::TextControlCode> text_control_code(const pennon_core::KeyDescriptor& key,
                                                              std::uint32_t mods) noexcept;

// The code points of UTF-8 text; a broken sequence gives U+FFFD.
template <class F>
void for_each_code_point(std::string_view text, F&& f);

char32_t decode_one(std::string_view text, std::size_t& at) noexcept;

template <class F>
void for_each_code_point(std::string_view text, F&& f) {
    std::size_t at = 0;
    while (at < text.size()) f(decode_one(text, at));
}

}  // namespace pennon_desktop::input
