#include "desktop/window/main_window.hpp"
#include "desktop/window/loop_wake.hpp"

#include <SDL.h>

#include <time.h>

#include <cmath>
#include <cstdlib>
#include <future>

#include "base/log.hpp"
#include "base/panic.hpp"
#include "base/switches.hpp"
#include "base/try.hpp"
#include "core/player/player.hpp"
#include "desktop/event_loop.hpp"
#include "desktop/global_preferences.hpp"
#include "desktop/gui/controller/gui_controller.hpp"
#include "desktop/gui/dialogs/dialogs.hpp"
#include "desktop/gui/fonts/gui_fonts.hpp"
#include "desktop/gui/graphics/api_names.hpp"
#include "desktop/gui/graphics/graphics_setup.hpp"
#include "desktop/gui/graphics/x_error_log.hpp"
#include "desktop/gui/menu_bar/menu_requests.hpp"
#include "desktop/gui/movie/fit_view.hpp"
#include "desktop/gui/movie_creation/movie_targets.hpp"
#include "desktop/gui/picker/picker_task.hpp"
#include "desktop/gui/picker/window_picker.hpp"
#include "desktop/gui/root/pennon_gui.hpp"
#include "desktop/gui/side_window/companion_window.hpp"
#include "desktop/host/host_events.hpp"
#include "desktop/host/ui_backend.hpp"
#include "desktop/input/desktop_input.hpp"
#include "desktop/player/active_player.hpp"
#include "desktop/player/controller.hpp"
#include "desktop/preferences.hpp"
#include "desktop/report_hooks.hpp"
#include "desktop/window/gamepad_start.hpp"
#include "desktop/window/gpu_loss_hook.hpp"
#include "desktop/window/gpu_pacing.hpp"
#include "desktop/window/window_ops.hpp"
#include "frontend-utils/navigator/http_client.hpp"
#include "frontend-utils/system_fonts.hpp"
#include "memory/cpu_budget.hpp"

namespace pennon_window {
namespace {

constexpr const char* kMainWindowLog = "pennon_desktop::app";
// The longest wait of a turn while the companion has its own window (ms).
constexpr int kSideWindowWait = 16;

// One event type for every PennonEvent: the event only wakes the loop, which
// then drains the process's queue.
std::uint32_t user_event_type() {
    static const std::uint32_t type = SDL_RegisterEvents(1);
    return type;
}

std::uint32_t rate_of(pennon_desktop::MaxRenderRate r) {
    switch (r) {
        case pennon_desktop::MaxRenderRate::Hz60: return 60;
        case pennon_desktop::MaxRenderRate::Hz120: return 120;
        case pennon_desktop::MaxRenderRate::Hz144: return 144;
        case pennon_desktop::MaxRenderRate::Hz240: return 240;
        default: return 0;
    }
}

bool is_input(std::uint32_t type) {
    switch (type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP:
        case SDL_TEXTINPUT:
        case SDL_TEXTEDITING:
        case SDL_TEXTEDITING_EXT:
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
        case SDL_MOUSEWHEEL:
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
        case SDL_FINGERMOTION:
        case SDL_CONTROLLERAXISMOTION:
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
        case SDL_CONTROLLERDEVICEADDED:
        case SDL_CONTROLLERDEVICEREMOVED:
        case SDL_JOYDEVICEADDED:
        case SDL_JOYDEVICEREMOVED: return true;
        default: return false;
    }
}

double thread_cpu_ms() {
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

}  // namespace

MainWindow::MainWindow(const WindowConfig& config) : config_(config) {}

namespace {

constexpr const char* plain_title = "Orvex Games Launcher \u00b7 The Fraymark Engine";

// A window reaching past the usable area of its display is centred on it;
// one larger than that area keeps its top left corner on it.
void keep_on_display(SDL_Window* window) {
    SDL_Rect usable{};
    const int display = SDL_GetWindowDisplayIndex(window);
    if (display < 0 || SDL_GetDisplayUsableBounds(display, &usable) != 0) return;
    int x = 0, y = 0, w = 0, h = 0;
    SDL_GetWindowPosition(window, &x, &y);
    SDL_GetWindowSize(window, &w, &h);
    if (x >= usable.x && y >= usable.y && x + w <= usable.x + usable.w && y + h <= usable.y + usable.h) return;
    SDL_SetWindowPosition(window, usable.x + std::max((usable.w - w) / 2, 0),
                          usable.y + std::max((usable.h - h) / 2, 0));
}

// The bounding box of every display; too small a box (no display) means no limit.
SDL_Rect all_displays() {
    SDL_Rect all{0, 0, 0, 0};
    for (int i = 0, n = SDL_GetNumVideoDisplays(); i < n; ++i) {
        SDL_Rect b;
        if (SDL_GetDisplayBounds(i, &b) == 0) SDL_UnionRect(&all, &b, &all);
    }
    return all;
}

}  // namespace

FitInput MainWindow::fit_input(SizeF movie) const {
    FitInput in;
    in.movie = movie;
    in.scale = scale_;
    in.width = config_.width;
    in.height = config_.height;
    // The GUI's band (the movie tabs) comes on top of the movie.
    if (gui_) in.height_offset = gui_->height_offset();
    const int index = window_ ? std::max(SDL_GetWindowDisplayIndex(window_), 0) : 0;
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(index, &usable) == 0 && usable.w > 32 && usable.h > 32)
        in.work_area = SizeF{static_cast<double>(usable.w), static_cast<double>(usable.h)};
    // Room for the companion beside, scaled to the movie's height.
    if (companion_player_ && companion_ && pennon_gui::room_for_companion(companion_->pane()))
        in.companion = SizeF{companion_player_->movie().width, companion_player_->movie().height};
    if (window_) {
        int top = 0, left = 0, bottom = 0, right = 0;
        if (SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right) == 0)
            in.frame =
                SizeF{static_cast<double>(std::max(left + right, 0)), static_cast<double>(std::max(top + bottom, 0))};
    }
    const SDL_Rect all = all_displays();
    if (all.w > 32 && all.h > 32) in.largest = {static_cast<std::uint32_t>(all.w), static_cast<std::uint32_t>(all.h)};
    return in;
}

std::expected<std::unique_ptr<MainWindow>, pennon::Error> MainWindow::open(const WindowConfig& config) {
    if (!config.make_player || !config.prefs) return std::unexpected(pennon::Error("The window has no movie to play"));
    // The graphics' choice is made and its first device asked for on a thread
    // of its own before the window system starts: the drivers load meanwhile.
    auto graphics = std::make_unique<pennon_gui::GraphicsStart>(pennon_gui::GraphicsStart::begin(*config.prefs));
    // Before SDL's video, whose own X error handler hands errors on to it.
    pennon_gui::install_x_error_log();
    // The click that focuses the window is the movie's too. SDL drops a press
    // read within 10 ms of the window's focus-in, so a click made as the
    // window opens, read in one go with the focus the window was given,
    // would be lost.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // Game controllers start after the first picture (GamepadStart).
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
        return std::unexpected(pennon::Error(fmt::format("The window system couldn't be started: {}", SDL_GetError())));
    std::unique_ptr<MainWindow> w(new MainWindow(config));
    w->gamepads_ = std::make_unique<GamepadStart>(pennon_platform::now());
    w->user_type_ = user_event_type();
    if (w->user_type_ == static_cast<std::uint32_t>(-1))
        return std::unexpected(pennon::Error("The window system has no room for the player's events"));

    // Made hidden at a first size, its graphics set up, then the movie made on
    // them: the window takes the movie's size before it is shown.
    w->window_ = SDL_CreateWindow(plain_title, SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 550, 400,
                                  SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN);
    if (!w->window_)
        return std::unexpected(pennon::Error(fmt::format("The window couldn't be made: {}", SDL_GetError())));
    if (config.resources) set_icon(w->window_, *config.resources);
    if (config.window_slot) config.window_slot->window = w->window_;
    // The system's fonts are listed, and the GUI's fonts baked from them, while
    // the graphics are set up. No GUI context exists until they are taken, so
    // the bake shares none of the toolkit's state with this thread.
    struct Listed {
        std::unique_ptr<pennon_frontend::SystemFonts> fonts;
        std::unique_ptr<pennon_gui::GuiFonts> gui = {};
    };
    auto listing = std::async(std::launch::async, [language = config.prefs->language()] {
        Listed listed{
            std::make_unique<pennon_frontend::SystemFonts>(*pennon_frontend::SystemFonts::fontconfig_faces_once())};
        listed.gui = std::make_unique<pennon_gui::GuiFonts>(*listed.fonts, language);
        listed.gui->bake();
        return listed;
    });
    pennon_desktop::EventLoopProxy proxy(config.user_events ? config.user_events->weak_from_this()
                                                            : std::weak_ptr<pennon_desktop::EventQueue>());
    // The preferences outlive the window: a pointer that owns nothing.
    std::shared_ptr<const pennon_desktop::GlobalPreferences> prefs(std::shared_ptr<void>(), config.prefs);
    MainWindow* listed = w.get();
    auto gui = pennon_gui::GuiController::new_(
        w->window_, std::move(proxy), std::move(prefs),
        [listed, &listing]() -> std::unique_ptr<pennon_gui::GuiFonts> {
            Listed fonts = listing.get();
            listed->fonts_ = std::move(fonts.fonts);
            return std::move(fonts.gui);
        },
        std::move(graphics));
    if (!gui) return std::unexpected(pennon::Error(gui.error()));
    w->gui_ = std::move(*gui);
    MainWindow* me = w.get();
    w->gui_->request_redraw = [me] { me->request_redraw(); };
    install_gpu_loss_hook();

    auto player = config.make_player(*w->gui_);
    PENNON_TRY_VOID(player);
    // A root movie that didn't load leaves the window without a player, at
    // the size kept for the address or the default one, so that its message
    // dialog has a window to be drawn in.
    const bool loaded = *player != nullptr;
    SizeF expected{960, 550};
    if (loaded) {
        const MovieInfo movie = (*player)->movie();
        expected = SizeF{movie.width, movie.height};
    } else if (auto kept = config.prefs->movie_sizes(config.url)) {
        expected = SizeF{kept->width, kept->height};
    }

    const FitInput in = w->fit_input(expected);
    const Size fitted = fitted_size(in);
    Size ask = fitted;
    bool maximized = false;
    // A movie area given on the command line wins over the size kept from an earlier run.
    if (config.prefs && !config.width && !config.height) {
        if (auto kept = config.prefs->window_size(config.url)) {
            maximized = kept->maximized && !config.fullscreen;
            if (kept->size)
                if (auto k = kept_size_ask(*kept->size, kept->maximized, in)) ask = *k;
        }
    }
    // Shown once it has its size.
    SDL_SetWindowSize(w->window_, static_cast<int>(ask.first), static_cast<int>(ask.second));
    // SDL placed the window for its first size; grown from there it could
    // reach past its display, which no window manager moves back here.
    keep_on_display(w->window_);
    SDL_SetWindowMinimumSize(w->window_, 320, 200);
    SDL_Rect all = all_displays();
    if (all.w < 33 || all.h < 33) all = SDL_Rect{0, 0, 32767, 32767};
    SDL_SetWindowMaximumSize(w->window_, all.w, all.h);
    w->asked_size_ = fitted;
    int lw = 0, lh = 0, pw = 0, ph = 0;
    SDL_GetWindowSize(w->window_, &lw, &lh);
    SDL_GetWindowSizeInPixels(w->window_, &pw, &ph);
    w->scale_ = lw > 0 ? static_cast<double>(pw) / lw : 1.0;

    w->gui_->resize(static_cast<std::uint32_t>(std::max(lw, 0)), static_cast<std::uint32_t>(std::max(lh, 0)));
    pennon_desktop::input::InputOptions input_options;
    input_options.platform = pennon_desktop::input::ime_platform_of(SDL_GetCurrentVideoDriver());
    if (config.prefs) input_options.ime_preference = config.prefs->ime_enabled();
    w->input_ = std::make_unique<pennon_desktop::input::DesktopInput>(input_options);
    MainWindow* self = w.get();
    // The right-click menu is the GUI's: it draws it and, when it goes, gives the player its close event.
    auto& menus = w->input_->context_menus();
    menus.is_open = [self] { return self->gui_ && self->gui_->gui().context_menu.has_value(); };
    menus.show = [self](pennon_core::Player& player, std::vector<pennon_core::ContextMenuItem> items,
                        pennon_core::PlayerEvent close_event) {
        self->close_side_menu();
        self->gui_->gui().open_context_menu(pennon_gui::ContextMenu(std::move(items), std::move(close_event)),
                                            pennon_gui::MenuOwner::Main, &player, nullptr);
        // After the player's lock is let go: the switches lock it again.
        self->saved_choices_due_ = true;
        self->request_redraw();
    };
    // The companion beside the movie has its own pointer, keys and menu.
    w->side_input_ = std::make_unique<pennon_desktop::input::DesktopInput>(input_options);
    auto& side_menus = w->side_input_->context_menus();
    side_menus.is_open = menus.is_open;
    side_menus.show = [self](pennon_core::Player& player, std::vector<pennon_core::ContextMenuItem> items,
                             pennon_core::PlayerEvent close_event) {
        self->close_side_menu();
        self->gui_->gui().open_context_menu(pennon_gui::ContextMenu(std::move(items), std::move(close_event)),
                                            pennon_gui::MenuOwner::Beside, nullptr, &player);
        self->request_redraw();
    };
    w->schedule_ = std::make_unique<WindowSchedule>(*self, [self]() -> std::optional<RefreshReading> {
        return self->clock_ ? self->clock_->reading() : std::nullopt;
    });
    WindowSchedule& s = *w->schedule_;
    w->set_player(std::move(*player));
    s.memory().start_ceiling();
    if (config.prefs) {
        s.pacing.max_render_rate = rate_of(config.prefs->max_render_rate());
        const pennon_desktop::SavedChoice saved = config.prefs->reload_saved_choice();
        w->auto_scale_ = saved.auto_scale;
        w->softer_edges_ = saved.softer_edges;
        w->smooth_motion_ = saved.frame_interpolation;
        if (loaded) {
            w->player_->set_frame_interpolation(saved.frame_interpolation.value_or(false));
            remember_movie_sizes(*config.prefs, config.url, expected, std::nullopt);
        }
    }
    w->update_refresh_rate();
    w->update_screen_size();
    s.perf = PerfLog::from_env();
    s.summary_at = pennon_platform::now();
    s.on_resize_end = [self] {
        if (self->config_.prefs)
            remember_window_size(*self->config_.prefs, self->config_.url, self->state(), self->asked_size_,
                                 self->schedule_->pacing.window_zero_size);
    };
    s.on_sized_start = [self] {
        const Size inner = self->inner_size();
        const Size asked = self->asked_size_.value_or(Size{0, 0});
        PENNON_WARN(kMainWindowLog,
                    "The window didn't get the size asked for the movie ({}x{}, it has {}x{}); the movie starts at the "
                    "window's size",
                    asked.first, asked.second, inner.first, inner.second);
        self->fit_viewports(inner);
    };
    w->windowed_size_ = Size{static_cast<std::uint32_t>(std::max(lw, 0)), static_cast<std::uint32_t>(std::max(lh, 0))};
    if (config.fullscreen) SDL_SetWindowFullscreen(w->window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
    SDL_ShowWindow(w->window_);
    if (maximized) SDL_MaximizeWindow(w->window_);
    const Size inner = w->inner_size();
    if (!loaded) {
        w->fit_state_ = FitState::LoadFailed;
        w->fit_viewports(inner);
        s.pacing.movie_start = {StartKind::NoMovie, {}};
    } else if (inner == ask || config.fullscreen || maximized) {
        w->fit_viewports(inner);
        s.pacing.movie_start = {StartKind::Started, {}};
    } else {
        // Not sized at once: the size comes later, or is asked once more when
        // the system opens the window at another.
        const Instant deadline = pennon_platform::now() + std::chrono::milliseconds(500);
        s.pacing.movie_start = {StartKind::SizingUntil, deadline};
        w->startup_request_ = StartupRequest{ask, deadline};
    }
    if (config.user_events) {
        w->wake_ = LoopWake::for_window(w->window_);
        if (w->wake_) {
            // This thread sends the loads a movie makes one after another:
            // their answers wake it straight from the socket.
            pennon_navigator::answer_watch::take_on_this_thread();
            w->wake_->watch({&pennon_navigator::answer_watch::socket, &pennon_navigator::answer_watch::ready});
            config.user_events->set_waker([wake = w->wake_] { wake->signal(); });
        } else {
            const std::uint32_t type = w->user_type_;
            config.user_events->set_waker([type] {
                SDL_Event e{};
                e.type = type;
                SDL_PushEvent(&e);
            });
        }
    }
    w->note_shown_screen();
    w->request_redraw();
    return w;
}

void MainWindow::note_shown_screen() {
    const int index = SDL_GetWindowDisplayIndex(window_);
    SDL_DisplayMode mode;
    // Without a known screen there is no display section.
    if (index < 0 || SDL_GetCurrentDisplayMode(index, &mode) != 0) return;
    pennon_desktop::reports::ShownScreen screen;
    screen.mode_width = mode.w;
    screen.mode_height = mode.h;
    screen.scale = scale_;
    if (mode.refresh_rate > 0) screen.refresh_millihertz = static_cast<std::uint32_t>(mode.refresh_rate) * 1000;
    screen.window = inner_size();
    pennon_desktop::reports::window_shown(screen);
}

void MainWindow::set_player(std::unique_ptr<CorePlayer> player) {
    // No main player: the launch's players are going, its companion with them.
    if (!player) companion_player_.reset();
    player_ = std::move(player);
    if (player_) player_->set_cpu_figures(config_.cpu_figures);
    if (player_) tell_screen_sizes(*player_);
    schedule_->players.clear();
    if (player_) schedule_->players.push_back(player_.get());
    if (player_ && companion_player_) schedule_->players.push_back(companion_player_.get());
}

bool MainWindow::fit_window(bool use_kept) {
    const MovieInfo& m = player_->movie();
    const FitInput in = fit_input(SizeF{m.width, m.height});
    const Size fitted = fitted_size(in);
    Size ask = fitted;
    if (use_kept && config_.prefs && !config_.width && !config_.height)
        if (auto kept = config_.prefs->window_size(config_.url); kept && kept->size)
            if (auto k = kept_size_ask(*kept->size, kept->maximized, in)) ask = *k;
    const Size before = inner_size();
    asked_size_ = fitted;
    if (ask != before) {
        SDL_SetWindowSize(window_, static_cast<int>(ask.first), static_cast<int>(ask.second));
        if (inner_size() == before) {
            PENNON_WARN(kMainWindowLog, "Unable to resize window");
            return true;
        }
    }
    return inner_size() == ask;
}

void MainWindow::movie_sized(std::unique_ptr<CorePlayer> player) {
    WindowSchedule& s = *schedule_;
    set_player(std::move(player));
    const MovieInfo movie = player_->movie();
    if (config_.prefs) player_->set_frame_interpolation(config_.prefs->frame_interpolation().value_or(false));
    const std::uint32_t f = SDL_GetWindowFlags(window_);
    // The user's own size, a maximized window or full screen is left alone.
    const bool resized_by_user = asked_size_ && inner_size() != *asked_size_;
    const bool fit = !resized_by_user && (f & SDL_WINDOW_MAXIMIZED) == 0 && (f & SDL_WINDOW_FULLSCREEN) == 0;
    fit_state_ = FitState::Settled;
    if (fit && !fit_window(false)) {
        s.pacing.movie_start = {StartKind::SizingUntil, pennon_platform::now() + std::chrono::milliseconds(500)};
    } else {
        s.pacing.movie_start = {StartKind::Started, {}};
    }
    fit_viewports(inner_size());
    if (config_.prefs)
        remember_movie_sizes(*config_.prefs, config_.url, SizeF{movie.width, movie.height}, std::nullopt);
    request_redraw();
}

MainWindow::~MainWindow() {
    // The GUI's side first, then the players with their backends, then the
    // display clock and the window itself.
    if (config_.user_events) config_.user_events->set_waker(nullptr);
    if (config_.window_slot) config_.window_slot->window = nullptr;
    if (input_) input_->at_exit();
    schedule_.reset();
    companion_player_.reset();
    player_.reset();
    // The side window draws on the GUI's device set: it goes before it.
    companion_.reset();
    // The players' renderers draw into the controller's views: they go first.
    if (config_.players) config_.players->close();
    if (gui_) gui_->movie_targets().clear();
    gui_.reset();
    fonts_.reset();
    input_.reset();
    side_input_.reset();
    clock_.reset();
    if (window_) SDL_DestroyWindow(window_);
    gamepads_.reset();
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

std::uint32_t MainWindow::window_id() const { return SDL_GetWindowID(window_); }

Size MainWindow::inner_size() const {
    int w = 0, h = 0;
    SDL_GetWindowSizeInPixels(window_, &w, &h);
    return {static_cast<std::uint32_t>(std::max(w, 0)), static_cast<std::uint32_t>(std::max(h, 0))};
}

WindowState MainWindow::state() const {
    const std::uint32_t f = SDL_GetWindowFlags(window_);
    return {inner_size(), scale_, (f & SDL_WINDOW_MAXIMIZED) != 0, (f & SDL_WINDOW_FULLSCREEN) != 0};
}

void MainWindow::fit_viewports(Size inner) {
    std::optional<SizeF> movie;
    if (player_) movie = SizeF{player_->movie().width, player_->movie().height};
    const double band = gui_ ? gui_->height_offset() : 0;
    panes_ = layout_panes(inner.first, inner.second, band, movie, beside_size());
    if (player_) player_->set_viewport({panes_.main->width, panes_.main->height}, scale_);
    fit_main_view();
    if (input_)
        input_->set_layout({static_cast<double>(inner.first), static_cast<double>(inner.second), scale_, band,
                            pennon_desktop::input::PaneLayout{panes_.main->start, panes_.main->end, panes_.main->width,
                                                              panes_.main->height}});
    place_panes(inner, band);
}

void MainWindow::fit_main_view() {
    pennon_player::ActivePlayer* active = player_ ? player_->active() : nullptr;
    if (!active || !gui_) return;
    // The view takes the player's new viewport and grows before the next
    // drawing, as the side window's does: a view left at the old size would
    // be stretched over the window.
    auto lock = active->lock();
    (void)gui_->movie_targets().frame(player_->index(), *active);
    if (pennon_gui::MovieTarget* target = gui_->movie_targets().at(player_->index()))
        pennon_gui::fit_movie_view(target->presenter);
}

void MainWindow::update_screen_size() {
    const ScreenSizes logical = screen_sizes_of(window_, scale_);
    // No full-screen size: the stage answers its own, as the headless player
    // does. Games size their Stage3D view by it before going full screen, and
    // the display's would put their layout's centre past the stage's corner.
    const pennon_core::ScreenSizes s{logical.primary, logical.current, std::nullopt};
    if (screen_sizes_ == s) return;
    screen_sizes_ = s;
    if (player_) tell_screen_sizes(*player_);
    if (companion_player_) tell_screen_sizes(*companion_player_);
}

void MainWindow::tell_screen_sizes(CorePlayer& player) {
    if (!screen_sizes_) return;
    std::lock_guard lock(player.shared().mutex);
    player.shared().player->set_screen_sizes(*screen_sizes_);
}

void MainWindow::update_refresh_rate() {
    const int index = SDL_GetWindowDisplayIndex(window_);
    SDL_DisplayMode mode;
    if (index < 0 || SDL_GetCurrentDisplayMode(index, &mode) != 0) return;
    display_index_ = index;
    const std::optional<Duration> interval = refresh_of_hz(mode.refresh_rate);
    if (!interval) {
        // A display that reports no rate leaves the last interval.
        if (!clock_noted_) {
            clock_noted_ = true;
            PENNON_INFO(kMainWindowLog,
                        "The display's refresh rate isn't known until the window is shown on one; 60 a second until "
                        "then");
            PENNON_INFO(kMainWindowLog,
                        "Display clock: none (the display reports no refresh rate); SWF frames keep the "
                        "player's own clock");
        }
        return;
    }
    Pacing& p = schedule_->pacing;
    if (p.refresh_known && p.refresh_interval == *interval) return;
    p.refresh_known = true;
    p.refresh_interval = *interval;
    PENNON_INFO(kMainWindowLog, "{}", refresh_rate_line(*interval));
    clock_ = std::make_unique<DisplayClock>(*interval, &flags_.refresh_recheck);
    if (!std::exchange(clock_noted_, true))
        PENNON_INFO(kMainWindowLog, "Display clock: {} found; SWF frames go on it once it gives times",
                    "the refresh thread");
}

bool MainWindow::present(bool main_rendered) {
    const bool timed = config_.cpu_figures == CpuFigures::All;
    const double t0 = timed ? thread_cpu_ms() : 0;
    // The spinner only while a movie is on its way: not under a failed load's
    // message, nor in a window with no movie to wait for (one closed, or a
    // restart that could not start).
    const bool loading =
        fit_state_ != FitState::LoadFailed && schedule_->pacing.movie_start.kind == StartKind::Requested;
    bool shown = false;
    pennon_player::ActivePlayer* active = player_ ? player_->active() : nullptr;
    // On a two-CPU machine the window's composition counts as the main thread's
    // own work against the raster threads (a no-op elsewhere).
    const pennon_memory::cpu_budget::ScriptsScope composing;
    if (active && main_rendered) {
        // The main player stays locked while the window is composed over it.
        auto lock = active->lock();
        const auto frame = gui_->movie_targets().frame(player_->index(), *active);
        // The companion beside is composed in the same pass, locked with it.
        pennon_player::ActivePlayer* beside = panes_.side && companion_player_ ? companion_player_->active() : nullptr;
        std::optional<std::unique_lock<std::mutex>> beside_lock;
        std::optional<pennon_gui::MovieFrame> beside_frame;
        if (beside) {
            beside_lock.emplace(beside->lock());
            beside_frame = gui_->movie_targets().frame(1, *beside);
        }
        shown = gui_->render(frame ? &*frame : nullptr, beside_frame ? &*beside_frame : nullptr, loading);
    } else {
        shown = gui_->render(nullptr, nullptr, loading);
    }
    if (timed) present_cpu_ms_ += thread_cpu_ms() - t0;
    if (shown && active && schedule_->pacing.movie_start.kind == StartKind::Started && !first_presented_)
        note_first_presented();
    return shown;
}

void MainWindow::note_first_presented() {
    first_presented_ = true;
    const auto surface = gui_->size();
    const Size inner = inner_size();
    const std::uint32_t f = SDL_GetWindowFlags(window_);
    const bool differs = inner.first != surface[0] || inner.second != surface[1];
    PENNON_INFO("pennon_desktop::gui::controller",
                "First movie frame presented: surface {}x{} {}, window {}x{} inside{}, visible {}, minimized {}, "
                "maximized {}, full screen {}, scale {}; no picture could be taken {} times before",
                surface[0], surface[1], pennon_webgpu::present_mode_name(gui_->present_mode()), inner.first,
                inner.second, differs ? " (not the surface's size)" : "", (f & SDL_WINDOW_SHOWN) != 0,
                (f & SDL_WINDOW_MINIMIZED) != 0, (f & SDL_WINDOW_MAXIMIZED) != 0, (f & SDL_WINDOW_FULLSCREEN) != 0,
                scale_, gui_->skipped_frames());
}

bool MainWindow::gui_repaint_due(Instant now) const {
    if (!gui_ || gui_->repaint_delay == Duration::max()) return false;
    return now - gui_->gui_ran_at >= gui_->repaint_delay;
}

bool MainWindow::device_ready() {
    if (config_.players) return gui_->recover_at_redraw(*config_.players);
    return !gui_->device_lost();
}

bool MainWindow::gpu_kept_up() { return pennon_window::gpu_kept_up(*gui_); }

bool MainWindow::gpu_idle() {
    collect_finished_work(*gui_);
    return gui_->frames_done() >= gui_->frames_rendered();
}

Duration MainWindow::wait_for_gpu() { return wait_for_pictures(*gui_); }

ScreenTimes MainWindow::screen_times() const {
    return gui_ ? ScreenTimes{gui_->present_wait, gui_->screen_wait} : ScreenTimes{};
}

std::string MainWindow::graphics_api() const {
    if (!gui_ || !gui_->descriptors()) return {};
    return std::string(pennon_gui::adapter_api_name(gui_->descriptors()->info.backend));
}

bool MainWindow::has_focus() const { return (SDL_GetWindowFlags(window_) & SDL_WINDOW_INPUT_FOCUS) != 0; }

void MainWindow::close_requested() {
    if (config_.prefs)
        remember_window_size(*config_.prefs, config_.url, state(), asked_size_, schedule_->pacing.window_zero_size);
    exiting_ = true;
}

void MainWindow::user_event() {
    if (!config_.user_events) return;
    while (auto e = config_.user_events->try_take_event()) {
        user_event(*e);
        // Nothing more is acted on once the loop is ending; the rest is drained by the caller.
        if (exiting_) return;
    }
}

void MainWindow::user_event(const pennon_desktop::UserEvent& e) {
    using pennon_desktop::PennonEvent;
    namespace host = pennon_desktop::host;
    WindowSchedule& s = *schedule_;
    auto locked = [this] {
        std::unique_lock lock(player_->shared().mutex, std::try_to_lock);
        if (!lock.owns_lock()) pennon::panic("Player lock must be available");
        return lock;
    };
    switch (e.kind) {
        // A movie's fscommand "quit" ends the player as a terminate request does.
        case PennonEvent::TerminateRequested:
        case PennonEvent::ExitRequested: exiting_ = true; break;
        // The task pool keeps the woken tasks; the caller runs them after the turn.
        case PennonEvent::PollTask: break;
        case PennonEvent::MovieLoadFailed:
            if (fit_state_ == FitState::Waiting) {
                fit_state_ = FitState::LoadFailed;
                request_redraw();
            }
            break;
        case PennonEvent::RestartMovie:
            if (!config_.host.restart) break;
            // The old player goes first: the new one comes with its size.
            set_player(nullptr);
            await_new_movie(config_.host.restart());
            break;
        case PennonEvent::CloseMovie:
            set_player(nullptr);
            if (config_.host.close) config_.host.close();
            // The closed movie's questions are answered Refuse.
            if (gui_) gui_->gui().on_player_destroyed();
            SDL_SetWindowTitle(window_, plain_title);
            fit_state_ = FitState::Settled;
            s.pacing.movie_start = {StartKind::NoMovie, {}};
            s.pending_move.reset();
            fit_viewports(inner_size());
            request_redraw();
            break;
        case PennonEvent::EnterFullScreen:
        case PennonEvent::ExitFullScreen:
            // The player decides (a movie may not allow it) and asks its host's
            // window; the resize that follows fits the viewport.
            if (player_) {
                auto lock = locked();
                player_->shared().player->set_fullscreen(e.kind == PennonEvent::EnterFullScreen);
            }
            break;
        case PennonEvent::RunContextMenuItem:
            if (player_) {
                auto lock = locked();
                player_->shared().player->run_context_menu_callback(static_cast<std::size_t>(e.value));
                player_->shared().player->clear_custom_menu_items();
            }
            break;
        case PennonEvent::SetSmoothMotion:
        case PennonEvent::SetLowerResolution:
        case PennonEvent::SetSofterEdges: set_switch(e); break;
        // Each event announces one waiting dialog.
        case PennonEvent::OpenDialog:
            if (auto dialog = host::process_mailbox()->take_dialog()) {
                if (gui_) gui_->gui().dialogs().open_dialog(std::move(*dialog));
                request_redraw();
            }
            break;
        case PennonEvent::RunPageScript:
            s.send_mouse_move();
            if (auto script = host::process_mailbox()->take_page_script(); script && !run_page_script(*script))
                PENNON_WARN(kMainWindowLog,
                            "SWF tried to run a script on desktop, but javascript calls are not allowed");
            break;
        case PennonEvent::MovieSized:
            if (const auto* header = std::get_if<swf::HeaderExt>(&e.carried); header && config_.host.sized)
                if (auto sized = config_.host.sized(*header)) movie_sized(std::move(sized));
            break;
        case PennonEvent::CompanionSized:
            if (const auto* header = std::get_if<swf::HeaderExt>(&e.carried); header && config_.host.companion_sized)
                if (auto companion = config_.host.companion_sized(*header)) companion_sized(std::move(companion));
            break;
        case PennonEvent::SelectMovieTab:
            if (config_.host.select_tab)
                if (auto chosen = config_.host.select_tab(static_cast<std::size_t>(e.value))) {
                    gui_->gui().selected_movie_tab = static_cast<std::size_t>(e.value);
                    set_player(std::move(chosen));
                    fit_viewports(inner_size());
                    request_redraw();
                }
            break;
        // Under the launcher its own form takes the report.
        case PennonEvent::ReportProblem:
            pennon_desktop::reports::window_size_now(inner_size());
            if (pennon::read_switch("PENNON_LAUNCHER_GAME") != nullptr) pennon_desktop::reports::report_problem();
            else if (gui_) gui_->gui().dialogs().open_dialog(host::ReportProblem{});
            break;
        // The open dialog's location and player options, when its path is a valid one.
        case PennonEvent::ExportBundle:
            if (gui_) {
                pennon_gui::Dialogs& dialogs = gui_->gui().dialogs();
                if (dialogs.open_dialog_window)
                    if (auto location = dialogs.open_dialog_window->location())
                        dialogs.open_dialog(host::ExportBundle{dialogs.open_dialog_window->player_options(),
                                                               std::move(location->url), std::move(location->dir)});
            }
            break;
        case PennonEvent::BrowseAndOpen:
        case PennonEvent::OpenContent: take_menu_request(); break;
        case PennonEvent::Ime:
            if (const auto* note = std::get_if<pennon_core::PlayerNotification>(&e.carried))
                input_->on_notification(*note, window_);
            break;
    }
}

void MainWindow::set_switch(const pennon_desktop::UserEvent& e) {
    using pennon_desktop::PennonEvent;
    const bool on = e.value != 0;
    std::vector<pennon_core::SharedPlayer*> players;
    if (player_) players.push_back(&player_->shared());
    const char* failed = "";
    std::function<void(pennon_desktop::PreferencesWriter&)> edit;
    if (e.kind == PennonEvent::SetSmoothMotion) {
        smooth_motion_ = on;
        if (player_) player_->set_frame_interpolation(on);
        failed = "Couldn't save smooth motion: {}";
        edit = [on](pennon_desktop::PreferencesWriter& w) { w.set_frame_interpolation(on); };
    } else if (e.kind == PennonEvent::SetLowerResolution) {
        auto_scale_ = on;
        apply_auto_scale(players, on, "setting");
        failed = "Couldn't save the lower resolution setting: {}";
        edit = [on](pennon_desktop::PreferencesWriter& w) { w.set_auto_scale(on); };
    } else {
        softer_edges_ = on;
        apply_softer_edges(players, on, "setting");
        failed = "Couldn't save the softer edges setting: {}";
        edit = [on](pennon_desktop::PreferencesWriter& w) { w.set_softer_edges(on); };
    }
    if (config_.prefs)
        if (auto saved = config_.prefs->write_preferences(edit); !saved)
            PENNON_WARN(kMainWindowLog, fmt::runtime(failed), saved.error().display_chain());
    schedule_->check_redraw();
}

void MainWindow::await_new_movie(bool started) {
    WindowSchedule& s = *schedule_;
    if (!started) {
        s.pacing.movie_start = {StartKind::NoMovie, {}};
        return;
    }
    fit_state_ = FitState::Waiting;
    s.pacing.movie_start = {StartKind::Requested, {}};
    s.pending_move.reset();
    request_redraw();
}

void MainWindow::open_movie(pennon_frontend::ContentDescriptor content, pennon_player::LaunchOptions options) {
    if (!config_.host.open) return;
    set_player(nullptr);
    // Sizes are remembered for the movie now playing.
    config_.url = content.url;
    await_new_movie(config_.host.open(std::move(content), std::move(options)));
}

void MainWindow::take_menu_request() {
    auto request = gui_->gui().menu_mailbox()->take();
    if (!request) return;
    if (auto* open = std::get_if<pennon_gui::OpenContent>(&*request)) {
        if (open->options) open_movie(std::move(open->content), std::move(*open->options));
        return;
    }
    auto& browse = std::get<pennon_gui::BrowseAndOpen>(*request);
    if (!browse.options) return;
    pennon_desktop::EventLoopProxy proxy(config_.user_events ? config_.user_events->weak_from_this()
                                                             : std::weak_ptr<pennon_desktop::EventQueue>());
    // The preferences outlive the window: a pointer that owns nothing.
    std::shared_ptr<const pennon_desktop::GlobalPreferences> prefs(std::shared_ptr<void>(), config_.prefs);
    auto picker = pennon_gui::window_file_picker(window_, proxy, std::move(prefs));
    pennon_gui::run_picker_task(
        pennon_gui::browse_and_open_task(std::move(picker), browse.folder, std::move(browse.options),
                                         pennon_gui::MenuPoster(std::move(proxy), gui_->gui().menu_mailbox())));
}

void MainWindow::take_saved_choices() {
    if (!config_.prefs) return;
    const pennon_desktop::SavedChoice saved = config_.prefs->reload_saved_choice();
    std::vector<pennon_core::SharedPlayer*> players;
    if (player_) players.push_back(&player_->shared());
    if (saved.auto_scale != auto_scale_) {
        auto_scale_ = saved.auto_scale;
        apply_auto_scale(players, auto_scale_, "as saved");
    }
    if (saved.softer_edges != softer_edges_) {
        softer_edges_ = saved.softer_edges;
        apply_softer_edges(players, softer_edges_, "as saved");
    }
    if (!saved.frame_interpolation) {
        smooth_motion_.reset();
    } else if (smooth_motion_ != saved.frame_interpolation) {
        smooth_motion_ = saved.frame_interpolation;
        PENNON_INFO("pennon_desktop::app", "Smooth Motion: {} as saved", *smooth_motion_ ? "true" : "false");
        if (player_) player_->set_frame_interpolation(*smooth_motion_);
    }
}

void MainWindow::track_fullscreen() {
    const std::uint32_t f = SDL_GetWindowFlags(window_);
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    const Size now{static_cast<std::uint32_t>(std::max(w, 0)), static_cast<std::uint32_t>(std::max(h, 0))};
    if ((f & SDL_WINDOW_FULLSCREEN) != 0) {
        was_fullscreen_ = true;
        return;
    }
    if (std::exchange(was_fullscreen_, false)) {
        // Left full screen: where no window manager gives the old size back, ask for it.
        if (windowed_size_ && now != *windowed_size_)
            SDL_SetWindowSize(window_, static_cast<int>(windowed_size_->first),
                              static_cast<int>(windowed_size_->second));
        return;
    }
    if ((f & (SDL_WINDOW_MAXIMIZED | SDL_WINDOW_MINIMIZED)) == 0 && now.first > 0 && now.second > 0)
        windowed_size_ = now;
}

void MainWindow::check_startup_size(Size got) {
    if (!startup_request_) return;
    if (pennon_platform::now() > startup_request_->deadline) {
        startup_request_.reset();
        return;
    }
    const Size asked = startup_request_->size;
    const std::uint32_t f = SDL_GetWindowFlags(window_);
    if (got.first == 0 || got.second == 0 || got == asked || (f & (SDL_WINDOW_MAXIMIZED | SDL_WINDOW_FULLSCREEN)) != 0)
        return;
    startup_request_.reset();
    PENNON_INFO(kMainWindowLog, "Window: asked for {}x{} again, as the system opened it at {}x{}", asked.first,
                asked.second, got.first, got.second);
    SDL_SetWindowSize(window_, static_cast<int>(std::lround(asked.first / scale_)),
                      static_cast<int>(std::lround(asked.second / scale_)));
}

void MainWindow::window_event(const SDL_Event& e) {
    WindowSchedule& s = *schedule_;
    const Instant now = pennon_platform::now();
    switch (e.window.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED: {
            track_fullscreen();
            const Size inner = inner_size();
            check_startup_size(inner);
            const bool zero = inner.first == 0 && inner.second == 0;
            s.pacing.window_zero_size = zero;
            if (clock_) clock_->set_shown(!zero && !s.pacing.window_occluded);
            if (!zero) {
                s.surface_settles_at = now + std::chrono::milliseconds(150);
                update_refresh_rate();
            }
            if (s.pacing.movie_start.kind == StartKind::SizingUntil) {
                fit_viewports(inner);
                s.pacing.movie_start = {StartKind::Started, {}};
            } else if (!zero) {
                s.resize_ends_at = now + std::chrono::milliseconds(150);
                fit_viewports(inner);
            }
            request_redraw();
            break;
        }
        case SDL_WINDOWEVENT_MOVED:
        case SDL_WINDOWEVENT_DISPLAY_CHANGED:
            update_refresh_rate();
            update_screen_size();
            break;
        case SDL_WINDOWEVENT_CLOSE: close_requested(); break;
        case SDL_WINDOWEVENT_HIDDEN:
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_EXPOSED: {
            const bool hidden = e.window.event == SDL_WINDOWEVENT_HIDDEN || e.window.event == SDL_WINDOWEVENT_MINIMIZED;
            if (hidden != s.pacing.window_occluded) {
                PENNON_DEBUG(kMainWindowLog, "The window is {}", hidden ? "hidden" : "shown");
                s.pacing.window_occluded = hidden;
                if (clock_) clock_->set_shown(!hidden && !s.pacing.window_zero_size);
            }
            if (!hidden) request_redraw();
            break;
        }
        default: break;
    }
}

bool MainWindow::to_player(const SDL_Event& e) {
    if (!player_) return false;
    std::unique_lock lock(player_->shared().mutex, std::try_to_lock);
    if (!lock.owns_lock()) pennon::panic("Player lock must be available");
    const bool handled = input_->on_event(e, *player_->shared().player);
    lock.unlock();
    if (std::exchange(saved_choices_due_, false)) take_saved_choices();
    return handled;
}

void MainWindow::handle_event(const SDL_Event& e) {
    const Instant start = pennon_platform::now();
    WindowSchedule& s = *schedule_;
    bool counted = true;
    if (e.type == user_type_) {
        user_event();
        return;
    }
    if (side_window_event(e)) return;
    if (e.type == SDL_QUIT) {
        close_requested();
    } else if (e.type == SDL_WINDOWEVENT) {
        if (e.window.windowID != window_id()) return;
        // Any other event of the window first sends the pending pointer move.
        s.send_mouse_move();
        // The GUI first: it follows the window's size with its surface.
        (void)gui_->handle_event(e);
        window_event(e);
        // Focus, pointer enter and leave are the input side's.
        if (to_player(e)) s.check_redraw();
    } else if (e.type == SDL_MOUSEMOTION) {
        counted = false;
        if (e.motion.windowID != window_id()) return;
        if (gui_->handle_event(e)) return;
        // Kept, not sent: the newest goes out once a refresh (coalesced).
        const std::size_t pane = pane_at(e.motion.x);
        if (pane != pointer_pane_) {
            s.send_mouse_move();
            pointer_to_pane(pane);
        }
        auto& input = pane == 1 ? *side_input_ : *input_;
        if (auto move = input.pointer_moved(e))
            s.pending_move = PendingMove{static_cast<std::uint8_t>(pane), move->x, move->y};
    } else if (is_input(e.type)) {
        s.send_mouse_move();
        // What the GUI takes (its shortcuts, its tabs) the players don't see,
        // except the release of what a movie holds pressed.
        const bool owed = input_->owes_release(e) || (side_input_ && side_input_->owes_release(e));
        const bool taken = gui_->handle_event(e);
        if (taken) request_redraw();
        if ((!taken || owed) && to_panes(e)) s.check_redraw();
    } else {
        return;
    }
    s.perf.add(Work::Input, since(start, pennon_platform::now()));
    if (counted) ++s.perf.turn.window_events;
}

void MainWindow::turn(std::optional<Duration> max_wait) {
    WindowSchedule& s = *schedule_;
    // At a turn after the first picture's (the start-up's line is out by
    // then) with room before its next wake-up: none when a redraw is waiting.
    {
        const Instant at = pennon_platform::now();
        gamepads_->start_if_due(first_presented_, at,
                                redraw_pending_ || exiting_ ? std::optional<Instant>(at) : s.next_wake());
    }
    Instant now = pennon_platform::now();
    int timeout = -1;
    std::optional<Instant> planned;
    if (redraw_pending_ || exiting_) {
        timeout = 0;
    } else if (auto next = s.next_wake()) {
        planned = next;
        const Duration d = *next > now ? *next - now : Duration::zero();
        timeout = static_cast<int>(std::min<std::int64_t>((d.count() + 999'999) / 1'000'000, 60'000));
    }
    if (max_wait) {
        const int cap = static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(*max_wait).count());
        timeout = timeout < 0 ? cap : std::min(timeout, cap);
    }
    // The companion's own window is drawn at its movie's pace.
    if (companion_ && companion_->window())
        timeout = timeout < 0 ? kSideWindowWait : std::min(timeout, kSideWindowWait);
    SDL_Event e;
    bool got = false, ran_out = false, answered = false;
    if (wake_) {
        // Before a wait only SDL's queue is looked at, not pumped: the wait
        // sees X's input itself, read or not, and the poll after it pumps.
        // A pump costs half a dozen system calls, twice a turn otherwise.
        got = timeout == 0 ? SDL_PollEvent(&e) != 0
                           : SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0;
        if (!got && timeout != 0) {
            // SDL reads joysticks only when pumped: it pumps every
            // millisecond while one is open, and so does this wait.
            const int wait = SDL_NumJoysticks() > 0 && (timeout < 0 || timeout > 1) ? 1 : timeout;
            ran_out = !wake_->wait(wait) && wait == timeout;
            answered = wake_->took_answer();
            if (!answered) got = SDL_PollEvent(&e) != 0;
        } else {
            wake_->take_watched();
        }
    } else {
        got = timeout == 0 ? SDL_PollEvent(&e) != 0 : SDL_WaitEventTimeout(&e, timeout) != 0;
        ran_out = !got && timeout > 0;
    }
    const Instant woke = pennon_platform::now();
    // How late the system woke us for the wake-up we planned; only a wait that
    // ran out counts (an event or a poll is no wake-up of ours).
    std::optional<Duration> lateness;
    if (planned && ran_out) lateness = woke > *planned ? woke - *planned : Duration::zero();
    s.perf.start_turn(woke, lateness);
    if (answered) {
        // The answer read in the wait may start the next load (a string of
        // loads): it goes out before SDL is pumped, whose half a dozen system
        // calls then overlap its round trip.
        if (config_.host.woken && !exiting_) config_.host.woken();
        got = SDL_PollEvent(&e) != 0;
    }
    if (got) {
        handle_event(e);
        while (SDL_PollEvent(&e)) handle_event(e);
    }
    // Posted events wake the wait without an SDL event of their own.
    if (wake_ && !exiting_) user_event();
    // A load's answer may start the next load: it goes out before the
    // redraw, so that its round trip overlaps the drawing.
    if (config_.host.woken && !exiting_) config_.host.woken();
    if (lose_gpu_if_signalled(*gui_)) redraw_pending_ = true;
    if (redraw_pending_) {
        redraw_pending_ = false;
        s.redraw();
    }
    side_window_turn();
    if (flags_.refresh_recheck.exchange(false)) update_refresh_rate();
    if (s.pacing.movie_start.kind == StartKind::Started && player_) {
        std::unique_lock lock(player_->shared().mutex, std::try_to_lock);
        if (!lock.owns_lock()) pennon::panic("Player lock must be available");
        input_->at_tick(player_->shared().player.get(), pennon_platform::now());
    }
    s.about_to_wait();
    s.perf.end_turn(pennon_platform::now());
}

}  // namespace pennon_window
