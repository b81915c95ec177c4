#pragma once
// What the event loop does with each turn: the starting deadlines first, then
// the first-turn set-up, window closes and the launcher events.
#include "base/error.hpp"
#include "desktop/launcher/events/event_loop.hpp"
#include "desktop/launcher/state/launcher_state.hpp"

#include <optional>
#include <string>

namespace pennon_launcher {

// The other parts as the handler calls them; tests put their own in.
struct HandlerParts {
    std::function<std::unique_ptr<parts::Tray>(LauncherProxy)> tray_icon = parts::tray_icon;
    std::function<bool(const Game&, std::optional<std::string>, bool, const Player&, LauncherProxy, parts::StartRecord)>
        play = parts::play;
    std::function<void()> close_all = players::close_all;
    std::function<void(const std::string&)> open_outside = parts::open_outside;
    std::function<void(LauncherProxy)> clear_player_cache = parts::clear_player_cache;
    std::function<std::expected<std::unique_ptr<parts::SignIn>, pennon::Error>(
        const Game&, const std::string&, parts::View&, LauncherProxy, std::function<void()>)>
        open_sign_in = parts::open_sign_in;
};

class LauncherHandler {
public:
    LauncherHandler(LauncherState& state, LauncherLoop& loop, HandlerParts parts = {})
        : state_(state), loop_(loop), parts_(std::move(parts)) {}

    // One call of the loop.
    void handle(LauncherLoop::Call call);
    // A close request of the launcher window.
    void close_requested();
    // A close request of the sign-in window.
    void sign_in_close_requested();
    // The application is opened again.
    void reopened();

private:
    void before_each();
    void first_turn();
    void event(LauncherEvent&& event);
    void play(const Game& game);
    void signed_in();
    void setting(std::size_t which, std::optional<bool> value);
    void notice_box(const std::string& text, bool warning);
    void unlinger();
    void show_starting(const std::string& address, const std::optional<std::string>& name, bool on);
    void script(const std::string& text);

    LauncherState& state_;
    LauncherLoop& loop_;
    HandlerParts parts_;
};

// The page script that tells the page about a starting game.
std::string starting_script(const std::string& address, const std::optional<std::string>& name, bool on);
// The first line of a notice, as its log line shows it.
std::string notice_first_line(const std::string& text);
// Lowers the count of unreported games by one unless it is 0; the count left.
std::uint64_t lower_unreported(std::atomic<std::uint64_t>& count);

}  // namespace pennon_launcher
