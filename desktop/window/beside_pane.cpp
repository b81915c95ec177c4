// The companion shown beside the main movie, as pane 1 of the main window:
// its player joins the schedule once its movie is sized, the window's width
// is shared between the two movies, and pointer, buttons and keys go to the
// pane they belong to.
#include "base/panic.hpp"
#include "core/player/player.hpp"
#include "desktop/gui/controller/gui_controller.hpp"
#include "desktop/gui/movie/fit_view.hpp"
#include "desktop/gui/movie_creation/movie_targets.hpp"
#include "desktop/gui/side_window/companion_window.hpp"
#include "desktop/input/desktop_input.hpp"
#include "desktop/player/active_player.hpp"
#include "desktop/window/main_window.hpp"

#include <SDL2/SDL.h>

namespace pennon_window {

namespace {

// Runs `f` on the core player behind `p` with its lock held.
template <class F>
void with_core_player(CorePlayer* p, F&& f) {
    if (!p) return;
    std::unique_lock lock(p->shared().mutex, std::try_to_lock);
    if (!lock.owns_lock()) pennon::panic("Player lock must be available");
    f(*p->shared().player);
}

}  // namespace

void MainWindow::companion_sized(std::unique_ptr<CorePlayer> companion) {
    companion_player_ = std::move(companion);
    companion_player_->set_cpu_figures(config_.cpu_figures);
    tell_screen_sizes(*companion_player_);
    if (player_) {
        schedule_->players.resize(1);
        schedule_->players.push_back(companion_player_.get());
    }
    // The pane exists, hidden, from the start: the window makes room for it
    // unless the page last chose a window of its own.
    if (!companion_) companion_ = std::make_unique<pennon_gui::CompanionWindow>();
    companion_->set_companion(true);
    companion_->set_fitted_with_companion(pennon_gui::room_for_companion(companion_->pane()));
    refit_window();
    fit_viewports(inner_size());
    request_redraw();
}

std::optional<SizeF> MainWindow::beside_size() const {
    if (!companion_player_ || !companion_ || !pennon_gui::shown_beside(companion_->pane())) return std::nullopt;
    const MovieInfo& m = companion_player_->movie();
    if (!(m.width > 0) || !(m.height > 0)) return std::nullopt;
    return SizeF{m.width, m.height};
}

void MainWindow::place_panes(Size inner, double band) {
    const bool beside = panes_.side.has_value() && companion_player_ != nullptr;
    schedule_->beside_shown = beside;
    if (gui_ && panes_.main) {
        gui_->main_placement =
            pennon_gui::Placement{panes_.main->start, panes_.main->end, panes_.main->width, panes_.main->height};
        if (beside)
            gui_->beside_placement =
                pennon_gui::Placement{panes_.side->start, panes_.side->end, panes_.side->width, panes_.side->height};
        else gui_->beside_placement.reset();
    }
    if (!beside) {
        // The pane went: the pointer and the focus come back to the main movie.
        if (pointer_pane_ == 1) pointer_to_pane(0);
        if (focus_pane_ == 1) {
            focus_pane_ = 0;
            with_core_player(companion_player_.get(),
                             [](pennon_core::Player& p) { p.handle_event(pennon_core::player_event::FocusLost{}); });
            with_core_player(player_.get(),
                             [](pennon_core::Player& p) { p.handle_event(pennon_core::player_event::FocusGained{}); });
        }
        return;
    }
    companion_player_->set_viewport({panes_.side->width, panes_.side->height}, scale_);
    if (pennon_player::ActivePlayer* active = companion_player_->active(); active && gui_) {
        // As the main view: taken at its new viewport before the next drawing.
        auto lock = active->lock();
        (void)gui_->movie_targets().frame(1, *active);
        if (pennon_gui::MovieTarget* target = gui_->movie_targets().at(1))
            pennon_gui::fit_movie_view(target->presenter);
    }
    if (side_input_)
        side_input_->set_layout({static_cast<double>(inner.first), static_cast<double>(inner.second), scale_, band,
                                 pennon_desktop::input::PaneLayout{panes_.side->start, panes_.side->end,
                                                                   panes_.side->width, panes_.side->height}});
}

std::size_t MainWindow::pane_at(double x) const {
    if (!panes_.side || !panes_.main || !companion_player_) return 0;
    // SDL's window coordinates to physical pixels; the split is where the main pane ends.
    const double split = panes_.main->end * static_cast<double>(inner_size().first);
    return x * scale_ >= split ? 1 : 0;
}

void MainWindow::pointer_to_pane(std::size_t pane) {
    if (pane == pointer_pane_) return;
    CorePlayer* old = pointer_pane_ == 1 ? companion_player_.get() : player_.get();
    with_core_player(old, [](pennon_core::Player& p) {
        p.handle_event(pennon_core::player_event::MouseLeave{});
        p.set_mouse_in_stage(false);
    });
    pointer_pane_ = pane;
    with_core_player(pane == 1 ? companion_player_.get() : player_.get(),
                     [](pennon_core::Player& p) { p.set_mouse_in_stage(true); });
}

bool MainWindow::to_panes(const SDL_Event& e) {
    const bool beside = panes_.side.has_value() && companion_player_ != nullptr && side_input_ != nullptr;
    std::size_t pane = focus_pane_;
    if (e.type == SDL_MOUSEBUTTONDOWN) pane = press_pane_ = pane_at(e.button.x);
    else if (e.type == SDL_MOUSEBUTTONUP) pane = press_pane_;
    else if (e.type == SDL_MOUSEWHEEL) pane = pointer_pane_;
    else if (e.type == SDL_FINGERDOWN || e.type == SDL_FINGERMOTION || e.type == SDL_FINGERUP) pane = 0;
    if (!beside) pane = 0;
    if (e.type == SDL_MOUSEBUTTONDOWN && pane != focus_pane_) {
        // A press gives its pane the keyboard.
        with_core_player(focus_pane_ == 1 ? companion_player_.get() : player_.get(),
                         [](pennon_core::Player& p) { p.handle_event(pennon_core::player_event::FocusLost{}); });
        focus_pane_ = pane;
        with_core_player(pane == 1 ? companion_player_.get() : player_.get(),
                         [](pennon_core::Player& p) { p.handle_event(pennon_core::player_event::FocusGained{}); });
    }
    if (pane == 0) return to_player(e);
    bool handled = false;
    with_core_player(companion_player_.get(), [&](pennon_core::Player& p) { handled = side_input_->on_event(e, p); });
    return handled;
}

void MainWindow::refit_window() {
    // Left alone once the user sized the window, and when maximized or in full screen.
    if (!player_ || !asked_size_ || inner_size() != *asked_size_) return;
    if ((SDL_GetWindowFlags(window_) & (SDL_WINDOW_MAXIMIZED | SDL_WINDOW_FULLSCREEN)) != 0) return;
    (void)fit_window(false);
}

}  // namespace pennon_window
