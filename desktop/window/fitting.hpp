#pragma once
// Window fitting: the inner size asked of the system for a movie (shrunk to
// the screen's work area, never grown), the size kept from an earlier run, and
// the panes the window's area is divided into. All sizes physical unless said.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace pennon_window {

using Size = std::pair<std::uint32_t, std::uint32_t>;
using SizeF = std::pair<double, double>;

struct Pane {
    double start = 0, end = 1;  // fractions of the window's width
    std::uint32_t width = 1, height = 1;
};
struct Panes {
    std::optional<Pane> main, side;
};

// The panes of a window of `width` × `height` with `height_offset` of bars
// above the movie; `side` is the companion's size when it is shown beside.
Panes layout_panes(std::uint32_t width, std::uint32_t height, double height_offset, std::optional<SizeF> main,
                   std::optional<SizeF> side);

struct FitInput {
    double scale = 1;
    double height_offset = 0;
    std::optional<SizeF> movie;
    std::optional<SizeF> companion;       // only when room is made for it
    std::optional<double> width, height;  // the movie area asked on the command line
    std::optional<SizeF> work_area;
    SizeF frame{0, 0};  // outer minus inner size
    Size min_logical{320, 200};
    Size largest{32767, 32767};
};

// The inner size that shows the movie at its natural size within the work area.
Size fitted_size(const FitInput& in);

// The size kept for this movie from an earlier run (logical), as asked now, or
// none when the screen has no room for the smallest (a warning says so).
std::optional<Size> kept_size_ask(SizeF kept, bool maximized, const FitInput& in);

}  // namespace pennon_window
