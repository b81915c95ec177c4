#pragma once
// The player's command line and environment for one start.
#include "desktop/launcher/start/game.hpp"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pennon_launcher {

// A child's environment: "NAME=value" entries.
using Environment = std::vector<std::string>;

inline constexpr const char* application_id = "com.orvex.GamesLauncher";
// The access cookie travels here, never on the command line, where every
// local user could read it in /proc.
inline constexpr const char* cookie_variable = "PENNON_LAUNCHER_COOKIE";

// A companion's shown name: its own, else from its path's last segment.
std::string companion_name(const embedded_movie::EmbeddedMovie& companion);

// Every argument after the program, in order.
std::vector<std::string> player_arguments(const PageMovies& movies, const std::optional<std::string>& title,
                                          const Player& player);

// Sets (replacing) or removes a variable.
void set_variable(Environment& env, std::string_view name, std::string_view value);
void remove_variable(Environment& env, std::string_view name);
const char* find_variable(const Environment& env, std::string_view name);

// The player's environment: the host's own library settings back (when the
// launcher runs on a web engine of its own), then the application id, the
// game key, the play time, the marker path and the cookie.
Environment player_environment(const Game& game, std::chrono::system_clock::time_point play_time,
                               const std::optional<std::string>& cookie,
                               const std::optional<std::filesystem::path>& marker);

}  // namespace pennon_launcher
