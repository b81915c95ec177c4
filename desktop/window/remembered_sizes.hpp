#pragma once
// The sizes kept per movie in "preferences.toml": the movie's own size (with
// its companion's) and the size the user gave the window, in logical pixels.
#include <optional>

#include "desktop/preferences.hpp"
#include "desktop/window/fitting.hpp"

namespace pennon_desktop {
class GlobalPreferences;
}
namespace pennon_url {
class Url;
}

namespace pennon_window {

struct WindowState {
    Size inner{0, 0};
    double scale = 1;
    bool maximized = false;
    bool fullscreen = false;
};

// What closing the window (or ending a resize) writes for the movie: none when
// nothing changes; an empty entry removes the movie's entry.
std::optional<std::optional<pennon_desktop::WindowSize>> window_size_change(
    const std::optional<pennon_desktop::WindowSize>& saved, const WindowState& state, Size asked);

void remember_window_size(const pennon_desktop::GlobalPreferences& prefs, const pennon_url::Url& movie,
                          const WindowState& state, std::optional<Size> asked, bool zero_size);
void remember_movie_sizes(const pennon_desktop::GlobalPreferences& prefs, const pennon_url::Url& movie, SizeF main,
                          std::optional<SizeF> side);

}  // namespace pennon_window
