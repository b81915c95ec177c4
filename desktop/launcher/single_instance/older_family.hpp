#pragma once
// What the hand-over uses of an older launcher's process family: the launcher,
// its games and its web-view helpers, found from its pid and ended in order.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>

namespace pennon_launcher::single_instance {

class Lock;

struct OlderFamily {
    std::int32_t pid = 0;
    // The older launcher's program.
    std::filesystem::path program;
    std::size_t games = 0;
    // Closes its games (TERM, then KILL after a wait).
    std::function<void()> close_games;
    // Ends the launcher; true when that is proven by getting the lock.
    std::function<bool(Lock&)> end_launcher;
    // Waits a bounded time for its helpers; the argument is this launcher's socket.
    std::function<void(const std::filesystem::path&)> wait_for_helpers;
};

// None unless the pid is another process of this user (uid) above 1 whose
// program can be read.
std::optional<OlderFamily> older_family(std::int32_t pid, std::uint32_t uid);
// The program a process runs; none when it can't be read.
std::optional<std::filesystem::path> older_program(std::int32_t pid);

}  // namespace pennon_launcher::single_instance
