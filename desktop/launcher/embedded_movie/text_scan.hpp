#pragma once
// Byte-level helpers of the movie finder: ASCII case folding and searches (trimming
// and comparing are base/text.hpp's).
#include <cstddef>
#include <string>
#include <string_view>

namespace pennon_launcher::embedded_movie {

inline char scan_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string ascii_lower(std::string_view s);
// Case-insensitive search of an ASCII needle from `from`; npos when absent.
std::size_t ifind(std::string_view hay, std::string_view needle, std::size_t from = 0);

}  // namespace pennon_launcher::embedded_movie
