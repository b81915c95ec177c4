#include "desktop/launcher/entry/run.hpp"

#include "desktop/launcher/entry/handler.hpp"
#include "desktop/launcher/log/log.hpp"
#include "desktop/launcher/settings/settings.hpp"
#include "desktop/launcher/single_instance/instance.hpp"

#include <gtk/gtk.h>

#include <cstdio>
#include <cstdlib>

#ifndef PENNON_LAUNCHER_PAGE
#define PENNON_LAUNCHER_PAGE "https://games.orvex.example/launcher/"
#endif

namespace pennon_launcher {

void run(std::optional<std::string> page, std::optional<std::filesystem::path> program,
         std::vector<std::string> player_args, std::string version) {
    auto instance = single_instance::Instance::acquire();

    std::string address = page ? *page : std::string(PENNON_LAUNCHER_PAGE);
    if (player_args.empty()) player_args = {"--no-gui"};
    parts::ScriptSettings switches{settings::smooth_motion(), settings::auto_scale(), settings::softer_edges(),
                                   settings::exit_to_tray()};
    std::string script = parts::prepare_page_script(address, switches);

    // Message boxes and the window need GTK; without a display there are none.
    gtk_init_check(nullptr, nullptr);
    int code = 0;
    {
        LauncherLoop loop;
        LauncherState state(loop.proxy());
        state.player = Player{std::move(player_args), std::move(program)};
        LauncherHandler handler(state, loop);

        if (instance) {
            state.lock = instance->lock();
            auto show = loop.proxy(), quit = loop.proxy();
            instance->listen([show] { show.send(LauncherEvent::Show{}); },
                             [quit] { quit.send(LauncherEvent::Quit{}); });
        }

        parts::ViewSetup setup{address,
                               script,
                               version,
                               loop.proxy(),
                               [&handler] { handler.close_requested(); },
                               [&handler] { handler.reopened(); }};
        state.view = parts::make_view(setup);
        if (!state.view) {
            std::fflush(nullptr);
            std::exit(70);
        }
        parts::start_report_watcher(loop.proxy());
        state.exit_to_tray = settings::exit_to_tray();

        code = loop.run([&handler](LauncherLoop&, LauncherLoop::Call call) { handler.handle(std::move(call)); });
        // The icon goes before the process does.
        state.tray.reset();
        state.sign_in.reset();
        state.view.reset();
    }
    std::fflush(nullptr);
    std::exit(code);
}

}  // namespace pennon_launcher
