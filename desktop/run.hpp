#pragma once
// Start-up of the player process: saved settings, engine caches, the log, run
// records, the SIGTERM watcher; then the application runs the event loop until
// it ends, and the run is closed in order.
#include "base/error.hpp"
#include "desktop/cli.hpp"
#include "desktop/event_loop.hpp"
#include "desktop/global_preferences.hpp"

#include <expected>
#include <functional>
#include <memory>

namespace pennon_desktop {

// Builds the application on the event loop and runs it until it ends; gives the
// process's exit status. This is where the window and its players come in.
using App = std::function<std::expected<int, pennon::Error>(const GlobalPreferences&, EventQueue&)>;

// The exit status of the run, or the start-up error.
std::expected<int, pennon::Error> run(Opt opt, const App& app);

}  // namespace pennon_desktop
