#pragma once
// The event loop's state: owned by its handler, used only on the main thread.
#include "desktop/launcher/entry/parts.hpp"
#include "desktop/launcher/events/event_loop.hpp"
#include "desktop/launcher/events/player.hpp"
#include "desktop/launcher/state/starting.hpp"

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace pennon_launcher {

namespace single_instance {
class Lock;
}

struct LauncherState {
    explicit LauncherState(LauncherProxy p) : proxy(std::move(p)) {}

    // Every thread's proxy is cloned from this one.
    LauncherProxy proxy;
    Starting starting;
    // The launcher window with its web view and web context.
    std::unique_ptr<parts::View> view;
    // The page's last (key, shown name) pairs.
    std::vector<std::pair<std::string, std::string>> games;
    Player player;
    // None until the loop's first turn, and while lingering.
    std::unique_ptr<parts::Tray> tray;
    std::unique_ptr<parts::SignIn> sign_in;
    // Held while the launcher runs; dropping it releases the lock.
    std::shared_ptr<single_instance::Lock> lock;
    bool initialised = false;
    // The window was closed while games ran: the launcher stays until they end.
    bool lingering = false;
    bool exit_to_tray = false;
};

}  // namespace pennon_launcher
