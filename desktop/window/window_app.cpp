#include "desktop/window/window_app.hpp"

#include <fstream>
#include <iterator>
#include <vector>

#include "base/log.hpp"
#include "desktop/event_loop.hpp"
#include "desktop/global_preferences.hpp"
#include "desktop/window/main_window.hpp"

namespace pennon_window {
namespace {

std::expected<std::vector<std::uint8_t>, pennon::Error> read_movie(const pennon_url::Url& url) {
    if (url.scheme() != "file")
        return std::unexpected(
            pennon::Error(fmt::format("\"{}\" isn't a local movie; only local movies play in this build", url.href())));
    const std::string path = pennon_url::percent_decode(url.path());
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::unexpected(pennon::Error(fmt::format("The movie \"{}\" couldn't be opened", path)));
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

std::expected<int, pennon::Error> window_app(const pennon_desktop::GlobalPreferences& prefs,
                                             pennon_desktop::EventQueue& loop) {
    const auto& url = prefs.cli().movie;
    if (!url) return std::unexpected(pennon::Error("No movie to play"));
    auto bytes = read_movie(*url);
    if (!bytes) return std::unexpected(bytes.error());
    {
        WindowConfig config{*bytes, *url, &prefs, &loop};
        auto window = MainWindow::open(config);
        if (!window) return std::unexpected(window.error());
        while (!(*window)->exiting()) (*window)->turn();
        // The window goes (its waker with it) before the late events are looked at.
    }
    // Events posted while the loop was ending are drained here, on the main thread.
    while (auto late = loop.try_take())
        PENNON_DEBUG("pennon_desktop::app", "An exit request came after the loop had ended; nothing more to do");
    return 0;
}

}  // namespace pennon_window
