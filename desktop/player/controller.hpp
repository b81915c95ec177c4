#pragma once
// The players of the main window: the main movie and its companions (each
// its own player, shown one at a time as tabs), which of them gets the
// window's input, and the pointer and focus moves between panes.
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/input/player_event.hpp"
#include "desktop/player/active_player.hpp"

namespace pennon_player {

// A player behind its held lock.
struct LockedPlayer {
    std::unique_lock<std::mutex> guard;
    ActivePlayer* player = nullptr;
    pennon_core::Player& core() const { return player->player(); }
};

class PlayerController {
public:
    // What every player of a launch shares; the view is each new player's.
    struct Shared {
        pennon_desktop::EventLoopProxy proxy;
        const pennon_desktop::GlobalPreferences* prefs = nullptr;
        std::weak_ptr<TaskPool> tasks;
        RendererMaker renderer = make_cpu_renderer;
        Providers providers;
    };
    explicit PlayerController(Shared shared) : shared_(std::move(shared)) {}

    // Replaces every player with the main movie's and its companions'.
    void create(const LaunchOptions& launch, ContentDescriptor movie, RendererSetup view);
    void close();

    // The player shown in a pane (any pane but 1 is the main pane).
    std::optional<LockedPlayer> pane(std::size_t pane);
    // Whether the pane's player handled the event; false when dropped.
    bool handle_pane_event(std::size_t pane, pennon_core::PlayerEvent event);
    void send_to_all(const pennon_core::PlayerEvent& event);
    void set_pointer(std::size_t pane);
    void cursor_left(std::size_t window);
    void set_window_focus(bool focused);
    bool needs_interpolated_render();

    const std::vector<std::unique_ptr<ActivePlayer>>& players() const { return players_; }
    ActivePlayer* current_player() { return current_ < players_.size() ? players_[current_].get() : nullptr; }
    std::size_t current_index() const { return current_; }
    // The player shown in the main pane, chosen by its movie tab; false past the list.
    bool select(std::size_t index) {
        if (index >= players_.size()) return false;
        current_ = index;
        return true;
    }
    bool has_player(PlayerId id) const;
    std::size_t pointer_pane() const { return pointer_pane_; }
    std::size_t focus_pane() const { return focus_pane_; }
    // Whether the first companion is drawn beside the main movie.
    bool side_pane_beside() const { return beside_; }

private:
    std::optional<LockedPlayer> locked(ActivePlayer* p);

    Shared shared_;
    std::vector<std::unique_ptr<ActivePlayer>> players_;
    std::size_t current_ = 0;
    std::size_t focus_pane_ = 0, pointer_pane_ = 0, press_pane_ = 0;
    bool announce_gamepads_ = true;
    bool beside_ = false;
};

// The companion's parameters: its URL's query read as a form.
std::vector<std::pair<std::string, std::string>> form_pairs(const pennon_url::Url& url);

}  // namespace pennon_player
