/*
 * Keeps the companion movie's own window in step with the pane that page scripts change. A script
 * or the window's close button changes the pane, and side_moved then closes, opens or keeps the
 * window and has the main window refitted and laid out. Input and redraw checks reach the
 * companion through the player list lent in CompanionHost, and its lock is held while its player
 * is used here. Having no side window is a normal state, in which events and redraws do nothing.
 */
#include "desktop/gui/side_window/companion_window.hpp"

#include "base/log.hpp"
#include "core/player/player.hpp"
#include "desktop/gui/controller/gui_controller.hpp"
#include "desktop/input/desktop_input.hpp"
#include "desktop/player/controller.hpp"

#include <SDL2/SDL.h>

#include <algorithm>

namespace pennon_gui {

namespace {
constexpr const char* kCompanionAppTarget = "pennon_desktop::app";

// SDL keeps the window id in a different union member for each kind of event, so reading it must
// follow the type. An event of another kind gives 0, which SDL doesn't use as a window's id, and
// so belongs to no side window.
std::uint32_t companion_event_window(const SDL_Event& e) {
    switch (e.type) {
        case SDL_WINDOWEVENT: return e.window.windowID;
        case SDL_KEYDOWN:
        case SDL_KEYUP: return e.key.windowID;
        case SDL_TEXTINPUT: return e.text.windowID;
        case SDL_TEXTEDITING: return e.edit.windowID;
        case SDL_MOUSEMOTION: return e.motion.windowID;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: return e.button.windowID;
        case SDL_MOUSEWHEEL: return e.wheel.windowID;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: return e.tfinger.windowID;
        default: return 0;
    }
}
}  // namespace

std::optional<MainWindowFrame> main_window_frame(SDL_Window* window) {
    if (window == nullptr) return std::nullopt;
    int x = 0, y = 0, w = 0, h = 0;
    SDL_GetWindowPosition(window, &x, &y);
    SDL_GetWindowSizeInPixels(window, &w, &h);
    // Without a window manager there is no frame to tell.
    int top = 0, left = 0, bottom = 0, right = 0;
    if (SDL_GetWindowBordersSize(window, &top, &left, &bottom, &right) != 0) top = left = bottom = right = 0;
    MainWindowFrame frame;
    // SDL gives the position of the content, so the borders are taken off to reach the frame's
    // corner. Content at (100, 130) with borders of 30 on top and 4 elsewhere has its frame at
    // (96, 100); 800 by 600 inside becomes 808 by 634 outside.
    frame.x = x - left;
    frame.y = y - top;
    frame.inner_width = w;
    frame.inner_height = h;
    frame.outer_width = w + left + right;
    frame.outer_height = h + top + bottom;
    frame.scale = 1.0;
    return frame;
}

std::optional<ScreenRect> work_area_of(SDL_Window* window) {
    if (window == nullptr) return std::nullopt;
    const int display = SDL_GetWindowDisplayIndex(window);
    SDL_Rect r;
    // The usable bounds leave out areas the desktop keeps for itself, such as a taskbar or dock.
    if (display < 0 || SDL_GetDisplayUsableBounds(display, &r) != 0) return std::nullopt;
    return ScreenRect{r.x, r.y, r.w, r.h};
}

void CompanionWindow::set_companion(bool present) {
    // An existing pane is left as it is, so saying again that there is a companion doesn't undo
    // what scripts have set.
    if (present && !pane_) pane_.emplace();
    if (!present) pane_.reset();
}

bool CompanionWindow::run_script(std::string_view script, CompanionHost& host) {
    if (!pane_ || !pane_->run_script(script)) return false;
    side_moved(host);
    return true;
}

void CompanionWindow::close_side_window(CompanionHost& host) {
    // window_ is null from here on, while the window itself lives until the function returns. That
    // leaves time to close its menu against the companion's player; without such a player the
    // window goes with its menu unclosed.
    auto closing = std::move(window_);
    if (closing && closing->menu_open() && host.players != nullptr && kCompanion < host.players->players().size()) {
        auto& active = *host.players->players()[kCompanion];
        auto lock = active.lock();
        closing->close_context_menu(active.player());
    }
}

void CompanionWindow::refit_check(CompanionHost& host) {
    const bool room = room_for_companion(pane_);
    if (room == fitted_with_companion_) return;
    // Stored before the callback, so a check made from inside it finds nothing changed and doesn't
    // refit again.
    fitted_with_companion_ = room;
    if (host.refit_window) host.refit_window();
}

void CompanionWindow::set_side_viewport(CompanionHost& host) {
    if (!window_ || window_->zero_size() || host.players == nullptr || kCompanion >= host.players->players().size())
        return;
    const auto [w, h] = window_->size();
    pennon_desktop::input::InputLayout layout;
    layout.surface_width = w;
    layout.surface_height = h;
    layout.main = pennon_desktop::input::PaneLayout{0.0, 1.0, std::max(w, 1u), std::max(h, 1u)};
    // The input layout and the player's viewport below come from the same size, so pointer
    // positions match the picture. Any new size has to reach both.
    window_->input().set_layout(layout);
    auto& active = *host.players->players()[kCompanion];
    auto lock = active.lock();
    active.player().set_viewport_dimensions({std::max(w, 1u), std::max(h, 1u), window_->scale_factor()});
    window_->request_redraw();
}

void CompanionWindow::open_side_window(CompanionHost& host) {
    std::optional<SidePosition> position =
        side_window_position(main_window_frame(host.main_window), work_area_of(host.main_window));
    // Starts out as an error, so a missing GUI or proxy takes the same path as a window that
    // couldn't be created.
    std::expected<std::unique_ptr<SideWindow>, pennon::Error> opened =
        std::unexpected(pennon::Error("the main window has no GPU device set"));
    if (host.gui != nullptr && host.proxy)
        opened = SideWindow::new_(*host.gui, position, *host.proxy, host.preferences, host.set_icon);
    if (!opened) {
        PENNON_WARN(kCompanionAppTarget,
                    "Couldn't open a window for the movie beside the main one, which is shown beside it instead: {}",
                    opened.error());
        // No further try: the page's later moves show the companion beside.
        if (pane_) pane_->window_allowed = false;
        return;
    }
    window_ = std::move(*opened);
    // The hook is kept by the window after this call, so whatever it captures must live as long as
    // the window does.
    window_->before_menu = host.close_main_menu;
    set_side_viewport(host);
}

void CompanionWindow::side_moved(CompanionHost& host) {
    if (!own_window_wanted(pane_)) close_side_window(host);
    // Runs before a window is opened, because open_side_window reads the main window's frame to
    // choose a position, and a refit can change that frame.
    refit_check(host);
    if (own_window_wanted(pane_) && !window_) {
        open_side_window(host);
        // A failed opening clears window_allowed, which can put the companion back beside the main
        // movie; this second check then makes room for it.
        refit_check(host);
    }
    if (!shown_beside(pane_) && host.close_pane_menu) host.close_pane_menu();
    if (host.fit_viewports) host.fit_viewports();
}

bool CompanionWindow::owns(const SDL_Event& event) const {
    return window_ != nullptr && companion_event_window(event) == window_->window_id();
}

void CompanionWindow::handle_event(const SDL_Event& event, CompanionHost& host) {
    if (!window_) return;
    const SideEvent outcome = window_->handle_event(event);
    const bool has_companion = host.players != nullptr && kCompanion < host.players->players().size();
    switch (outcome) {
        case SideEvent::Resized: set_side_viewport(host); break;
        case SideEvent::CloseRequested:
            // The close button counts as a move of the pane to Hidden, so the user and the scripts
            // share one path. side_moved may destroy window_, so nothing after it here may rely on
            // the window.
            if (pane_) pane_->placement = pennon_frontend::Placement::Hidden;
            side_moved(host);
            break;
        case SideEvent::ToMovie:
        case SideEvent::PointerMoved: {
            if (!has_companion) break;
            auto& active = *host.players->players()[kCompanion];
            auto lock = active.lock();
            auto& player = active.player();
            if (outcome == SideEvent::PointerMoved) {
                if (auto move = window_->input().pointer_moved(event)) player.handle_event(*move);
            } else {
                window_->input().on_event(event, player);
            }
            // Input can change the picture, so a redraw is requested at once; the player's lock is
            // still held for this question.
            if (player.needs_render()) window_->request_redraw();
            break;
        }
        case SideEvent::Taken:
        case SideEvent::Other: break;
    }
}

void CompanionWindow::close_menu(CompanionHost& host) {
    if (!window_ || !window_->menu_open() || host.players == nullptr || kCompanion >= host.players->players().size())
        return;
    auto& active = *host.players->players()[kCompanion];
    auto lock = active.lock();
    window_->close_context_menu(active.player());
}

void CompanionWindow::request_redraw() {
    if (window_) window_->request_redraw();
}

bool CompanionWindow::redraw(CompanionHost& host, double time_since_tick_ms) {
    if (!window_ || host.gui == nullptr || host.players == nullptr) return false;
    // The window's own request is taken first, and the companion is locked and asked only if there
    // was none.
    bool asked = window_->take_redraw();
    // A new frame of the companion is drawn too.
    if (!asked && kCompanion < host.players->players().size()) {
        auto& active = *host.players->players()[kCompanion];
        auto lock = active.lock();
        // Frames interpolated for smooth motion count as well, or they would be missing from this
        // window.
        asked = active.player().needs_render() || active.player().needs_interpolated_render();
    }
    if (!asked) return false;
    // The lock taken above ended with its block, so it isn't held when render is given the whole
    // player list.
    return window_->render(*host.gui, *host.players, kCompanion, time_since_tick_ms);
}

}  // namespace pennon_gui
