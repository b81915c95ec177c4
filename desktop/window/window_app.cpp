#include "desktop/window/window_app.hpp"

#include <SDL.h>

#include "base/log.hpp"
#include "desktop/event_loop.hpp"
#include "desktop/global_preferences.hpp"
#include "desktop/player/controller.hpp"
#include "desktop/player/host_providers.hpp"
#include "desktop/player/startup_line.hpp"
#include "desktop/startup.hpp"
#include "desktop/window/main_window.hpp"

namespace pennon_window {
namespace {

using namespace pennon_player;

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

}  // namespace

std::expected<int, pennon::Error> window_app(const pennon_desktop::GlobalPreferences& prefs,
                                             pennon_desktop::EventQueue& loop) {
    const auto& url = prefs.cli().movie;
    if (!url) return std::unexpected(pennon::Error("No movie to play"));
    pennon_desktop::startup::Startup startup;
    pennon_desktop::EventLoopProxy proxy(loop.weak_from_this());
    auto tasks = std::make_shared<TaskPool>(proxy);
    PlayerController::Shared shared{proxy, &prefs, tasks, make_renderer, host_providers(prefs)};
    PlayerController controller(std::move(shared));
    controller.create(launch_of(prefs), ContentDescriptor{*url, std::nullopt}, RendererSetup{1, 1, true});
    auto alive = [&controller](PlayerId id) { return controller.has_player(id); };

    ActivePlayer& main = *controller.current_player();
    // Local loads finish within their first polls; the window is fitted to the movie.
    while (!main.root_load().done && tasks->run_scheduled(alive) > 0) {}
    const RootLoad& root = main.root_load();
    if (root.error) return std::unexpected(pennon::Error(*root.error));
    if (!root.header_seen || !root.done)
        return std::unexpected(pennon::Error(fmt::format("The movie \"{}\" didn't load", url->href())));
    startup.note(pennon_desktop::startup::Milestone::MovieLoaded, "movie loaded");
    {
        WindowConfig config{{}, *url, &prefs, &loop, {}};
        config.make_player = [&main, &root]() -> std::expected<std::unique_ptr<CorePlayer>, pennon::Error> {
            return CorePlayer::from_shared(main.shared(), main.cpu_renderer(),
                                           MovieInfo{root.width, root.height, root.frame_rate});
        };
        auto window = MainWindow::open(config);
        if (!window) return std::unexpected(window.error());
        startup.note(pennon_desktop::startup::Milestone::GraphicsReady, "graphics ready");
        if (!main.title().empty()) SDL_SetWindowTitle((*window)->window(), main.title().c_str());
        startup.note(pennon_desktop::startup::Milestone::WindowShown, "window shown");
        bool first_frame = false;
        while (!(*window)->exiting()) {
            (*window)->turn();
            tasks->run_scheduled(alive);
            if (!first_frame && (*window)->player().pictures_drawn() > 0) {
                first_frame = true;
                startup.note(pennon_desktop::startup::Milestone::FirstFrame, "first frame");
                PENNON_INFO("pennon_desktop::startup", "{}",
                            startup_line(startup, pennon_desktop::startup::play_pressed_before()));
            }
        }
        // The window goes (its waker with it) before the late events are looked at.
    }
    // Events posted while the loop was ending are drained here, on the main thread.
    while (auto late = loop.try_take())
        if (*late == pennon_desktop::PennonEvent::TerminateRequested)
            PENNON_DEBUG("pennon_desktop::app", "An exit request came after the loop had ended; nothing more to do");
    tasks->run_scheduled([](PlayerId) { return false; });
    tasks->drop_parked();
    controller.close();
    return 0;
}

}  // namespace pennon_window
