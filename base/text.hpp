#pragma once
// Small text helpers for outside text (switches, files, headers, command
// lines): white-space trimming and ASCII case folding. Flash strings have their
// own in wstr/.
#include <cstddef>
#include <string>
#include <string_view>

namespace pennon {

// Space, tab, line feed, carriage return, form feed and vertical tab: C's
// isspace in the "C" locale.
constexpr bool is_ascii_space(char c) noexcept {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// The text without ASCII white space at its ends.
std::string_view trim_ascii_space(std::string_view s) noexcept;
std::string_view trim_ascii_space_end(std::string_view s) noexcept;

// The ASCII letter folded to lower case; any other byte as it is, whatever
// the locale (std::tolower follows it).
constexpr char to_ascii_lower(char c) noexcept { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The text with its ASCII letters folded to lower case, in place or as a copy.
void make_ascii_lowercase(std::string& s) noexcept;
std::string ascii_lowercase(std::string_view s);

// Whether two texts are equal when ASCII letters are folded to lower case;
// other bytes compare as they are.
bool equals_ignoring_ascii_case(std::string_view a, std::string_view b) noexcept;

// Unicode White_Space (U+0009-U+000D, U+0020, U+0085, U+00A0, U+1680,
// U+2000-U+200A, U+2028, U+2029, U+202F, U+205F, U+3000).
bool is_white_space(char32_t c) noexcept;

// The length of the well-formed UTF-8 character at s[i] (no overlong forms,
// surrogates or values past U+10FFFF), 0 when there is none; i < s.size().
std::size_t utf8_width(std::string_view s, std::size_t i) noexcept;
// The code point of that character (call only where utf8_width is not 0).
char32_t utf8_code(std::string_view s, std::size_t i, std::size_t width) noexcept;

// The UTF-8 text without Unicode white space at its ends; a byte that does not
// begin a well-formed character is not white space and stops the trim.
std::string_view trim_white_space(std::string_view s) noexcept;
std::string_view trim_white_space_start(std::string_view s) noexcept;
std::string_view trim_white_space_end(std::string_view s) noexcept;

}  // namespace pennon
