#pragma once
// The launcher's tray icon (an Ayatana indicator) and its menu: Show
// Launcher, Clear Cache, Smooth Motion, the page's games, Quit. Every choice
// becomes one LauncherEvent; the event loop does the work. Used on the event
// loop's thread only.
#include "desktop/launcher/events/event_loop.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace pennon_launcher {

class Tray {
public:
    struct Impl;
    explicit Tray(std::unique_ptr<Impl> impl);
    Tray(Tray&&) noexcept;
    Tray& operator=(Tray&&) noexcept;
    // The icon goes away with the tray.
    ~Tray();

    // Replaces the game entries by these (key, shown name) pairs, in order.
    void set_games(const std::vector<std::pair<std::string, std::string>>& games);
    // Sets the Smooth Motion check mark without posting anything.
    void set_smooth_motion(bool on);

private:
    std::unique_ptr<Impl> impl_;
};

// The saved Smooth Motion setting, read when needed.
using SmoothMotionReader = std::function<bool()>;

// Builds the icon and its menu; none on any failure (then the launcher runs
// without a tray).
std::optional<Tray> tray_icon(LauncherProxy proxy, SmoothMotionReader smooth_motion);

}  // namespace pennon_launcher
