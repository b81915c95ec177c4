#pragma once
// What the event loop uses of the launcher's other parts: the window with its
// web view, the sign-in window, the tray, starting games and their processes,
// the player cache and the reports. The loop sees them only through these.
#include "base/error.hpp"
#include "desktop/launcher/events/event_loop.hpp"
#include "desktop/launcher/events/game.hpp"
#include "desktop/launcher/events/player.hpp"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct _GtkWindow;

namespace pennon_launcher {

namespace parts {

// The launcher window, its web view and web context.
class View {
public:
    virtual ~View() = default;
    virtual std::string title() const = 0;
    // Visible, de-miniaturised, focused.
    virtual void show() = 0;
    virtual void hide() = 0;
    // Errors are ignored.
    virtual void run_script(const std::string& script) = 0;
    virtual void clear_browsing_data() = 0;
    // The access cookie the web view would send to the address.
    virtual std::optional<std::string> access_cookie(const std::string& address) = 0;
    // The parent of message boxes; null without a window.
    virtual _GtkWindow* gtk_window() = 0;
};

struct ViewSetup {
    std::string page;
    std::string script;
    std::string version;
    LauncherProxy proxy;
    // A close request of the launcher window, on the main thread.
    std::function<void()> on_close;
    // The application is reopened.
    std::function<void()> on_reopen;
};

// Clears the caches when the version changed, makes the window and the web
// view. None: the page-unavailable path has run and the launcher exits with 70.
std::unique_ptr<View> make_view(const ViewSetup& setup);

struct ScriptSettings {
    bool smooth_motion = false, auto_scale = false, softer_edges = false, exit_to_tray = false;
};
// The page script with its substitutions.
std::string prepare_page_script(const std::string& page, const ScriptSettings& settings);

// The sign-in window of one game.
class SignIn {
public:
    virtual ~SignIn() = default;
    virtual const Game& game() const = 0;
    // The access cookie its web view would send to the address.
    virtual std::optional<std::string> access_cookie(const std::string& address) = 0;
};
// `on_close`: a close request of the sign-in window, on the main thread.
std::expected<std::unique_ptr<SignIn>, pennon::Error> open_sign_in(const Game& game, const std::string& address,
                                                                   View& view, LauncherProxy proxy,
                                                                   std::function<void()> on_close);

// Hands a non-game address to the system browser.
void open_outside(const std::string& address);

// The report-request watcher's thread.
void start_report_watcher(LauncherProxy proxy);
// Bodies of the report threads the loop starts: they post ReportDone and
// ReportPreviewReady.
void send_report(std::shared_ptr<const reports::Manual> form, LauncherProxy proxy);
void preview_report(const std::string& game, const std::string& reason, LauncherProxy proxy);

// The tray icon and its menu.
class Tray {
public:
    virtual ~Tray() = default;
    virtual void set_games(const std::vector<std::pair<std::string, std::string>>& games) = 0;
    virtual void set_smooth_motion(bool on) = 0;
};
// None when the tray can't be made.
std::unique_ptr<Tray> tray_icon(LauncherProxy proxy);

struct StartRecord {
    std::uint64_t id = 0;
    std::chrono::system_clock::time_point play_time;
};
// Checks the game's address and starts its start thread; false when it
// didn't start (the user was told).
bool play(const Game& game, std::optional<std::string> cookie, bool after_sign_in, const Player& player,
          LauncherProxy proxy, StartRecord record);

// Clears the players' download cache on a thread of its own; posts CacheCleared.
void clear_player_cache(LauncherProxy proxy);

}  // namespace parts

namespace players {
// Games started whose PlayerEnded the loop hasn't had yet.
extern std::atomic<std::uint64_t>& UNREPORTED;
// Closes every running game process and waits for them.
void close_all();
}  // namespace players

}  // namespace pennon_launcher
