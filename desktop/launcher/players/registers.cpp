/*
 * Holds the process-wide state about game processes. Each list is read and changed under its own
 * lock, and no function here takes both, so no lock order has to be kept; UNREPORTED is a lone
 * atomic.
 */
#include "desktop/launcher/players/registers.hpp"

#include <algorithm>

namespace pennon_launcher::players {

RunningList& RUNNING = *new RunningList;
ClosedList& CLOSED = *new ClosedList;
std::atomic<std::uint64_t>& UNREPORTED = *new std::atomic<std::uint64_t>(0);

void started(std::uint32_t pid, std::shared_ptr<PidFd> pidfd) {
    std::lock_guard g(RUNNING.lock);
    RUNNING.list.push_back(Running{pid, std::move(pidfd)});
}

void ended(std::uint32_t pid) {
    std::lock_guard g(RUNNING.lock);
    std::erase_if(RUNNING.list, [pid](const Running& r) { return r.pid == pid; });
}

bool closed_by_launcher(std::uint32_t pid) {
    std::lock_guard g(CLOSED.lock);
    return std::find(CLOSED.list.begin(), CLOSED.list.end(), pid) != CLOSED.list.end();
}

bool is_running(std::uint32_t pid) {
    std::lock_guard g(RUNNING.lock);
    return std::any_of(RUNNING.list.begin(), RUNNING.list.end(), [pid](const Running& r) { return r.pid == pid; });
}

std::uint64_t lower_unreported() {
    std::uint64_t n = UNREPORTED.load();
    // A failed exchange reloads n, so the zero test runs again on the fresh count and it can't
    // wrap below 0; from 3 this stores 2 and returns 2.
    while (n > 0 && !UNREPORTED.compare_exchange_weak(n, n - 1)) {}
    return n > 0 ? n - 1 : 0;
}

}  // namespace pennon_launcher::players
