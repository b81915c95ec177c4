#pragma once
// What the event loop does with each turn: the starting deadlines first, then
// the first-turn set-up, window closes and the launcher events.
#include "desktop/launcher/events/event_loop.hpp"
#include "desktop/launcher/state/launcher_state.hpp"

#include <optional>
#include <string>

namespace pennon_launcher {

class LauncherHandler {
public:
    LauncherHandler(LauncherState& state, LauncherLoop& loop) : state_(state), loop_(loop) {}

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
};

// The page script that tells the page about a starting game.
std::string starting_script(const std::string& address, const std::optional<std::string>& name, bool on);
// The first line of a notice, as its log line shows it.
std::string notice_first_line(const std::string& text);
// Lowers the count of unreported games by one unless it is 0; the count left.
std::uint64_t lower_unreported(std::atomic<std::uint64_t>& count);

}  // namespace pennon_launcher
