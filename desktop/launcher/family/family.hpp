#pragma once
// An older launcher's process family: the launcher, its game players and its
// web engine helpers ("WebKit*" children), found from /proc. Processes of
// another user or another program are never touched: each is signalled
// through a pidfd after its program path was checked again.
#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

namespace pennon_launcher {

// The program a process runs (/proc/{pid}/exe); none when it can't be read.
std::optional<std::filesystem::path> program_of(pid_t pid);

// The child ids of a process; none when the list can't be read.
std::optional<std::vector<pid_t>> children_of(pid_t pid);

struct Process {
    pid_t pid = 0;
    std::filesystem::path path;

    // It exists and still runs the recorded program.
    bool runs() const;
    // Signals it when it still runs the recorded program; errors ignored.
    void signal(int sig) const;
};

struct Family {
    Process launcher;
    std::vector<Process> games;
    std::vector<Process> helpers;

    // None for this process, ids up to 1, another user or an unreadable path.
    static std::optional<Family> of_process(pid_t pid, uid_t uid);

    // SIGTERM, 5 s, then SIGKILL for what is left.
    void close_games() const;
    // SIGTERM, then SIGKILL; true once `try_lock` (the single-instance lock)
    // succeeds within 3 s of either.
    bool end_launcher(const std::function<bool()>& try_lock) const;
    // Up to 5 s (1 s without progress when the other variant runs) for the
    // helpers to end.
    void wait_for_helpers(const std::filesystem::path& socket) const;
};

// The other variant's socket: the folder named with or without ".Content".
std::optional<std::filesystem::path> other_variant_socket(const std::filesystem::path& socket);

}  // namespace pennon_launcher
