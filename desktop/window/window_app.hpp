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

class InputSink;

// Runs the window's loop; `input` (may be none) takes the window's input.
std::expected<int, pennon::Error> window_app(const pennon_desktop::GlobalPreferences& prefs,
                                             pennon_desktop::EventQueue& loop, InputSink* input = nullptr);

}  // namespace pennon_window
