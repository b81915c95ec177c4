/*
 * Closes the running games on quit: it copies RUNNING, marks the pids in CLOSED, sends SIGTERM,
 * polls for up to 5 seconds and sends SIGKILL to what is left. It reaps nothing itself and sees a
 * game as closed once ended has taken its pid off RUNNING.
 */
#include "desktop/launcher/log/log.hpp"
#include "desktop/launcher/players/registers.hpp"

#include "platform/clock.hpp"

#include <fmt/format.h>
#include <signal.h>

#include <algorithm>
#include <thread>

namespace pennon_launcher::players {

namespace {

// Looks only for the copied pids, so a game started after the copy doesn't prolong the wait.
bool any_still_running(const std::vector<Running>& copied) {
    std::lock_guard g(RUNNING.lock);
    return std::any_of(copied.begin(), copied.end(), [](const Running& c) {
        return std::any_of(RUNNING.list.begin(), RUNNING.list.end(), [&](const Running& r) { return r.pid == c.pid; });
    });
}

}  // namespace

void close_all() {
    std::vector<Running> copied;
    {
        std::lock_guard g(RUNNING.lock);
        copied = RUNNING.list;
    }
    if (copied.empty()) return;
    log(fmt::format("Quit: closing {} running game(s)", copied.size()));
    {
        // Marked before the first signal, so a watcher that sees the resulting exit already finds
        // the pid here and shows no notice about it.
        std::lock_guard g(CLOSED.lock);
        for (const Running& r : copied) CLOSED.list.push_back(r.pid);
    }
    for (const Running& r : copied)
        if (r.pidfd) r.pidfd->send_signal(SIGTERM);
    const auto deadline = pennon_platform::now() + std::chrono::seconds(5);
    while (pennon_platform::now() < deadline) {
        if (!any_still_running(copied)) {
            log("Quit: the games closed");
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    for (const Running& r : copied) {
        if (!is_running(r.pid)) continue;
        log(fmt::format("Quit: ending game process {}, which didn't close", r.pid));
        if (r.pidfd) r.pidfd->send_signal(SIGKILL);
    }
}

}  // namespace pennon_launcher::players
