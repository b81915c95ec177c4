/*
 * Translates SDL key events into the player's own key description and picks the editing command a
 * press stands for. describe_key combines separate readings of one SDL_Keysym: logical_key works
 * from the keycode, the typed text and the modifiers, while key_location and physical_key look at
 * the scancode alone. Modifier arguments are the bits built by modifiers_from_sdl, not SDL's own
 * masks, whose values differ. text_control_code takes the finished descriptor, so the logical key
 * has to be settled first. Nothing here keeps state between calls.
 */
#include "desktop/input/keys.hpp"

#include <array>
#include <iterator>

namespace pennon_desktop::input {

using pennon_core::CharacterKey;
using pennon_core::KeyLocation;
using pennon_core::LogicalKey;
using pennon_core::NamedKey;
using pennon_core::PhysicalKey;
using pennon_core::UnidentifiedKey;

// SDL's masks each cover the left and right key, so either side sets the same single bit. Left
// Shift with Caps Lock on gives just kShift, 0x4: lock states are not carried over, which is why
// logical_key reads Caps Lock from the SDL keysym instead.
std::uint32_t modifiers_from_sdl(std::uint16_t mod) noexcept {
    std::uint32_t m = 0;
    if (mod & KMOD_SHIFT) m |= modifier::kShift;
    if (mod & KMOD_CTRL) m |= modifier::kControl;
    if (mod & KMOD_ALT) m |= modifier::kAlt;
    if (mod & KMOD_GUI) m |= modifier::kCommand;
    return m;
}

// Names a key by its position, whatever the layout prints on it. On a French AZERTY keyboard the
// key labelled A sits at SDL_SCANCODE_Q and so gives KeyQ; the label is the business of
// logical_key.
PhysicalKey physical_key(SDL_Scancode code) noexcept {
    using P = PhysicalKey;
    switch (code) {
        case SDL_SCANCODE_GRAVE: return P::Backquote;
        case SDL_SCANCODE_MINUS: return P::Minus;
        case SDL_SCANCODE_EQUALS: return P::Equal;
        case SDL_SCANCODE_INTERNATIONAL3: return P::IntlYen;
        case SDL_SCANCODE_LEFTBRACKET: return P::BracketLeft;
        case SDL_SCANCODE_RIGHTBRACKET: return P::BracketRight;
        case SDL_SCANCODE_BACKSLASH: return P::Backslash;
        // ISO keyboards can report this scancode for the key that ANSI boards report as BACKSLASH,
        // so both share one physical key.
        case SDL_SCANCODE_NONUSHASH: return P::Backslash;
        case SDL_SCANCODE_SEMICOLON: return P::Semicolon;
        case SDL_SCANCODE_APOSTROPHE: return P::Quote;
        // The extra key beside the left Shift on ISO keyboards, distinct from the ordinary
        // Backslash.
        case SDL_SCANCODE_NONUSBACKSLASH: return P::IntlBackslash;
        case SDL_SCANCODE_COMMA: return P::Comma;
        case SDL_SCANCODE_PERIOD: return P::Period;
        case SDL_SCANCODE_SLASH: return P::Slash;
        case SDL_SCANCODE_INTERNATIONAL1: return P::IntlRo;
        case SDL_SCANCODE_BACKSPACE: return P::Backspace;
        case SDL_SCANCODE_TAB: return P::Tab;
        case SDL_SCANCODE_CAPSLOCK: return P::CapsLock;
        case SDL_SCANCODE_RETURN: return P::Enter;
        case SDL_SCANCODE_LSHIFT: return P::ShiftLeft;
        case SDL_SCANCODE_RSHIFT: return P::ShiftRight;
        case SDL_SCANCODE_LCTRL: return P::ControlLeft;
        case SDL_SCANCODE_RCTRL: return P::ControlRight;
        case SDL_SCANCODE_LGUI: return P::SuperLeft;
        case SDL_SCANCODE_RGUI: return P::SuperRight;
        case SDL_SCANCODE_LALT: return P::AltLeft;
        case SDL_SCANCODE_RALT: return P::AltRight;
        case SDL_SCANCODE_SPACE: return P::Space;
        case SDL_SCANCODE_APPLICATION: return P::ContextMenu;
        case SDL_SCANCODE_INSERT: return P::Insert;
        case SDL_SCANCODE_DELETE: return P::Delete;
        case SDL_SCANCODE_HOME: return P::Home;
        case SDL_SCANCODE_END: return P::End;
        case SDL_SCANCODE_PAGEUP: return P::PageUp;
        case SDL_SCANCODE_PAGEDOWN: return P::PageDown;
        case SDL_SCANCODE_UP: return P::ArrowUp;
        case SDL_SCANCODE_LEFT: return P::ArrowLeft;
        case SDL_SCANCODE_DOWN: return P::ArrowDown;
        case SDL_SCANCODE_RIGHT: return P::ArrowRight;
        // SDL has one scancode for Num Lock on PC keyboards and Clear on Mac ones; both arrive
        // here as NumLock.
        case SDL_SCANCODE_NUMLOCKCLEAR: return P::NumLock;
        case SDL_SCANCODE_KP_DIVIDE: return P::NumpadDivide;
        case SDL_SCANCODE_KP_MULTIPLY: return P::NumpadMultiply;
        case SDL_SCANCODE_KP_MINUS: return P::NumpadSubtract;
        case SDL_SCANCODE_KP_PLUS: return P::NumpadAdd;
        case SDL_SCANCODE_KP_COMMA: return P::NumpadComma;
        // Kept apart from the main Enter here, although named_key folds both into one logical
        // Enter.
        case SDL_SCANCODE_KP_ENTER: return P::NumpadEnter;
        case SDL_SCANCODE_KP_PERIOD: return P::NumpadDecimal;
        case SDL_SCANCODE_ESCAPE: return P::Escape;
        case SDL_SCANCODE_PRINTSCREEN: return P::PrintScreen;
        case SDL_SCANCODE_SCROLLLOCK: return P::ScrollLock;
        case SDL_SCANCODE_PAUSE: return P::Pause;
        // Digits are listed one by one because the orders differ: SDL puts 0 after 9, while
        // PhysicalKey starts with Digit0. Offset arithmetic over the whole row would shift the
        // results.
        case SDL_SCANCODE_0: return P::Digit0;
        case SDL_SCANCODE_KP_0: return P::Numpad0;
        case SDL_SCANCODE_1: return P::Digit1;
        case SDL_SCANCODE_KP_1: return P::Numpad1;
        case SDL_SCANCODE_2: return P::Digit2;
        case SDL_SCANCODE_KP_2: return P::Numpad2;
        case SDL_SCANCODE_3: return P::Digit3;
        case SDL_SCANCODE_KP_3: return P::Numpad3;
        case SDL_SCANCODE_4: return P::Digit4;
        case SDL_SCANCODE_KP_4: return P::Numpad4;
        case SDL_SCANCODE_5: return P::Digit5;
        case SDL_SCANCODE_KP_5: return P::Numpad5;
        case SDL_SCANCODE_6: return P::Digit6;
        case SDL_SCANCODE_KP_6: return P::Numpad6;
        case SDL_SCANCODE_7: return P::Digit7;
        case SDL_SCANCODE_KP_7: return P::Numpad7;
        case SDL_SCANCODE_8: return P::Digit8;
        case SDL_SCANCODE_KP_8: return P::Numpad8;
        case SDL_SCANCODE_9: return P::Digit9;
        case SDL_SCANCODE_KP_9: return P::Numpad9;
        case SDL_SCANCODE_A: return P::KeyA;
        case SDL_SCANCODE_B: return P::KeyB;
        case SDL_SCANCODE_C: return P::KeyC;
        case SDL_SCANCODE_D: return P::KeyD;
        case SDL_SCANCODE_E: return P::KeyE;
        case SDL_SCANCODE_F: return P::KeyF;
        case SDL_SCANCODE_G: return P::KeyG;
        case SDL_SCANCODE_H: return P::KeyH;
        case SDL_SCANCODE_I: return P::KeyI;
        case SDL_SCANCODE_J: return P::KeyJ;
        case SDL_SCANCODE_K: return P::KeyK;
        case SDL_SCANCODE_L: return P::KeyL;
        case SDL_SCANCODE_M: return P::KeyM;
        case SDL_SCANCODE_N: return P::KeyN;
        case SDL_SCANCODE_O: return P::KeyO;
        case SDL_SCANCODE_P: return P::KeyP;
        case SDL_SCANCODE_Q: return P::KeyQ;
        case SDL_SCANCODE_R: return P::KeyR;
        case SDL_SCANCODE_S: return P::KeyS;
        case SDL_SCANCODE_T: return P::KeyT;
        case SDL_SCANCODE_U: return P::KeyU;
        case SDL_SCANCODE_V: return P::KeyV;
        case SDL_SCANCODE_W: return P::KeyW;
        case SDL_SCANCODE_X: return P::KeyX;
        case SDL_SCANCODE_Y: return P::KeyY;
        case SDL_SCANCODE_Z: return P::KeyZ;
        case SDL_SCANCODE_F1: return P::F1;
        case SDL_SCANCODE_F2: return P::F2;
        case SDL_SCANCODE_F3: return P::F3;
        case SDL_SCANCODE_F4: return P::F4;
        case SDL_SCANCODE_F5: return P::F5;
        case SDL_SCANCODE_F6: return P::F6;
        case SDL_SCANCODE_F7: return P::F7;
        case SDL_SCANCODE_F8: return P::F8;
        case SDL_SCANCODE_F9: return P::F9;
        case SDL_SCANCODE_F10: return P::F10;
        case SDL_SCANCODE_F11: return P::F11;
        case SDL_SCANCODE_F12: return P::F12;
        case SDL_SCANCODE_F13: return P::F13;
        case SDL_SCANCODE_F14: return P::F14;
        case SDL_SCANCODE_F15: return P::F15;
        case SDL_SCANCODE_F16: return P::F16;
        case SDL_SCANCODE_F17: return P::F17;
        case SDL_SCANCODE_F18: return P::F18;
        case SDL_SCANCODE_F19: return P::F19;
        case SDL_SCANCODE_F20: return P::F20;
        case SDL_SCANCODE_F21: return P::F21;
        case SDL_SCANCODE_F22: return P::F22;
        case SDL_SCANCODE_F23: return P::F23;
        case SDL_SCANCODE_F24: return P::F24;
        default: break;
    }
    // Numpad equals, the language keys and the media keys have no number.
    return P::Unidentified;
}

// Tells apart keys that share a logical key, such as the two Shifts, which named_key reports
// alike. Modifiers are settled first, then the keypad ranges, and what is left is Standard.
KeyLocation key_location(SDL_Scancode code) noexcept {
    switch (code) {
        case SDL_SCANCODE_LSHIFT:
        case SDL_SCANCODE_LCTRL:
        case SDL_SCANCODE_LALT:
        case SDL_SCANCODE_LGUI: return KeyLocation::Left;
        case SDL_SCANCODE_RSHIFT:
        case SDL_SCANCODE_RCTRL:
        case SDL_SCANCODE_RALT:
        case SDL_SCANCODE_RGUI: return KeyLocation::Right;
        default: break;
    }
    // SDL numbers this block without gaps, from divide through the operators, Enter and the digits
    // to the period. Num Lock comes just before it and therefore stays Standard.
    if (code >= SDL_SCANCODE_KP_DIVIDE && code <= SDL_SCANCODE_KP_PERIOD) return KeyLocation::Numpad;
    if (code >= SDL_SCANCODE_KP_EQUALS && code <= SDL_SCANCODE_KP_HEXADECIMAL) return KeyLocation::Numpad;
    if (code == SDL_SCANCODE_KP_COMMA || code == SDL_SCANCODE_KP_EQUALSAS400) return KeyLocation::Numpad;
    return KeyLocation::Standard;
}

// Works on the keycode, so it follows the layout, unlike physical_key. Left and right variants and
// keypad duplicates collapse into one name; key_location keeps the side. An empty result tells
// logical_key to look for a character instead, which is also where the keypad digits end up.
std::optional<NamedKey> named_key(SDL_Keycode sym) noexcept {
    using N = NamedKey;
    switch (sym) {
        case SDLK_LALT:
        case SDLK_RALT: return N::Alt;
        // SDL's mode key becomes AltGraph, while a right Alt reported as SDLK_RALT counts as plain
        // Alt above.
        case SDLK_MODE: return N::AltGraph;
        case SDLK_CAPSLOCK: return N::CapsLock;
        case SDLK_LCTRL:
        case SDLK_RCTRL: return N::Control;
        case SDLK_LGUI:
        case SDLK_RGUI: return N::Super;
        case SDLK_NUMLOCKCLEAR: return N::NumLock;
        case SDLK_SCROLLLOCK: return N::ScrollLock;
        case SDLK_LSHIFT:
        case SDLK_RSHIFT: return N::Shift;
        case SDLK_RETURN:
        case SDLK_RETURN2:
        case SDLK_KP_ENTER: return N::Enter;
        case SDLK_TAB:
        case SDLK_KP_TAB: return N::Tab;
        case SDLK_DOWN: return N::ArrowDown;
        case SDLK_LEFT: return N::ArrowLeft;
        case SDLK_RIGHT: return N::ArrowRight;
        case SDLK_UP: return N::ArrowUp;
        case SDLK_END: return N::End;
        case SDLK_HOME: return N::Home;
        case SDLK_PAGEDOWN: return N::PageDown;
        case SDLK_PAGEUP: return N::PageUp;
        case SDLK_BACKSPACE:
        case SDLK_KP_BACKSPACE: return N::Backspace;
        case SDLK_CLEAR:
        case SDLK_KP_CLEAR: return N::Clear;
        case SDLK_COPY: return N::Copy;
        case SDLK_CRSEL: return N::CrSel;
        case SDLK_CUT: return N::Cut;
        case SDLK_DELETE: return N::Delete;
        case SDLK_EXSEL: return N::ExSel;
        case SDLK_INSERT: return N::Insert;
        case SDLK_PASTE: return N::Paste;
        case SDLK_UNDO: return N::Undo;
        case SDLK_APPLICATION: return N::ContextMenu;
        case SDLK_ESCAPE: return N::Escape;
        case SDLK_PAUSE: return N::Pause;
        case SDLK_SELECT: return N::Select;
        case SDLK_PRINTSCREEN: return N::PrintScreen;
        default: break;
    }
    // Function keys need two ranges because SDL places Print Screen and many other keys between
    // F12 and F13. Within a range the offset carries over: SDLK_F5 is 4 past SDLK_F1, so the
    // result is N::F1 plus 4. This needs F1 to F12, and F13 to F24 below, to be consecutive in
    // NamedKey.
    if (sym >= SDLK_F1 && sym <= SDLK_F12) return static_cast<N>(static_cast<int>(N::F1) + (sym - SDLK_F1));
    if (sym >= SDLK_F13 && sym <= SDLK_F24) return static_cast<N>(static_cast<int>(N::F13) + (sym - SDLK_F13));
    return std::nullopt;
}

namespace {
// Indexed by the numeric value of PhysicalKey, so the order has to match the enumerators exactly.
// A new key needs its name inserted at the same position. Entry 0 doubles as the fallback text of
// physical_key_name.
constexpr const char* kPhysicalNames[] = {"unidentified key",
                                          "Backquote",
                                          "Digit0",
                                          "Digit1",
                                          "Digit2",
                                          "Digit3",
                                          "Digit4",
                                          "Digit5",
                                          "Digit6",
                                          "Digit7",
                                          "Digit8",
                                          "Digit9",
                                          "Minus",
                                          "Equal",
                                          "KeyA",
                                          "KeyB",
                                          "KeyC",
                                          "KeyD",
                                          "KeyE",
                                          "KeyF",
                                          "KeyG",
                                          "KeyH",
                                          "KeyI",
                                          "KeyJ",
                                          "KeyK",
                                          "KeyL",
                                          "KeyM",
                                          "KeyN",
                                          "KeyO",
                                          "KeyP",
                                          "KeyQ",
                                          "KeyR",
                                          "KeyS",
                                          "KeyT",
                                          "KeyU",
                                          "KeyV",
                                          "KeyW",
                                          "KeyX",
                                          "KeyY",
                                          "KeyZ",
                                          "BracketLeft",
                                          "BracketRight",
                                          "Backslash",
                                          "Semicolon",
                                          "Quote",
                                          "Comma",
                                          "Period",
                                          "Slash",
                                          "Backspace",
                                          "Tab",
                                          "CapsLock",
                                          "Enter",
                                          "ShiftLeft",
                                          "ShiftRight",
                                          "ControlLeft",
                                          "ControlRight",
                                          "AltLeft",
                                          "AltRight",
                                          "SuperLeft",
                                          "SuperRight",
                                          "ContextMenu",
                                          "Space",
                                          "Insert",
                                          "Delete",
                                          "Home",
                                          "End",
                                          "PageUp",
                                          "PageDown",
                                          "ArrowUp",
                                          "ArrowLeft",
                                          "ArrowDown",
                                          "ArrowRight",
                                          "NumLock",
                                          "NumpadDivide",
                                          "NumpadMultiply",
                                          "NumpadSubtract",
                                          "Numpad0",
                                          "Numpad1",
                                          "Numpad2",
                                          "Numpad3",
                                          "Numpad4",
                                          "Numpad5",
                                          "Numpad6",
                                          "Numpad7",
                                          "Numpad8",
                                          "Numpad9",
                                          "NumpadAdd",
                                          "NumpadEnter",
                                          "NumpadDecimal",
                                          "NumpadComma",
                                          "NumpadEqual",
                                          "IntlBackslash",
                                          "IntlRo",
                                          "IntlYen",
                                          "Escape",
                                          "F1",
                                          "F2",
                                          "F3",
                                          "F4",
                                          "F5",
                                          "F6",
                                          "F7",
                                          "F8",
                                          "F9",
                                          "F10",
                                          "F11",
                                          "F12",
                                          "F13",
                                          "F14",
                                          "F15",
                                          "F16",
                                          "F17",
                                          "F18",
                                          "F19",
                                          "F20",
                                          "F21",
                                          "F22",
                                          "F23",
                                          "F24",
                                          "F25",
                                          "F26",
                                          "F27",
                                          "F28",
                                          "F29",
                                          "F30",
                                          "F31",
                                          "F32",
                                          "F33",
                                          "F34",
                                          "F35",
                                          "ScrollLock",
                                          "Pause",
                                          "PrintScreen",
                                          "Fn",
                                          "FnLock"};
// Catches a name added or left out, as long as FnLock stays the last enumerator. Two swapped names
// keep the length the same and pass unnoticed.
static_assert(std::size(kPhysicalNames) == static_cast<std::size_t>(PhysicalKey::FnLock) + 1);

// The character a keycode stands for when the press typed nothing: the key
// as the layout labels it.
std::optional<char32_t> keycode_character(SDL_Keycode sym) noexcept {
    // Keypad keycodes carry SDLK_SCANCODE_MASK, so they have to be resolved before the mask test
    // below turns such codes away.
    switch (sym) {
        case SDLK_KP_DIVIDE: return U'/';
        case SDLK_KP_MULTIPLY: return U'*';
        case SDLK_KP_MINUS: return U'-';
        case SDLK_KP_PLUS: return U'+';
        case SDLK_KP_PERIOD: return U'.';
        case SDLK_KP_COMMA: return U',';
        case SDLK_KP_EQUALS: return U'=';
        case SDLK_KP_0: return U'0';
        default: break;
    }
    // The keypad codes for 1 to 9 are consecutive: SDLK_KP_7 is 6 past SDLK_KP_1, which gives '7'.
    // Zero follows 9 in SDL's order and so has its own case above.
    if (sym >= SDLK_KP_1 && sym <= SDLK_KP_9) return static_cast<char32_t>(U'1' + (sym - SDLK_KP_1));
    // SDL sets this bit on keycodes made from a scancode, such as arrows and function keys, which
    // stand for no character.
    if (sym & SDLK_SCANCODE_MASK) return std::nullopt;
    // Other keycodes are the character itself. Control codes, Delete (0x7f) and values beyond
    // Unicode are refused, and so is Space (0x20), which logical_key handles on its own.
    if (sym <= 0x20 || sym == 0x7f || sym > 0x10ffff) return std::nullopt;
    return static_cast<char32_t>(sym);
}

// Deliberately independent of the locale: é or a Cyrillic letter does not count.
bool ascii_alnum(char32_t c) noexcept {
    return (c >= U'0' && c <= U'9') || (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z');
}
}  // namespace

// A value past the end of the table yields the fallback text instead of reading out of bounds.
std::string_view physical_key_name(PhysicalKey key) noexcept {
    const auto i = static_cast<std::size_t>(key);
    return i < std::size(kPhysicalNames) ? kPhysicalNames[i] : kPhysicalNames[0];
}

// Reads the code point starting at `at` and moves `at` past what it consumed. The caller must
// ensure that `at` is below text.size(), since the first byte is read unchecked. Each path
// advances by at least one byte, which is what lets for_each_code_point finish on broken text.
char32_t decode_one(std::string_view text, std::size_t& at) noexcept {
    // Plain char may be signed; without the cast, bytes from 0x80 up could turn negative and break
    // the shifts and comparisons.
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char b0 = byte(at);
    // The leading bits give the length: 0xC3 >> 5 is 6, so two bytes; 0xE2 >> 4 is 14, so three;
    // 0xF0 >> 3 is 30, so four. A continuation byte such as 0x82 matches none and gets 0.
    std::size_t len = b0 < 0x80 ? 1 : (b0 >> 5) == 6 ? 2 : (b0 >> 4) == 14 ? 3 : (b0 >> 3) == 30 ? 4 : 0;
    // A stray or cut-off sequence consumes just its first byte. Text ending in E2 82 therefore
    // gives two replacement characters, one for each byte.
    if (len == 0 || at + len > text.size()) {
        ++at;
        return U'\uFFFD';
    }
    // The mask drops the length bits of the lead byte: 0x1f for two bytes, 0x0f for three, 0x07
    // for four.
    char32_t c = len == 1 ? b0 : b0 & (0x7f >> len);
    for (std::size_t i = 1; i < len; ++i) {
        // Stops at the byte that does not continue the sequence and leaves it for the next call,
        // so E2 41 42 gives U+FFFD and then A and B.
        if ((byte(at + i) & 0xc0) != 0x80) {
            at += i;
            return U'\uFFFD';
        }
        // Each continuation byte adds six bits: C3 A9 becomes 3 << 6 | 0x29, which is 0xE9, é.
        c = (c << 6) | (byte(at + i) & 0x3f);
    }
    // Advancing before the value check means a well-formed but invalid sequence is consumed whole
    // and gives a single U+FFFD.
    at += len;
    // The smallest value that needs each length, indexed by length. It rejects overlong forms: C0
    // 80 decodes to 0, below the 0x80 required of two bytes. Surrogates and values above 0x10ffff
    // are refused with them.
    static constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    if (c < kLeast[len] || c > 0x10ffff || (c >= 0xd800 && c <= 0xdfff)) return U'\uFFFD';
    return c;
}

// The order of the tests sets the priority: command shortcuts, Space, named keys, typed text, then
// the keycode's own character. `mods` uses the bits of the modifier namespace, while Caps Lock
// comes from key.mod.
LogicalKey logical_key(const SDL_Keysym& key, std::string_view text, std::uint32_t mods) noexcept {
    using namespace modifier;
    // Control and Alt must be up, but Shift may be held and does not change the result:
    // Command+Shift+Z gives a lowercase z. Keys other than ASCII letters and digits fall through
    // to the ordinary rules.
    if ((mods & (kControl | kAlt | kCommand)) == kCommand) {
        // The keycode is the key without modifiers.
        if (auto c = keycode_character(key.sym); c && ascii_alnum(*c)) return CharacterKey{*c};
    }
    // named_key and keycode_character both leave Space out, so without this line a press that
    // typed nothing would end up unidentified.
    if (key.sym == SDLK_SPACE) return CharacterKey{U' '};
    // Comes before the text, so that Enter, Tab or Backspace keep their names even if the press
    // also delivered a control character.
    if (auto named = named_key(key.sym)) return *named;
    if (!text.empty()) {
        // When a press typed several code points, the last one stands for the key: an accent
        // followed by x gives x. The initial value is always replaced, because text that is not
        // empty yields at least one code point.
        char32_t last = U'\uFFFD';
        for_each_code_point(text, [&](char32_t c) { last = c; });
        return CharacterKey{last};
    }
    if (auto c = keycode_character(key.sym)) {
        // Without text (a shortcut typed none) the letter takes the case the
        // press would have typed.
        const bool upper = ((mods & kShift) != 0) != ((key.mod & KMOD_CAPS) != 0);
        // Shift and Caps Lock cancel each other, so exactly one of them must be on. Then q (0x71)
        // becomes Q (0x51). Only ASCII letters change; Shift+1 without text remains 1.
        if (upper && *c >= U'a' && *c <= U'z') *c -= 0x20;
        return CharacterKey{*c};
    }
    return UnidentifiedKey{};
}

// Only the logical key depends on text and modifiers. The other two parts come from the scancode
// and stay the same however the key is typed.
pennon_core::KeyDescriptor describe_key(const SDL_Keysym& key, std::string_view text, std::uint32_t mods) noexcept {
    return {logical_key(key, text, mods), key_location(key.scancode), physical_key(key.scancode)};
}

// Letter shortcuts are tried first, then named keys. An empty result means the press is no editing
// command, as with ordinary typing.
std::optional<pennon_core::TextControlCode> text_control_code(const pennon_core::KeyDescriptor& key,
                                                              std::uint32_t mods) noexcept {
    using namespace modifier;
    // Control and Command count alike on all platforms.
    const bool shortcut = (mods & (kControl | kCommand)) != 0;
    // Alt blocks the letter shortcuts because Control with Alt types characters on many layouts,
    // where AltGr may be reported that way. Named keys are still examined below.
    if (shortcut && !(mods & kAlt)) {
        // The logical letter wins when it is an ASCII one, folded to lowercase by setting bit
        // 0x20. Otherwise the position decides, so shortcuts work on a Cyrillic layout: the key at
        // KeyV is 21 past KeyA and gives v. On AZERTY the key at KeyA already reads q, so the
        // position is not consulted. The sum needs KeyA to KeyZ to be consecutive.
        std::optional<char32_t> letter;
        if (const auto* c = std::get_if<CharacterKey>(&key.logical_key);
            c && ((c->character >= U'a' && c->character <= U'z') || (c->character >= U'A' && c->character <= U'Z')))
            letter = c->character | 0x20;
        else if (key.physical_key >= PhysicalKey::KeyA && key.physical_key <= PhysicalKey::KeyZ)
            letter = U'a' + (static_cast<int>(key.physical_key) - static_cast<int>(PhysicalKey::KeyA));
        // No letter becomes 0, which matches no case. Unlisted letters also leave the switch and
        // then fail the named key test below.
        switch (letter.value_or(0)) {
            case U'a': return 16;
            case U'c': return 17;
            case U'v': return 18;
            case U'x': return 19;
            default: break;
        }
    }
    const auto* named = std::get_if<NamedKey>(&key.logical_key);
    if (!named) return std::nullopt;
    // Movement codes are a sum: an even base for the key, 1 for a shortcut modifier and 8 for
    // Shift. Control+Shift+ArrowRight is 4 + 1 + 8 = 13. The bases 0 to 6 thus fill 0 to 15, just
    // below the letter codes that start at 16.
    const int with_shortcut = shortcut ? 1 : 0;
    const int with_shift = (mods & kShift) ? 8 : 0;
    switch (*named) {
        // Modifiers make no difference to Enter.
        case NamedKey::Enter: return 22;
        case NamedKey::ArrowLeft: return 0 + with_shortcut + with_shift;
        case NamedKey::Home: return 2 + with_shortcut + with_shift;
        case NamedKey::ArrowRight: return 4 + with_shortcut + with_shift;
        case NamedKey::End: return 6 + with_shortcut + with_shift;
        // Backspace and Delete ignore Shift; a shortcut modifier moves them from 20 to 21 and from
        // 23 to 24.
        case NamedKey::Backspace: return 20 + with_shortcut;
        case NamedKey::Delete: return 23 + with_shortcut;
        default: return std::nullopt;
    }
}

}  // namespace pennon_desktop::input
