#include "desktop/window/window_session.hpp"

#include <SDL.h>

#include <cstdio>

#include "base/log.hpp"
#include "desktop/event_loop.hpp"
#include "desktop/global_preferences.hpp"
#include "desktop/gui/controller/gui_controller.hpp"
#include "desktop/gui/movie_creation/movie_targets.hpp"
#include "desktop/host/host_events.hpp"
#include "desktop/host/ui_backend.hpp"
#include "desktop/player/controller.hpp"
#include "desktop/player/header_callback.hpp"
#include "desktop/player/host_providers.hpp"
#include "desktop/player/startup_line.hpp"
#include "desktop/window/main_window.hpp"
#include "desktop/window/window_ops.hpp"

namespace pennon_window {
namespace {

using namespace pennon_player;
constexpr const char* kWindowSessionLog = "pennon_desktop::app";
// Passes over the tasks a turn's own polls woke or spawned; a task that wakes
// itself at every poll is left for the next turn after these.
constexpr int kTaskRoundsPerTurn = 4;

LaunchOptions launch_of(const pennon_desktop::GlobalPreferences& prefs) {
    LaunchOptions launch = LaunchOptions::from(prefs);
    const auto& cli = prefs.cli();
    for (std::size_t i = 0; i < cli.companions.size(); ++i) {
        std::optional<std::string> name;
        if (i < cli.companion_names.size()) name = cli.companion_names[i];
        launch.companions.push_back({cli.companions[i], name});
    }
    return launch;
}

std::unique_ptr<CorePlayer> core_of(ActivePlayer& main, const swf::HeaderExt& header) {
    const MovieSize size = movie_size_of(header);
    return CorePlayer::of_player(main, 0, MovieInfo{size.width, size.height, size.frame_rate});
}

// Before the window exists nothing acts on the loop's events: the main
// movie's size is taken from them, exit requests, the companion's size and
// dialogs stay queued for the window, and the rest is dropped (a woken task's
// event only wakes; the task pool keeps the task).
std::optional<swf::HeaderExt> take_movie_header(pennon_desktop::EventQueue& loop) {
    namespace host = pennon_desktop::host;
    using pennon_desktop::PennonEvent;
    std::optional<swf::HeaderExt> header;
    std::vector<pennon_desktop::UserEvent> kept;
    while (auto e = loop.try_take_event()) {
        switch (e->kind) {
            case PennonEvent::MovieSized:
                if (const auto* h = std::get_if<swf::HeaderExt>(&e->carried)) header = *h;
                break;
            case PennonEvent::TerminateRequested:
            case PennonEvent::ExitRequested:
            case PennonEvent::CompanionSized:
            // A dialog asked for while the movie loaded is the window's to show.
            case PennonEvent::OpenDialog: kept.push_back(std::move(*e)); break;
            case PennonEvent::RunPageScript: (void)host::process_mailbox()->take_page_script(); break;
            default: break;
        }
    }
    for (auto& e : kept) loop.post(std::move(e));
    return header;
}

}  // namespace

WindowSession::WindowSession(const pennon_desktop::GlobalPreferences& prefs, pennon_desktop::EventQueue& loop)
    : prefs_(prefs), loop_(loop) {}

std::expected<std::unique_ptr<WindowSession>, StartError> WindowSession::start(
    const pennon_desktop::GlobalPreferences& prefs, pennon_desktop::EventQueue& loop) {
    const auto& url = prefs.cli().movie;
    if (!url) return std::unexpected(StartError{pennon::Error("No movie to play")});
    std::unique_ptr<WindowSession> s(new WindowSession(prefs, loop));
    pennon_desktop::EventLoopProxy proxy(loop.weak_from_this());
    s->tasks_ = std::make_shared<TaskPool>(proxy);
    s->slot_ = std::make_shared<pennon_desktop::host::WindowSlot>();
    WindowSession* self = s.get();
    // Every player's renderer draws into a view of the window's GUI controller.
    RendererMaker renderer = [self](const RendererSetup& setup) {
        if (!self->gui_) return make_renderer(setup);
        return self->gui_->movie_targets().renderer_maker(*self->gui_)(setup);
    };
    PlayerController::Shared shared{proxy, &prefs, s->tasks_, std::move(renderer), host_providers(prefs, s->slot_)};
    s->controller_ = std::make_unique<PlayerController>(std::move(shared));
    s->launch_ = launch_of(prefs);
    s->content_ = ContentDescriptor{*url, std::nullopt};

    WindowConfig config;
    config.url = *url;
    config.prefs = &prefs;
    config.user_events = &loop;
    config.players = s->controller_.get();
    bool movie_failed = false;
    config.make_player = [self, &movie_failed](pennon_gui::GuiController& gui) {
        auto made = self->make_movie(gui);
        movie_failed = !made;
        return made;
    };
    config.fullscreen = s->launch_.fullscreen;
    config.width = prefs.cli().width;
    config.height = prefs.cli().height;
    config.window_slot = s->slot_;
    config.resources = resource_folder();
    config.host.restart = [self] { return self->restart(); };
    config.host.open = [self](pennon_player::ContentDescriptor content, pennon_player::LaunchOptions options) {
        return self->open(std::move(content), std::move(options));
    };
    config.host.close = [self] { self->controller_->close(); };
    config.host.sized = [self](const swf::HeaderExt& h) { return self->main_sized(h); };
    config.host.select_tab = [self](std::size_t index) { return self->select_tab(index); };
    config.host.companion_sized = [self](const swf::HeaderExt& h) { return self->companion_sized(h); };
    config.host.woken = [self] { self->run_woken(); };
    auto window = MainWindow::open(config);
    if (!window) {
        s->gui_ = nullptr;
        return std::unexpected(StartError{window.error(), movie_failed});
    }
    s->window_ = std::move(*window);
    if (ActivePlayer* main = s->controller_->current_player(); main && !main->title().empty())
        SDL_SetWindowTitle(s->window_->window(), main->title().c_str());
    s->startup_.note(pennon_desktop::startup::Milestone::WindowShown, "window shown");
    // No picture of a movie will come: the launcher's starting note ends now.
    if (s->load_failed_) pennon_desktop::startup::tell_launcher_shown();
    return s;
}

std::expected<std::unique_ptr<CorePlayer>, pennon::Error> WindowSession::make_movie(pennon_gui::GuiController& gui) {
    gui_ = &gui;
    startup_.note(pennon_desktop::startup::Milestone::GraphicsReady, "graphics ready");
    gui.create_movie(*controller_, launch_, *content_);
    PlayerController& controller = *controller_;
    auto alive = [&controller](PlayerId id) { return controller.has_player(id); };
    ActivePlayer& main = *controller.current_player();
    // The window is fitted to the movie, so it waits for the root movie: a
    // local one is in after its first polls, one from the network when its
    // fetch wakes the task again.
    wait_for_root_movie(main, alive);
    const RootLoad& root = main.root_load();
    if (root.error) {
        // The window opens without a player: the backend's message dialog,
        // queued in the loop, tells the user; the error goes to the log.
        PENNON_ERROR(kWindowSessionLog, "{}", *root.error);
        std::fprintf(stderr, "%s\n", root.error->c_str());
        load_failed_ = true;
        return std::unique_ptr<CorePlayer>();
    }
    const std::optional<swf::HeaderExt> header = take_movie_header(loop_);
    if (!header || !root.done)
        return std::unexpected(pennon::Error(fmt::format("The movie \"{}\" didn't load", content_->url.href())));
    startup_.note(pennon_desktop::startup::Milestone::MovieLoaded, "movie loaded");
    auto player = core_of(main, *header);
    main_movie_ = player->movie();
    return player;
}

void WindowSession::wait_for_root_movie(ActivePlayer& main, const std::function<bool(PlayerId)>& alive) {
    using pennon_desktop::PennonEvent;
    std::vector<pennon_desktop::UserEvent> kept;
    while (!main.root_load().done) {
        if (tasks_->run_scheduled(alive) > 0) continue;
        pennon_desktop::UserEvent e = loop_.wait_event();
        if (e.kind == PennonEvent::PollTask) continue;
        const bool ends = e.kind == PennonEvent::MovieLoadFailed || e.kind == PennonEvent::TerminateRequested ||
                          e.kind == PennonEvent::ExitRequested;
        kept.push_back(std::move(e));
        if (ends) break;
    }
    // What came meanwhile is the loop's again, in its order.
    for (auto& e : kept) loop_.post(std::move(e));
}

bool WindowSession::open(pennon_player::ContentDescriptor content, pennon_player::LaunchOptions options) {
    if (!gui_) return false;
    content_ = std::move(content);
    launch_ = std::move(options);
    gui_->create_movie(*controller_, launch_, *content_);
    return true;
}

bool WindowSession::restart() {
    if (!content_ || !gui_) return false;
    // The same launch again, through the same construction as the first.
    gui_->create_movie(*controller_, launch_, *content_);
    return true;
}

std::unique_ptr<CorePlayer> WindowSession::main_sized(const swf::HeaderExt& header) {
    ActivePlayer* main = controller_->current_player();
    if (!main) return nullptr;
    if (!main->title().empty()) SDL_SetWindowTitle(window_->window(), main->title().c_str());
    auto player = core_of(*main, header);
    main_movie_ = player->movie();
    return player;
}

std::unique_ptr<CorePlayer> WindowSession::companion_sized(const swf::HeaderExt& header) {
    // Only a companion of a side pane says its size; it is the second player.
    auto& players = controller_->players();
    if (players.size() < 2 || !controller_->side_pane_beside()) return nullptr;
    const MovieSize size = movie_size_of(header);
    return CorePlayer::of_player(*players[1], 1, MovieInfo{size.width, size.height, size.frame_rate});
}

std::unique_ptr<CorePlayer> WindowSession::select_tab(std::size_t index) {
    if (!main_movie_ || !controller_->select(index)) return nullptr;
    // A tab's player is shown in the main pane at the main movie's size.
    return CorePlayer::of_player(*controller_->current_player(), index, *main_movie_);
}

void WindowSession::run_woken() {
    PlayerController& controller = *controller_;
    tasks_->run_settled([&controller](PlayerId id) { return controller.has_player(id); }, kTaskRoundsPerTurn);
}

void WindowSession::turn(std::optional<Duration> max_wait) {
    window_->turn(max_wait);
    // What the turn's redraw and tick woke.
    run_woken();
    if (!first_frame_ && window_->has_player() && window_->player().pictures_drawn() > 0) {
        first_frame_ = true;
        startup_.note(pennon_desktop::startup::Milestone::FirstFrame, "first frame");
        // The launcher's starting note ends with the window's first picture.
        pennon_desktop::startup::tell_launcher_shown();
        PENNON_INFO("pennon_desktop::startup", "{}",
                    startup_line(startup_, pennon_desktop::startup::play_pressed_before()));
    }
}

bool WindowSession::exiting() const { return window_->exiting(); }

WindowSession::~WindowSession() {
    // The window goes (its waker with it) before the late events are looked at.
    window_.reset();
    gui_ = nullptr;
    // Events posted while the loop was ending are drained here, on the main thread:
    // questions get their refusal, the rest is dropped.
    namespace host = pennon_desktop::host;
    while (auto late = loop_.try_take()) {
        switch (*late) {
            case pennon_desktop::PennonEvent::TerminateRequested:
            case pennon_desktop::PennonEvent::ExitRequested:
                PENNON_DEBUG(kWindowSessionLog, "An exit request came after the loop had ended; nothing more to do");
                break;
            case pennon_desktop::PennonEvent::OpenDialog: host::refuse_unshown_dialogs(*host::process_mailbox()); break;
            case pennon_desktop::PennonEvent::RunPageScript: (void)host::process_mailbox()->take_page_script(); break;
            default: break;
        }
    }
    if (tasks_) {
        tasks_->run_scheduled([](PlayerId) { return false; });
        tasks_->drop_parked();
    }
    if (controller_) controller_->close();
}

}  // namespace pennon_window
