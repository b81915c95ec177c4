/*
 * Decides whether a movie's remembered sizes have changed and writes them to the preferences only
 * then, so an unchanged size costs no write.
 */
#include "desktop/window/remembered_sizes.hpp"

#include <cmath>

#include "base/log.hpp"
#include "desktop/global_preferences.hpp"

namespace pennon_window {

using pennon_desktop::WindowSize;

std::optional<std::optional<WindowSize>> window_size_change(const std::optional<WindowSize>& saved,
                                                            const WindowState& state, Size asked) {
    std::optional<WindowSize> entry;
    if (state.maximized) {
        // Keeps the size saved earlier, because the maximised window's own size isn't one the user
        // chose.
        entry = WindowSize{saved ? saved->size : std::nullopt, true};
    } else if (state.inner == asked || state.inner.first == 0 || state.inner.second == 0) {
        // A window at the size asked for, or with an empty side, needs no entry. The return below
        // sets the outer optional with an empty inner one, which means "remove".
        if (!saved) return std::nullopt;
        return std::optional<WindowSize>{};
    } else {
        // An inner size of 1500 × 900 at scale 1.5 is saved as 1000 × 600. A scale that is zero,
        // negative or not finite counts as 1.
        const double s = state.scale > 0 && std::isfinite(state.scale) ? state.scale : 1.0;
        entry = WindowSize{std::pair{std::round(state.inner.first / s), std::round(state.inner.second / s)}, false};
    }
    if (saved && *saved == *entry) return std::nullopt;
    return entry;
}

void remember_window_size(const pennon_desktop::GlobalPreferences& prefs, const pennon_url::Url& movie,
                          const WindowState& state, std::optional<Size> asked, bool zero_size) {
    // A fullscreen or zero-sized window says nothing about the size wanted, so the saved entry
    // stays.
    if (!asked || zero_size || state.fullscreen) return;
    const auto change = window_size_change(prefs.window_size(movie), state, *asked);
    if (!change) return;
    const std::string key = pennon_desktop::size_key(movie);
    auto written =
        prefs.write_preferences([&](pennon_desktop::PreferencesWriter& w) { w.set_window_size(key, *change); });
    // A failed write is only logged.
    if (!written) PENNON_WARN("pennon_desktop::app", "Couldn't save the window's size: {}", written.error().message());
}

void remember_movie_sizes(const pennon_desktop::GlobalPreferences& prefs, const pennon_url::Url& movie, SizeF main,
                          std::optional<SizeF> side) {
    const pennon_desktop::MovieSizes sizes{main.first, main.second, side};
    if (prefs.movie_sizes(movie) == sizes) return;
    const std::string key = pennon_desktop::size_key(movie);
    auto written =
        prefs.write_preferences([&](pennon_desktop::PreferencesWriter& w) { w.set_movie_sizes(key, sizes); });
    if (!written) PENNON_WARN("pennon_desktop::app", "Couldn't save the movie's size: {}", written.error().message());
}

}  // namespace pennon_window
