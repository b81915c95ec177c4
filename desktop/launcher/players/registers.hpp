#pragma once
// The process-wide registers of game processes: the ones running, the ones
// the launcher asked to close, and the starts whose end the event loop has
// not had yet.
#include "desktop/launcher/players/child_process.hpp"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace pennon_launcher::players {

struct Running {
    std::uint32_t pid;
    // Every signal goes through it, so an id reused after the reap is never hit.
    std::shared_ptr<PidFd> pidfd;
};

struct RunningList {
    std::mutex lock;
    std::vector<Running> list;
};

struct ClosedList {
    std::mutex lock;
    std::vector<std::uint32_t> list;
};

// Never destroyed: watcher threads may outlive main.
extern RunningList& RUNNING;
extern ClosedList& CLOSED;
extern std::atomic<std::uint64_t>& UNREPORTED;

// Adds a started process.
void started(std::uint32_t pid, std::shared_ptr<PidFd> pidfd);
// Removes every occurrence of `pid` from RUNNING.
void ended(std::uint32_t pid);
bool closed_by_launcher(std::uint32_t pid);
bool is_running(std::uint32_t pid);
// Lowers UNREPORTED by one unless it is 0; the count left.
std::uint64_t lower_unreported();

// Terminates every running game; kills what is left after 5 seconds.
void close_all();

}  // namespace pennon_launcher::players
