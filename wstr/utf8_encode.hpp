#pragma once
// The one UTF-8 encoder of a code point. It checks nothing: a surrogate gets its
// three-byte form and a value past U+10FFFF its four-byte pattern, cut to bytes,
// so callers that must not write those check first.
#include <cstddef>
#include <string>

namespace pennon_wstr {

// Writes the UTF-8 form of c into out and gives its length (1 to 4).
constexpr std::size_t encode_utf8(char32_t c, char (&out)[4]) noexcept {
    if (c < 0x80) {
        out[0] = static_cast<char>(c);
        return 1;
    }
    if (c < 0x800) {
        out[0] = static_cast<char>(0xC0 | (c >> 6));
        out[1] = static_cast<char>(0x80 | (c & 0x3F));
        return 2;
    }
    if (c < 0x10000) {
        out[0] = static_cast<char>(0xE0 | (c >> 12));
        out[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out[2] = static_cast<char>(0x80 | (c & 0x3F));
        return 3;
    }
    out[0] = static_cast<char>(0xF0 | (c >> 18));
    out[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out[3] = static_cast<char>(0x80 | (c & 0x3F));
    return 4;
}

// Appends the UTF-8 form of c.
inline void push_utf8_char(std::string& out, char32_t c) {
    char bytes[4];
    out.append(bytes, encode_utf8(c, bytes));
}

}  // namespace pennon_wstr
