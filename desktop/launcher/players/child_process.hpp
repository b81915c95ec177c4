#pragma once
// A started player process: its id, a pidfd through which it alone is ever
// signalled (a reused pid is never hit), and its exit status once known.
#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace pennon_launcher::players {

struct ExitStatus {
    // Exactly one of the two.
    std::optional<int> code;
    std::optional<int> signal;
    bool core_dumped = false;

    bool success() const { return code && *code == 0; }
    friend bool operator==(const ExitStatus&, const ExitStatus&) = default;
};

// "exit status: 1", "signal: 15 (SIGTERM)".
std::string exit_status_text(const ExitStatus& s);

// An open pidfd; closed with the last holder.
class PidFd {
public:
    explicit PidFd(int fd) : fd_(fd) {}
    ~PidFd();
    PidFd(const PidFd&) = delete;
    PidFd& operator=(const PidFd&) = delete;
    int fd() const { return fd_; }
    // Signals the process; false when it has been reaped or the call failed.
    bool send_signal(int sig) const;

private:
    int fd_;
};

// Opens a pidfd for `pid`; none when the kernel refuses.
std::shared_ptr<PidFd> open_pidfd(pid_t pid);

class ChildProcess {
public:
    ChildProcess(pid_t pid, std::shared_ptr<PidFd> pidfd) : pid_(pid), pidfd_(std::move(pidfd)) {}

    pid_t pid() const { return pid_; }
    const std::shared_ptr<PidFd>& pidfd() const { return pidfd_; }
    const std::optional<ExitStatus>& status() const { return status_; }

    // Without reaping: whether it has exited. A failed look counts as running.
    bool has_exited_unreaped() const;
    // Blocks until it has exited, without reaping.
    bool wait_unreaped() const;
    // Non-blocking reap: the status, kept; none while it runs.
    std::optional<ExitStatus> try_reap();
    // Blocking reap; none when reaping failed.
    std::optional<ExitStatus> reap();

private:
    pid_t pid_;
    std::shared_ptr<PidFd> pidfd_;
    std::optional<ExitStatus> status_;
};

}  // namespace pennon_launcher::players
