/*
 * Brings the launcher up, runs its event loop and ends the process, so run() never returns to its
 * caller. It picks the page, prepares its script from the saved settings, then builds loop, state
 * and handler before the window whose callbacks use them. After the loop the tray and windows go
 * first, then the loop itself, and the loop's code becomes the exit code.
 */
#include "desktop/launcher/entry/run.hpp"

#include "base/switches.hpp"
#include "desktop/launcher/entry/handler.hpp"
#include "desktop/launcher/log/log.hpp"
#include "desktop/launcher/settings/settings.hpp"
#include "desktop/launcher/single_instance/instance.hpp"

#include "url/url.hpp"

#include <fmt/format.h>
#include <gtk/gtk.h>

#include <cstdio>
#include <cstdlib>

#ifndef PENNON_LAUNCHER_PAGE
// Used unless the build defines its own page.
#define PENNON_LAUNCHER_PAGE "https://games.orvex.example/launcher/"
#endif

namespace pennon_launcher {

namespace {

constexpr const char* PAGE_VARIABLE = "PENNON_LAUNCHER_PAGE";

bool loopback(std::string_view host) {
    // The IPv6 host is compared in its bracketed form.
    return host == "localhost" || host == "[::1]" || host == "127.0.0.1" || host.starts_with("127.");
}

// The maker's page: PENNON_LAUNCHER_PAGE when it is an https address (or http
// on this machine: the page steers the launcher), else the build's.
std::string launcher_page() {
    const char* chosen = pennon::read_switch(PAGE_VARIABLE);
    // Unset and empty both mean the built-in page, without a log line.
    if (!chosen || !*chosen) return PENNON_LAUNCHER_PAGE;
    auto url = pennon_url::Url::parse(chosen);
    // A missing host counts as empty, which is not loopback.
    if (url && (url->scheme() == "https" || (url->scheme() == "http" && loopback(url->host().value_or("")))))
        return url->href();
    log(fmt::format("{}=\"{}\" is not an https address (or http on this machine): the built-in page opens",
                    PAGE_VARIABLE, chosen));
    return PENNON_LAUNCHER_PAGE;
}

}  // namespace

void run(std::optional<std::string> page, std::optional<std::filesystem::path> program,
         std::vector<std::string> player_args, std::string version) {
    auto instance = single_instance::Instance::acquire();

    std::string address = page ? *page : launcher_page();
    if (player_args.empty()) player_args = {"--no-gui"};
    parts::ScriptSettings switches{settings::smooth_motion(), settings::auto_scale(), settings::softer_edges(),
                                   settings::exit_to_tray()};
    std::string script = parts::prepare_page_script(address, switches);

    // Message boxes and the window need GTK; without a display there are none.
    gtk_init_check(nullptr, nullptr);
    int code = 0;
    {
        // Order matters: locals are destroyed in reverse, so the handler goes before the state and
        // loop it refers to.
        LauncherLoop loop;
        LauncherState state(loop.proxy());
        state.player = Player{std::move(player_args), std::move(program)};
        LauncherHandler handler(state, loop);

        if (instance) {
            state.lock = instance->lock();
            // Each callback holds its own proxy and only posts an event; the handler does the work
            // on the loop.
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
            // std::exit does not unwind, so the locals here are not destroyed on this path.
            std::exit(70);
        }
        parts::start_report_watcher(loop.proxy());
        state.exit_to_tray = settings::exit_to_tray();

        code = loop.run([&handler](LauncherLoop&, LauncherLoop::Call call) { handler.handle(std::move(call)); });
        // The icon goes before the process does.
        state.tray.reset();
        state.sign_in.reset();
        // Reset while the handler still lives, since the view's callbacks refer to it.
        state.view.reset();
    }
    std::fflush(nullptr);
    std::exit(code);
}

}  // namespace pennon_launcher
