/*
 * Takes a start from chosen movies to a watched process. The marker file is made first because the
 * environment carries its path, then the player is spawned, registered and handed to a watcher
 * together with the marker. A missing program or a failed spawn ends the start with StartingEnded
 * and a notice instead.
 */
#include "desktop/launcher/players/registers.hpp"
#include "desktop/launcher/players/watcher.hpp"
#include "desktop/launcher/start/play.hpp"
#include "desktop/launcher/start/player_command.hpp"
#include "desktop/launcher/start/spawn_player.hpp"
#include "desktop/launcher/start/starting_file.hpp"

namespace pennon_launcher {

void start_player(const Game& game, const PageMovies& movies, const std::optional<std::string>& cookie,
                  const Player& player, const LauncherProxy& events, const StartRecord& record) {
    // The game's own name wins; the page's title serves when it has none, and both may be missing.
    std::optional<std::string> title = game.name ? game.name : movies.title;
    if (!player.program) {
        events.send(LauncherEvent::StartingEnded{record.id});
        events.send(LauncherEvent::ShowNotice{"Couldn't find The Fraymark Engine."});
        return;
    }
    std::optional<std::filesystem::path> marker;
    // A marker that can't be made doesn't stop the start: the player is started with none.
    if (auto folder = starting_file::folder()) marker = starting_file::make(*folder, record.id);
    Environment env = player_environment(game, record.play_time, cookie, marker);
    auto child = spawn_player(*player.program, player_arguments(movies, title, player), env);
    if (!child) {
        // No player came up to use the marker, so it is removed here; an error in doing so is
        // ignored.
        if (marker) {
            std::error_code ec;
            std::filesystem::remove(*marker, ec);
        }
        std::string message = start_failure_message(*player.program, child.error());
        events.send(LauncherEvent::StartingEnded{record.id});
        events.send(LauncherEvent::ShowNotice{std::move(message)});
        return;
    }
    auto started_at = pennon_platform::now();
    auto started_wall = std::chrono::system_clock::now();
    // The pid and pidfd are read while child still owns the process, since the move into Watched
    // below gives it away.
    auto pid = static_cast<std::uint32_t>(child->pid());
    players::started(pid, child->pidfd());
    players::UNREPORTED.fetch_add(1);
    players::start_watcher(
        players::Watched{events, marker, title, std::move(*child), started_at, started_wall, record.id, pid});
}

}  // namespace pennon_launcher
