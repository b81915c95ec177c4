// The companion's own window in the main window's loop: page scripts move the
// companion, the side window's events go to it, and it draws after the main
// window's turn, its companion ticked with the time since its last tick.
#include "base/log.hpp"
#include "base/panic.hpp"
#include "core/player/player.hpp"
#include "desktop/event_loop.hpp"
#include "desktop/global_preferences.hpp"
#include "desktop/gui/context_menu/close_contract.hpp"
#include "desktop/gui/controller/gui_controller.hpp"
#include "desktop/gui/root/pennon_gui.hpp"
#include "desktop/gui/side_window/companion_window.hpp"
#include "desktop/player/active_player.hpp"
#include "desktop/player/controller.hpp"
#include "desktop/window/main_window.hpp"
#include "desktop/window/window_ops.hpp"

#include <SDL2/SDL.h>

#include <algorithm>

namespace pennon_window {

pennon_gui::CompanionHost MainWindow::companion_host() {
    pennon_gui::CompanionHost host;
    host.main_window = window_;
    host.gui = gui_.get();
    host.players = config_.players;
    host.preferences = std::shared_ptr<const pennon_desktop::GlobalPreferences>(std::shared_ptr<void>(), config_.prefs);
    host.proxy.emplace(config_.user_events ? config_.user_events->weak_from_this()
                                           : std::weak_ptr<pennon_desktop::EventQueue>());
    host.refit_window = [this] { refit_window(); };
    host.fit_viewports = [this] {
        fit_viewports(inner_size());
        schedule_->check_redraw();
    };
    // The main GUI's menu goes before the side window opens one, and when the
    // companion leaves the main window a menu of its pane goes with it.
    host.close_main_menu = [this] { close_main_menu(false); };
    host.close_pane_menu = [this] { close_main_menu(true); };
    if (config_.resources) host.set_icon = [resources = *config_.resources](SDL_Window* w) { set_icon(w, resources); };
    return host;
}

void MainWindow::close_main_menu(bool beside_only) {
    auto& slot = gui_->gui().context_menu;
    if (!slot || (beside_only && slot->owner != pennon_gui::MenuOwner::Beside)) return;
    const pennon_gui::OwnedContextMenu open = std::move(*slot);
    slot.reset();
    if (open.owner == pennon_gui::MenuOwner::Main && player_) {
        std::unique_lock lock(player_->shared().mutex, std::try_to_lock);
        if (!lock.owns_lock()) pennon::panic("Player lock must be available");
        pennon_gui::close_context_menu(open.menu, *player_->shared().player);
    } else if (open.owner == pennon_gui::MenuOwner::Beside && config_.players &&
               pennon_gui::CompanionWindow::kCompanion < config_.players->players().size()) {
        auto& active = *config_.players->players()[pennon_gui::CompanionWindow::kCompanion];
        auto lock = active.lock();
        pennon_gui::close_context_menu(open.menu, active.player());
    }
    request_redraw();
}

void MainWindow::close_side_menu() {
    if (!companion_) return;
    auto host = companion_host();
    companion_->close_menu(host);
}

bool MainWindow::run_page_script(std::string_view script) {
    if (!companion_) companion_ = std::make_unique<pennon_gui::CompanionWindow>();
    companion_->set_companion(config_.players != nullptr && config_.players->players().size() > 1);
    auto host = companion_host();
    return companion_->run_script(script, host);
}

bool MainWindow::side_window_event(const SDL_Event& e) {
    if (!companion_ || !companion_->owns(e)) return false;
    auto host = companion_host();
    companion_->handle_event(e, host);
    return true;
}

void MainWindow::side_window_turn() {
    if (!companion_ || !companion_->window() || !config_.players) return;
    const auto index = pennon_gui::CompanionWindow::kCompanion;
    if (index >= config_.players->players().size()) return;
    const Instant now = pennon_platform::now();
    const double elapsed_ms =
        side_ticked_at_ ? std::chrono::duration<double, std::milli>(now - *side_ticked_at_).count() : 0.0;
    side_ticked_at_ = now;
    // Once sized, the companion ticks with the window's schedule.
    if (!companion_player_) {
        auto& active = *config_.players->players()[index];
        auto lock = active.lock();
        active.player().tick(std::min(elapsed_ms, 200.0));
    }
    auto host = companion_host();
    companion_->redraw(host, 0);
}

}  // namespace pennon_window
