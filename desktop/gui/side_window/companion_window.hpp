#pragma once
// The application's side of the companion's own window: the companion's
// placement as page scripts move it, the side window opened beside the main
// window when one is wanted and dropped when not, and the routing of the
// side window's events to it and to the companion's player.
#include "desktop/gui/side_window/side_display.hpp"
#include "desktop/gui/side_window/side_window.hpp"

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

namespace pennon_gui {

// What the main window lends for a move or an event.
struct CompanionHost {
    SDL_Window* main_window = nullptr;
    GuiController* gui = nullptr;
    pennon_player::PlayerController* players = nullptr;
    std::shared_ptr<const pennon_desktop::GlobalPreferences> preferences;
    std::optional<pennon_desktop::EventLoopProxy> proxy;
    // The main window fitted again for the room it keeps for the companion
    // (left alone when the user sized it).
    std::function<void()> refit_window;
    // The panes laid out for the main window's inner size, then a redraw check.
    std::function<void()> fit_viewports;
    // Closes the main GUI's menu of the companion's pane, if one is open
    // (the context menu's hook).
    std::function<void()> close_pane_menu;
    std::function<void(SDL_Window*)> set_icon;
    // Closes the main GUI's open menu, whoever's it is, before the side
    // window opens one.
    std::function<void()> close_main_menu;
};

class CompanionWindow {
public:
    // The companion in the main window's player list (the first companion).
    static constexpr std::size_t kCompanion = 1;

    // Without a companion there is no pane, and every script is refused.
    void set_companion(bool present);
    const CompanionPane& pane() const { return pane_; }

    // A page script: true when it was one of the pane's calls, after which
    // the windows were laid out again.
    bool run_script(std::string_view script, CompanionHost& host);
    // After a move of the pane: the side window closed, opened or kept, and
    // the main window refitted and laid out.
    void side_moved(CompanionHost& host);

    // Whether the event belongs to the side window.
    bool owns(const SDL_Event& event) const;
    // One of the side window's events; the companion gets its input.
    void handle_event(const SDL_Event& event, CompanionHost& host);
    // A frame of the side window when it asked for one or the companion has
    // a new picture; true when presented.
    bool redraw(CompanionHost& host, double time_since_tick_ms);
    // Its picture changed: the side window draws at its next redraw.
    void request_redraw();
    // Closes the side window's open menu against the companion (before the
    // main window opens one).
    void close_menu(CompanionHost& host);

    SideWindow* window() { return window_.get(); }
    bool fitted_with_companion() const { return fitted_with_companion_; }
    void set_fitted_with_companion(bool fitted) { fitted_with_companion_ = fitted; }

private:
    void close_side_window(CompanionHost& host);
    void open_side_window(CompanionHost& host);
    void refit_check(CompanionHost& host);
    void set_side_viewport(CompanionHost& host);

    CompanionPane pane_;
    std::unique_ptr<SideWindow> window_;
    bool fitted_with_companion_ = false;
};

// The main window's frame and its display's work area, as the window system
// gives them; none where it can't tell.
std::optional<MainWindowFrame> main_window_frame(SDL_Window* window);
std::optional<ScreenRect> work_area_of(SDL_Window* window);

}  // namespace pennon_gui
