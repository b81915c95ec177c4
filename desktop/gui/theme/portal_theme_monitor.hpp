#pragma once
// Changes of the system's appearance on Linux: the desktop portal's
// SettingChanged signal for "org.freedesktop.appearance" "color-scheme",
// watched on a thread of its own. It stands for the window library's theme
// events, which SDL2 doesn't have.
#include <atomic>
#include <functional>
#include <string>
#include <thread>

#include "desktop/gui/theme/theme.hpp"

namespace pennon_gui {

class PortalThemeMonitor {
public:
    // Called on the monitor's thread with each new appearance.
    using Changed = std::function<void(Theme)>;
    // Watches the bus at `bus_address` (the session bus when empty); without
    // a bus it watches nothing.
    explicit PortalThemeMonitor(Changed changed, std::string bus_address = {});
    ~PortalThemeMonitor();
    PortalThemeMonitor(const PortalThemeMonitor&) = delete;
    PortalThemeMonitor& operator=(const PortalThemeMonitor&) = delete;

    // True once the signal is subscribed; false for good when no bus was found.
    bool listening() const { return listening_; }
    // True once the monitor has given up or been stopped.
    bool ended() const { return ended_; }

private:
    void run(std::string bus_address);

    Changed changed_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> listening_{false};
    std::atomic<bool> ended_{false};
    std::thread thread_;
};

}  // namespace pennon_gui
