#pragma once
// Character counting for report texts: every limit counts Unicode scalar
// values of UTF-8 text, and a cut never splits a character.
#include <cstddef>
#include <string>
#include <string_view>

namespace pennon_reports::chars {

// Length of the character starting at byte `i` (1 for a stray byte).
std::size_t width_at(std::string_view s, std::size_t i);
char32_t code_at(std::string_view s, std::size_t i);
std::size_t count(std::string_view s);
// The first `n` characters (the whole text when it is not longer).
std::string_view first(std::string_view s, std::size_t n);
// The last `n` characters.
std::string_view last(std::string_view s, std::size_t n);
// Each invalid UTF-8 sequence replaced by U+FFFD.
std::string lossy(std::string_view bytes);

}  // namespace pennon_reports::chars
