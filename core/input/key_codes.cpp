/*
 * Turns the host's description of a key into the numbers that scripts and buttons compare against.
 * A key code comes either from the character the layout gives or from the key's position, and a
 * third lookup gives the character typed. The ButtonKeyCode factories number keys differently,
 * starting from a key code, a typed character or a raw byte. Everything here is stateless, and an
 * empty result means the key has no value in that numbering.
 */
#include "core/input/key_codes.hpp"

namespace pennon_core {

// An empty result and 0 differ: unidentified keys and named keys without a code give nothing,
// while an ASCII control character arriving as a CharacterKey gives 0. Both other alternatives
// return early, so the later std::get cannot throw, which noexcept relies on.
std::optional<KeyCode> key_code_from_logical(const LogicalKey& key, KeyLocation location) noexcept {
    if (std::holds_alternative<UnidentifiedKey>(key)) return std::nullopt;
    if (const auto* named = std::get_if<NamedKey>(&key)) {
        switch (*named) {
            case NamedKey::Alt: return 18;
            case NamedKey::CapsLock: return 20;
            case NamedKey::Control: return 17;
            case NamedKey::NumLock: return 144;
            case NamedKey::ScrollLock: return 145;
            case NamedKey::Shift: return 16;
            case NamedKey::Enter: return 13;
            case NamedKey::Tab: return 9;
            case NamedKey::ArrowDown: return 40;
            case NamedKey::ArrowLeft: return 37;
            case NamedKey::ArrowRight: return 39;
            case NamedKey::ArrowUp: return 38;
            case NamedKey::End: return 35;
            case NamedKey::Home: return 36;
            case NamedKey::PageDown: return 34;
            case NamedKey::PageUp: return 33;
            case NamedKey::Backspace: return 8;
            case NamedKey::Delete: return 46;
            case NamedKey::Insert: return 45;
            case NamedKey::Escape: return 27;
            case NamedKey::Pause: return 19;
            default: break;
        }
        // Relies on F1 to F24 standing in sequence in NamedKey: F5 is four past F1, so it gives
        // 112 + 4 = 116.
        if (*named >= NamedKey::F1 && *named <= NamedKey::F24)
            return 112 + (static_cast<KeyCode>(*named) - static_cast<KeyCode>(NamedKey::F1));
        return std::nullopt;
    }
    char32_t c = std::get<CharacterKey>(key).character;
    bool numpad = location == KeyLocation::Numpad;
    switch (c) {
        case U' ': return 32;
        case U'"':
        case U'\'': return 222;
        // Shifted symbols give the code of the key that carries them on a US keyboard, so '*' is
        // 56, the same as '8', and '!' is 49, the same as '1'. The numpad's operators have
        // separate codes.
        case U'*': return numpad ? 106 : 56;
        case U'+': return numpad ? 107 : 187;
        case U'=': return 187;
        // A numpad comma shares 110 with the numpad point, so the decimal key keeps one code
        // whichever separator the layout gives.
        case U',': return numpad ? 110 : 188;
        case U'<': return 188;
        case U'-': return numpad ? 109 : 189;
        case U'_': return 189;
        case U'.': return numpad ? 110 : 190;
        case U'>': return 190;
        case U'/': return numpad ? 111 : 191;
        case U'?': return 191;
        case U')': return 48;
        case U'!': return 49;
        case U'@': return 50;
        case U'#': return 51;
        case U'$': return 52;
        case U'%': return 53;
        case U'^': return 54;
        case U'&': return 55;
        case U'(': return 57;
        case U':':
        case U';': return 186;
        case U'[':
        case U'{': return 219;
        case U'\\':
        case U'|': return 220;
        case U']':
        case U'}': return 221;
        case U'`':
        case U'~': return 192;
        default: break;
    }
    // The numpad digits have their own block: '7' gives 96 + 7 = 103 there and 48 + 7 = 55
    // elsewhere.
    if (c >= U'0' && c <= U'9') return (numpad ? 96 : 48) + (c - U'0');
    if (c >= U'A' && c <= U'Z') return 65 + (c - U'A');
    // Both cases fold to one code, so 'a' and 'A' are each 65.
    if (c >= U'a' && c <= U'z') return 65 + (c - U'a');
    if (c < 128) return 0;
    return static_cast<KeyCode>(c);
}

std::optional<KeyCode> key_code_from_physical(PhysicalKey key) noexcept {
    using P = PhysicalKey;
    // The range tests and offsets depend on the declaration order of PhysicalKey; a new enumerator
    // inside one of these runs would shift the codes after it. KeyD is three past KeyA and gives
    // 65 + 3 = 68.
    auto in = [key](P first, P last) { return key >= first && key <= last; };
    auto from = [key](P first, KeyCode base) {
        return base + (static_cast<KeyCode>(key) - static_cast<KeyCode>(first));
    };
    if (in(P::Digit0, P::Digit9)) return from(P::Digit0, 48);
    if (in(P::KeyA, P::KeyZ)) return from(P::KeyA, 65);
    if (in(P::Numpad0, P::Numpad9)) return from(P::Numpad0, 96);
    if (in(P::F1, P::F24)) return from(P::F1, 112);
    switch (key) {
        case P::Backquote: return 192;
        case P::Minus: return 189;
        case P::Equal: return 187;
        case P::BracketLeft: return 219;
        case P::BracketRight: return 221;
        case P::Backslash: return 220;
        case P::Semicolon: return 186;
        case P::Quote: return 222;
        case P::Comma: return 188;
        case P::Period: return 190;
        case P::Slash: return 191;
        case P::Backspace: return 8;
        case P::Tab: return 9;
        case P::CapsLock: return 20;
        case P::Enter: return 13;
        case P::ShiftLeft:
        case P::ShiftRight: return 16;
        case P::ControlLeft:
        case P::ControlRight: return 17;
        case P::AltLeft: return 18;
        case P::Space: return 32;
        case P::Insert: return 45;
        case P::Delete: return 46;
        case P::Home: return 36;
        case P::End: return 35;
        case P::PageUp: return 33;
        case P::PageDown: return 34;
        case P::ArrowUp: return 38;
        case P::ArrowLeft: return 37;
        case P::ArrowDown: return 40;
        case P::ArrowRight: return 39;
        case P::NumLock: return 144;
        case P::NumpadDivide: return 111;
        case P::NumpadMultiply: return 106;
        case P::NumpadSubtract: return 109;
        case P::NumpadAdd: return 107;
        // The position tells the two Enter keys apart, 108 here and 13 on the main block;
        // key_code_from_logical gives 13 for both.
        case P::NumpadEnter: return 108;
        case P::NumpadDecimal: return 110;
        case P::Escape: return 27;
        case P::ScrollLock: return 145;
        case P::Pause: return 19;
        default: return std::nullopt;
    }
}

std::optional<char32_t> key_character(const LogicalKey& key) noexcept {
    if (const auto* ch = std::get_if<CharacterKey>(&key)) return ch->character;
    if (const auto* named = std::get_if<NamedKey>(&key)) {
        switch (*named) {
            case NamedKey::Enter: return U'\r';
            case NamedKey::Tab: return U'\t';
            case NamedKey::Backspace: return U'\b';
            case NamedKey::Delete: return char32_t{127};
            case NamedKey::Escape: return char32_t{27};
            default: break;
        }
    }
    return std::nullopt;
}

std::optional<ButtonKeyCode> ButtonKeyCode::from_u8(std::uint8_t byte) noexcept {
    // Leaves 0 to 6, 8, 13 to 19 and 32 to 126, which covers every value the other two factories
    // produce.
    if (byte > 126 || byte == 7 || (byte >= 9 && byte <= 12) || (byte >= 20 && byte <= 31)) return std::nullopt;
    return ButtonKeyCode{byte};
}

std::optional<ButtonKeyCode> ButtonKeyCode::from_key_code(KeyCode code) noexcept {
    switch (code) {
        case 8: return ButtonKeyCode{8};
        case 9: return ButtonKeyCode{18};
        case 13: return ButtonKeyCode{13};
        case 27: return ButtonKeyCode{19};
        case 33: return ButtonKeyCode{16};
        case 34: return ButtonKeyCode{17};
        case 35: return ButtonKeyCode{4};
        case 36: return ButtonKeyCode{3};
        case 37: return ButtonKeyCode{1};
        case 38: return ButtonKeyCode{14};
        case 39: return ButtonKeyCode{2};
        case 40: return ButtonKeyCode{15};
        case 45: return ButtonKeyCode{5};
        case 46: return ButtonKeyCode{6};
        default: return std::nullopt;
    }
}

std::optional<ButtonKeyCode> ButtonKeyCode::from_character(char32_t c) noexcept {
    // The range is checked before narrowing: U+0141 is 321, which cut to a byte would read as 65,
    // 'A'. Case is kept, so 'a' and 'A' are different conditions.
    if (c < 32 || c > 126) return std::nullopt;
    return ButtonKeyCode{static_cast<std::uint8_t>(c)};
}

}  // namespace pennon_core
