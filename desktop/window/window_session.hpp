#pragma once
// The movie given on the command line played in the main window: the player
// controller builds its players (again when the movie restarts), the root
// movie loads through the main-thread task pool, the window is fitted to it,
// and each turn of the window is followed by the woken tasks. When it ends,
// the window goes first and late events are drained on the main thread.
#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>

#include "base/error.hpp"
#include "desktop/player/content.hpp"
#include "desktop/player/launch_options.hpp"
#include "desktop/startup.hpp"
#include "desktop/window/core_player.hpp"
#include "desktop/window/schedule.hpp"
#include "swf/container.hpp"

namespace pennon_desktop {
class GlobalPreferences;
class EventQueue;
namespace host {
struct WindowSlot;
}
}  // namespace pennon_desktop
namespace pennon_player {
class ActivePlayer;
class PlayerController;
class TaskPool;
using PlayerId = std::uint64_t;
}  // namespace pennon_player

namespace pennon_gui {
class GuiController;
}

namespace pennon_window {

class MainWindow;
class CorePlayer;

// Why a session didn't start: the error, and whether it is the movie that
// didn't load (rather than the window system or the player).
struct StartError {
    pennon::Error error;
    bool movie_not_loaded = false;
};

class WindowSession {
public:
    // Loads the movie and opens the window fitted to it. A movie that doesn't
    // load opens the window without a player, its message dialog in the loop.
    static std::expected<std::unique_ptr<WindowSession>, StartError> start(
        const pennon_desktop::GlobalPreferences& prefs, pennon_desktop::EventQueue& loop);
    ~WindowSession();

    // One turn of the window (at most `max_wait` of waiting), then the woken tasks.
    void turn(std::optional<Duration> max_wait = std::nullopt);
    bool exiting() const;
    MainWindow& window() { return *window_; }
    pennon_player::PlayerController& controller() { return *controller_; }

private:
    WindowSession(const pennon_desktop::GlobalPreferences& prefs, pennon_desktop::EventQueue& loop);
    // A movie in place of the playing one, with the options it is opened with.
    bool open(pennon_player::ContentDescriptor content, pennon_player::LaunchOptions options);
    bool restart();
    // The current main player for the window once its header told its size.
    std::unique_ptr<CorePlayer> main_sized(const swf::HeaderExt& header);
    // The movie made on the window's graphics, loaded, and its main player;
    // none when the root movie failed to load.
    std::expected<std::unique_ptr<CorePlayer>, pennon::Error> make_movie(pennon_gui::GuiController& gui);
    std::unique_ptr<CorePlayer> select_tab(std::size_t index);
    // The companion of the side pane, once its movie's header came.
    std::unique_ptr<CorePlayer> companion_sized(const swf::HeaderExt& header);
    // The pool's woken tasks and those their polls wake, a few rounds.
    void run_woken();
    // Polls the woken loads, waiting on the loop between them, until the main
    // player's root movie is in or failed (or the program is to end).
    void wait_for_root_movie(pennon_player::ActivePlayer& main,
                             const std::function<bool(pennon_player::PlayerId)>& alive);

    const pennon_desktop::GlobalPreferences& prefs_;
    pennon_desktop::EventQueue& loop_;
    pennon_desktop::startup::Startup startup_;
    std::shared_ptr<pennon_player::TaskPool> tasks_;
    std::shared_ptr<pennon_desktop::host::WindowSlot> slot_;
    std::unique_ptr<pennon_player::PlayerController> controller_;
    pennon_player::LaunchOptions launch_;
    std::optional<pennon_player::ContentDescriptor> content_;
    // The window's GUI controller while the window exists: the players' renderers draw into its views.
    pennon_gui::GuiController* gui_ = nullptr;
    std::optional<MovieInfo> main_movie_;
    std::unique_ptr<MainWindow> window_;
    bool first_frame_ = false;
    // The root movie given didn't load; the window shows its message alone.
    bool load_failed_ = false;
};

}  // namespace pennon_window
