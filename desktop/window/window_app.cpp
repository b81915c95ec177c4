#include "desktop/window/window_app.hpp"

#include <cstdio>

#include "base/log.hpp"
#include "desktop/exit_status.hpp"
#include "desktop/host/file_dialogs.hpp"
#include "desktop/window/window_session.hpp"

namespace pennon_window {

std::expected<int, pennon::Error> window_app(const pennon_desktop::GlobalPreferences& prefs,
                                             pennon_desktop::EventQueue& loop) {
    auto session = WindowSession::start(prefs, loop);
    if (!session && !session.error().movie_not_loaded) return std::unexpected(session.error().error);
    if (!session) {
        // A movie that doesn't load is the user's input, not a fault of the
        // player: its own status, and no crash dialog.
        const std::string text = session.error().error.display_chain();
        PENNON_ERROR("pennon_desktop::app", "{}", text);
        std::fprintf(stderr, "%s\n", text.c_str());
        return pennon_desktop::exit_status::movie_not_loaded;
    }
    while (!(*session)->exiting()) (*session)->turn();
    // A file dialog still open (an exit asked for by SIGTERM, say) goes first,
    // answering cancel, while the window it stands above and the tasks
    // waiting on it are all still there.
    pennon_desktop::host::gtk_dialogs()->close();
    return pennon_desktop::exit_status::ok;
}

}  // namespace pennon_window
