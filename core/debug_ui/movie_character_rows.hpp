#pragma once
// The Characters panel's rows: every id of the movie's library in ascending
// order with its kind and the name it was exported under last, kept when
// the lowercased search is in the id's digits or the lowercased name.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/library/movie_library.hpp"

namespace pennon_debug_ui {

struct MovieCharacterRow {
    std::uint16_t id = 0;
    const char* kind = "";
    std::string export_name;
};

// A copy of what the panel shows, taken once per frame so that nothing of
// the library is held while drawing.
struct MovieLibraryCopy {
    std::vector<std::pair<std::uint16_t, const char*>> characters;
    std::vector<std::pair<std::string, std::uint16_t>> exports;
};

MovieLibraryCopy copy_movie_library(const pennon_library::MovieLibrary& library);
std::vector<MovieCharacterRow> movie_character_rows(const MovieLibraryCopy& library, std::string_view search);

}  // namespace pennon_debug_ui
