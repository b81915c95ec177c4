#pragma once
// Byte-level helpers of the movie finder: ASCII case folding and searches.
#include <cstddef>
#include <string>
#include <string_view>

namespace pennon_launcher::embedded_movie {

inline bool scan_is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

inline char scan_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string ascii_lower(std::string_view s);
bool ascii_iequal(std::string_view a, std::string_view b);
// Case-insensitive search of an ASCII needle from `from`; npos when absent.
std::size_t ifind(std::string_view hay, std::string_view needle, std::size_t from = 0);
std::string_view trim_ascii(std::string_view s);

}  // namespace pennon_launcher::embedded_movie
