#pragma once
// What the movie window and the "Known Movie List" keep between frames: only
// what the user set; the movie itself is read again every frame.
#include <cstdint>
#include <string>

namespace pennon_core {

enum class MoviePanel : std::uint8_t { Information, Characters };

struct MovieWindow {
    std::string search;
    MoviePanel open_panel = MoviePanel::Information;
};

struct MovieListWindow {
    std::string search;
};

}  // namespace pennon_core
