#pragma once
// The player's main window on SDL2: the window fitted to the movie, its events
// (resizes, moves, visibility, focus, close, pointer moves; the GUI first), the
// display clock, the GUI controller that draws it on the GPU and the schedule,
// and the turn of the loop that ties them.
#include <atomic>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "base/error.hpp"
#include "core/player/system_info.hpp"
#include "desktop/player/launch_options.hpp"
#include "desktop/window/core_player.hpp"
#include "desktop/window/display_clock.hpp"
#include "desktop/window/fitting.hpp"
#include "desktop/window/remembered_sizes.hpp"
#include "desktop/window/schedule.hpp"
#include "desktop/window/screens.hpp"
#include "frontend-utils/content.hpp"
#include "swf/container.hpp"
#include "url/url.hpp"

struct SDL_Window;
union SDL_Event;
namespace pennon_gui {
class GuiController;
class CompanionWindow;
struct CompanionHost;
}  // namespace pennon_gui
namespace pennon_frontend {
class SystemFonts;
}
namespace pennon_player {
class PlayerController;
}
namespace pennon_desktop {
class GlobalPreferences;
class EventQueue;
struct UserEvent;
namespace input {
class DesktopInput;
}
namespace host {
struct WindowSlot;
}
}  // namespace pennon_desktop

namespace pennon_window {

class LoopWake;

class GamepadStart;

// What the window asks of the application that builds its players.
struct MovieHost {
    // Starts the last movie again (its new player comes with its
    // MovieSized event); false when no movie was started.
    std::function<bool()> restart;
    // Starts a movie in place of the playing one, with its options (its new
    // player comes with its MovieSized event); false when it didn't start.
    std::function<bool(pennon_frontend::ContentDescriptor, pennon_player::LaunchOptions)> open;
    // Lets go of every player.
    std::function<void()> close;
    // The main player to show once its movie's header came (MovieSized);
    // none when there is no main player now.
    std::function<std::unique_ptr<CorePlayer>(const swf::HeaderExt&)> sized;
    // The player of the movie tab chosen in the GUI; none when there is no such tab.
    std::function<std::unique_ptr<CorePlayer>(std::size_t)> select_tab;
    // The companion of the side pane once its movie's header came
    // (CompanionSized); none when the launch has no side pane.
    std::function<std::unique_ptr<CorePlayer>(const swf::HeaderExt&)> companion_sized;
    // Runs the players' tasks woken so far (a load's answer), right after
    // the wait, before the turn's redraw and tick.
    std::function<void()> woken;
};

struct WindowConfig {
    pennon_url::Url url;
    const pennon_desktop::GlobalPreferences* prefs = nullptr;  // sizes kept and remembered, rates
    pennon_desktop::EventQueue* user_events = nullptr;         // the process's PennonEvents
    // The main player, made once the window's graphics are set up (its
    // renderer draws into a view of the GUI controller's movie targets).
    std::function<std::expected<std::unique_ptr<CorePlayer>, pennon::Error>(pennon_gui::GuiController&)> make_player{};
    // The players of the window, handed to GPU-loss recovery at each redraw.
    pennon_player::PlayerController* players = nullptr;
    // The command line's full-screen switch and movie area.
    bool fullscreen = false;
    std::optional<double> width{}, height{};
    // Filled with the window while it exists, for players made before it.
    std::shared_ptr<pennon_desktop::host::WindowSlot> window_slot{};
    MovieHost host{};
    // Where the application's icon is looked for; none: no icon.
    std::optional<std::filesystem::path> resources{};
    // Thread CPU times kept for the bench (none in the player).
    CpuFigures cpu_figures = CpuFigures::None;
};

// Whether the window waits for its movie's size to fit itself.
enum class FitState : std::uint8_t { Waiting, LoadFailed, Settled };

// Raised by other threads; acted on by the tick on the main thread, where the
// window and audio queries of SDL may be made.
struct MainThreadFlags {
    std::atomic<bool> refresh_recheck{false};
};

class MainWindow final : public WindowSurface {
public:
    static std::expected<std::unique_ptr<MainWindow>, pennon::Error> open(const WindowConfig& config);
    ~MainWindow() override;

    // One turn of the loop: waits until the next deadline or event (at most
    // `max_wait` when given), handles the events, redraws when asked, then the
    // tick's work.
    void turn(std::optional<Duration> max_wait = std::nullopt);
    bool exiting() const { return exiting_; }
    // The exit path of a close request: the window's size is remembered first.
    void close_requested();

    SDL_Window* window() const { return window_; }
    pennon_gui::GuiController& gui() { return *gui_; }
    std::uint32_t window_id() const;
    WindowSchedule& schedule() { return *schedule_; }
    CorePlayer& player() { return *player_; }
    bool has_player() const { return player_ != nullptr; }
    FitState fit_state() const { return fit_state_; }
    // The movie's new player once its size is known: the window is fitted to
    // it unless the user sized the window, and the movie starts.
    void movie_sized(std::unique_ptr<CorePlayer> player);
    // The switches of the renderers and of smooth motion, as last set.
    bool lower_resolution() const { return auto_scale_; }
    bool softer_edges() const { return softer_edges_; }
    const Panes& panes() const { return panes_; }
    std::optional<Size> asked_size() const { return asked_size_; }
    Size inner_size() const;
    MainThreadFlags& flags() { return flags_; }
    // The thread CPU time spent presenting so far (the performance figures).
    double present_cpu_ms() const { return present_cpu_ms_; }
    void set_cpu_figures(CpuFigures figures) {
        config_.cpu_figures = figures;
        if (player_) player_->set_cpu_figures(figures);
    }
    pennon_desktop::input::DesktopInput& input() { return *input_; }
    // Hands one SDL event to the window (tests push theirs through SDL too).
    void handle_event(const SDL_Event& e);
    // A page script: true when it moved the companion's pane (side_window_hook).
    bool run_page_script(std::string_view script);
    // The companion's own window while it is open.
    pennon_gui::CompanionWindow* companion() { return companion_.get(); }

private:
    explicit MainWindow(const WindowConfig& config);
    void request_redraw() override { redraw_pending_ = true; }
    bool present(bool main_rendered) override;
    bool device_ready() override;
    bool gui_repaint_due(Instant now) const override;
    bool gpu_kept_up() override;
    bool gpu_idle() override;
    Duration wait_for_gpu() override;
    ScreenTimes screen_times() const override;
    std::string graphics_api() const override;
    bool has_focus() const override;
    void fit_viewports(Size inner);
    // The main player's view grown to its drawn size.
    void fit_main_view();
    FitInput fit_input(SizeF movie) const;
    void update_refresh_rate();
    // Measures the screens under the window and tells the players when they changed.
    void update_screen_size();
    void tell_screen_sizes(CorePlayer& player);
    // The report's display section, once the window is shown.
    void note_shown_screen();
    void track_fullscreen();
    void check_startup_size(Size now_size);
    void window_event(const SDL_Event& e);
    void user_event();
    void user_event(const pennon_desktop::UserEvent& e);
    void set_player(std::unique_ptr<CorePlayer> player);
    // Asks the window for the movie's fitted size; true when it has it now.
    bool fit_window(bool use_kept);
    // A right press takes what was saved meanwhile (by another window of the
    // program, say): the three switches, applied where they differ.
    // The menus' and dialogs' requests to open a movie: a pick first, or the content given.
    void take_menu_request();
    // The old player goes first; the new one comes with its size.
    void open_movie(pennon_frontend::ContentDescriptor content, pennon_player::LaunchOptions options);
    void await_new_movie(bool started);
    void take_saved_choices();
    void set_switch(const pennon_desktop::UserEvent& e);
    // An input event to the main player; true when the player may want a picture.
    bool to_player(const SDL_Event& e);
    WindowState state() const;
    // The companion's own window (side_window_hook): its events, and its
    // turn after the main window's, with the companion ticked.
    pennon_gui::CompanionHost companion_host();
    bool side_window_event(const SDL_Event& e);
    // One menu is open at a time: the main GUI's (or only one of the pane
    // beside) and the side window's close before the other opens.
    void close_main_menu(bool beside_only);
    void close_side_menu();
    void side_window_turn();
    // The companion beside the main movie (beside_pane.cpp): its player once
    // sized, whether pane 1 shows it, the pane under a window position, the
    // input of its pane, and the window fitted again with room for it.
    void companion_sized(std::unique_ptr<CorePlayer> companion);
    std::optional<SizeF> beside_size() const;
    std::size_t pane_at(double x) const;
    void pointer_to_pane(std::size_t pane);
    // An input event to the pane it belongs to; true when its player may want a picture.
    bool to_panes(const SDL_Event& e);
    void refit_window();
    void place_panes(Size inner, double band);

    WindowConfig config_;
    MainThreadFlags flags_;
    std::uint32_t user_type_ = 0;
    // The loop's own wake on X11; none elsewhere (SDL's wait and user events).
    std::shared_ptr<LoopWake> wake_;
    SDL_Window* window_ = nullptr;
    std::unique_ptr<pennon_frontend::SystemFonts> fonts_;
    std::unique_ptr<pennon_gui::GuiController> gui_;
    std::unique_ptr<pennon_gui::CompanionWindow> companion_;
    std::optional<Instant> side_ticked_at_;
    std::unique_ptr<pennon_desktop::input::DesktopInput> input_;
    std::unique_ptr<GamepadStart> gamepads_;
    std::unique_ptr<CorePlayer> player_;
    // The companion of the side pane, ticked and drawn as pane 1 of the schedule.
    std::unique_ptr<CorePlayer> companion_player_;
    std::unique_ptr<pennon_desktop::input::DesktopInput> side_input_;
    std::size_t pointer_pane_ = 0, focus_pane_ = 0, press_pane_ = 0;
    std::unique_ptr<DisplayClock> clock_;
    std::unique_ptr<WindowSchedule> schedule_;
    Panes panes_;
    std::optional<Size> asked_size_;
    double scale_ = 1;
    int display_index_ = -1;
    // The screen sizes last given to the players (none before the first measure).
    std::optional<pennon_core::ScreenSizes> screen_sizes_;
    // Whether the display clock's first line (found or none) was written.
    bool clock_noted_ = false;
    // Whether the first presented movie frame was described (once a window).
    bool first_presented_ = false;
    void note_first_presented();
    bool redraw_pending_ = false;
    bool exiting_ = false;
    double present_cpu_ms_ = 0;
    FitState fit_state_ = FitState::Settled;
    // The logical size out of full screen, given back when full screen ends.
    std::optional<Size> windowed_size_;
    // The size asked when the window was made, asked once more when the
    // system opens it at another size before the deadline.
    struct StartupRequest {
        Size size;
        Instant deadline;
    };
    std::optional<StartupRequest> startup_request_;
    bool was_fullscreen_ = false;
    bool auto_scale_ = true, softer_edges_ = false;
    // Smooth Motion as saved (none: never chosen).
    std::optional<bool> smooth_motion_;
    // A menu was opened: the saved switches are taken once the player is free.
    bool saved_choices_due_ = false;
};

}  // namespace pennon_window
