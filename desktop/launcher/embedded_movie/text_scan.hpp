#pragma once
// Byte-level searches of the movie finder (trimming, case folding and
// comparing are base/text.hpp's).
#include <cstddef>
#include <string_view>

namespace pennon_launcher::embedded_movie {

// Case-insensitive search of an ASCII needle from `from`; npos when absent.
std::size_t ifind(std::string_view hay, std::string_view needle, std::size_t from = 0);

}  // namespace pennon_launcher::embedded_movie
