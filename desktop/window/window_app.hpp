#pragma once
// The application of the player process: the movie given on the command line
// played in the main window until the loop ends.
#include <expected>

#include "base/error.hpp"

namespace pennon_desktop {
class GlobalPreferences;
class EventQueue;
}  // namespace pennon_desktop

namespace pennon_window {

// Runs the window's loop until the window closes or the process is asked to
// quit (status 0). A movie that doesn't load ends it at once with
// exit_status::movie_not_loaded; other start-up errors are errors.
std::expected<int, pennon::Error> window_app(const pennon_desktop::GlobalPreferences& prefs,
                                             pennon_desktop::EventQueue& loop);

}  // namespace pennon_window
