#include "desktop/player/controller.hpp"

#include "core/local_connection/bus.hpp"
#include "core/player/player.hpp"

namespace pennon_player {
namespace {

std::string form_decode(std::string_view s) {
    std::string plus(s);
    for (char& c : plus)
        if (c == '+') c = ' ';
    return pennon_url::percent_decode(plus);
}

}  // namespace

std::vector<std::pair<std::string, std::string>> form_pairs(const pennon_url::Url& url) {
    std::vector<std::pair<std::string, std::string>> out;
    const auto& query = url.query();
    if (!query) return out;
    std::string_view q = *query;
    while (!q.empty()) {
        const auto amp = q.find('&');
        std::string_view part = q.substr(0, amp);
        q = amp == std::string_view::npos ? std::string_view() : q.substr(amp + 1);
        if (part.empty()) continue;
        const auto eq = part.find('=');
        if (eq == std::string_view::npos) out.emplace_back(form_decode(part), std::string());
        else out.emplace_back(form_decode(part.substr(0, eq)), form_decode(part.substr(eq + 1)));
    }
    return out;
}

void PlayerController::close() {
    players_.clear();
    beside_ = false;
    current_ = 0;
    focus_pane_ = pointer_pane_ = press_pane_ = 0;
}

void PlayerController::create(const LaunchOptions& launch, ContentDescriptor movie, RendererSetup view) {
    close();
    std::vector<std::unique_ptr<ActivePlayer>> list;
    // The window's players meet on one LocalConnection bus; a movie alone has none.
    std::shared_ptr<pennon_core::BusState> bus;
    if (!launch.companions.empty()) bus = std::make_shared<pennon_core::BusState>();
    const bool beside = !launch.companions.empty() && launch.companion_beside;
    auto make = [&](LaunchOptions options, ContentDescriptor what, Role role) {
        PlayerArgs args{std::move(options), shared_.proxy,    std::move(what), shared_.prefs, shared_.tasks, role, view,
                        shared_.renderer,   shared_.providers};
        args.local_connection_bus = bus;
        list.push_back(ActivePlayer::make(std::move(args)));
    };
    make(launch, std::move(movie), Role::Main);
    for (const auto& companion : launch.companions) {
        LaunchOptions o = launch;
        o.player.parameters = form_pairs(companion.url);
        o.player.base_url.reset();
        o.player.spoof_url.reset();
        o.title = companion.name;
        o.companions.clear();
        o.fullscreen = false;
        o.companion_beside = false;
        // Only the first companion goes beside the main movie.
        const Role role = beside && list.size() == 1 ? Role::Side : Role::Tab;
        make(std::move(o), ContentDescriptor{companion.url, std::nullopt}, role);
    }
    players_ = std::move(list);
    beside_ = beside;
    current_ = 0;
    focus_pane_ = pointer_pane_ = press_pane_ = 0;
    announce_gamepads_ = true;
}

bool PlayerController::has_player(PlayerId id) const {
    for (const auto& p : players_)
        if (p->id() == id) return true;
    return false;
}

std::optional<LockedPlayer> PlayerController::locked(ActivePlayer* p) {
    if (!p) return std::nullopt;
    return LockedPlayer{p->lock(), p};
}

std::optional<LockedPlayer> PlayerController::pane(std::size_t pane) {
    // The main window routes the side pane itself (its beside pane and the
    // side window know where the companion is shown): here pane 1 has none.
    if (pane == 1) return std::nullopt;
    return locked(current_player());
}

bool PlayerController::handle_pane_event(std::size_t pane_number, pennon_core::PlayerEvent event) {
    auto p = pane(pane_number);
    if (!p) return false;
    if (p->core().paused()) return false;
    return p->core().handle_event(std::move(event));
}

void PlayerController::send_to_all(const pennon_core::PlayerEvent& event) {
    for (auto& player : players_) {
        auto p = locked(player.get());
        p->core().handle_event(event);
    }
}

void PlayerController::set_pointer(std::size_t pane_number) {
    if (pane_number == pointer_pane_) return;
    if (pane_number != 0) return;  // the side pane is the main window's to route
    if (auto old = pane(pointer_pane_)) {
        old->core().handle_event(pennon_core::player_event::MouseLeave{});
        old->core().set_mouse_in_stage(false);
    }
    pointer_pane_ = pane_number;
    if (auto now = pane(pointer_pane_)) now->core().set_mouse_in_stage(true);
}

void PlayerController::cursor_left(std::size_t window) {
    if (window != pointer_pane_ && window != 0) return;
    if (auto p = pane(pointer_pane_)) p->core().set_mouse_in_stage(false);
    handle_pane_event(pointer_pane_, pennon_core::player_event::MouseLeave{});
}

void PlayerController::set_window_focus(bool focused) {
    if (!focused) {
        handle_pane_event(1, pennon_core::player_event::FocusLost{});
        return;
    }
    if (focus_pane_ != 0) handle_pane_event(1, pennon_core::player_event::FocusGained{});
    // With focus on the main pane and no side pane visible, nothing moves.
}

bool PlayerController::needs_interpolated_render() {
    if (auto p = locked(current_player())) return p->core().needs_interpolated_render();
    return false;
}

}  // namespace pennon_player
