/*
 * Polls every 25 ms and tests the process before the marker, so an exit is reported even when the
 * marker has gone or the deadline has passed.
 */
#include "desktop/launcher/players/registers.hpp"
#include "desktop/launcher/players/watcher.hpp"

#include <sys/stat.h>

#include <thread>

namespace pennon_launcher::players {

WaitOutcome wait_until_shown(std::uint32_t pid, ChildProcess& process,
                             const std::optional<std::filesystem::path>& marker, pennon_platform::Instant deadline) {
    for (;;) {
        // Taken off RUNNING while still unreaped, because try_reap below frees the pid for reuse.
        if (process.has_exited_unreaped()) ended(pid);
        if (process.status()) return {process.status()};
        if (auto s = process.try_reap()) return {s};
        if (!marker) return {};
        struct stat st;
        if (::stat(marker->c_str(), &st) != 0) return {};
        if (pennon_platform::now() >= deadline) return {};
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
}

}  // namespace pennon_launcher::players
