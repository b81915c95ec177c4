#pragma once
// Starting a game: the address checked on the event loop's thread, the rest
// (access check, page fetch, the player's start) on a start thread.
#include "desktop/launcher/events/event_loop.hpp"
#include "desktop/launcher/start/game.hpp"

#include <optional>
#include <string>

namespace pennon_launcher {

// `parts::play` (declared with the event loop's parts) checks the address
// and starts the start thread, which runs this.
// The start thread's work, on the calling thread.
void run_start(Game game, pennon_url::Url url, std::optional<std::string> cookie, bool after_sign_in, Player player,
               LauncherProxy events, StartRecord record);

// Makes the player's command for the chosen movies and starts it with its
// watcher; every failure ends in a notice.
void start_player(const Game& game, const PageMovies& movies, const std::optional<std::string>& cookie,
                  const Player& player, const LauncherProxy& events, const StartRecord& record);

// `text` in double quotes with backslash escapes, as the log shows a scheme.
std::string quoted_for_log(std::string_view text);

}  // namespace pennon_launcher
