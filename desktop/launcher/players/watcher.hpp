#pragma once
// Following one player process from its start to its end.
#include "desktop/launcher/events/event_loop.hpp"
#include "desktop/launcher/players/child_process.hpp"

#include "platform/clock.hpp"

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

namespace pennon_launcher::players {

struct WaitOutcome {
    // The exit status when the process ended during the wait.
    std::optional<ExitStatus> ended;
};

// One wait for the window: until the marker is gone, the process ended or
// the deadline passed. Without a marker a single look.
WaitOutcome wait_until_shown(std::uint32_t pid, ChildProcess& process,
                             const std::optional<std::filesystem::path>& marker, pennon_platform::Instant deadline);

struct Watched {
    LauncherProxy events;
    std::optional<std::filesystem::path> marker;
    std::optional<std::string> title;
    ChildProcess process;
    pennon_platform::Instant started_at;
    std::chrono::system_clock::time_point started_wall;
    std::uint64_t start_id = 0;
    std::uint32_t pid = 0;
};

// The watcher's whole run, on the calling thread.
void watch(Watched w);
// Starts `watch` on a detached thread.
void start_watcher(Watched w);

}  // namespace pennon_launcher::players
