#include "desktop/window/window_app.hpp"

#include "desktop/window/window_session.hpp"

namespace pennon_window {

std::expected<int, pennon::Error> window_app(const pennon_desktop::GlobalPreferences& prefs,
                                             pennon_desktop::EventQueue& loop) {
    auto session = WindowSession::start(prefs, loop);
    if (!session) return std::unexpected(session.error());
    while (!(*session)->exiting()) (*session)->turn();
    return 0;
}

}  // namespace pennon_window
