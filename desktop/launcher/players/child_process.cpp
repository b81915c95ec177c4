/*
 * Collects a child's exit through waitid and signals it through a pidfd. The unreaped looks pass
 * WNOWAIT, which leaves an exited child a zombie and so keeps its pid from being reused; the two
 * reaping calls release the pid and keep the result in status_. A caller can therefore do its
 * bookkeeping between seeing the exit and reaping it.
 */
#include "desktop/launcher/players/child_process.hpp"

#include <fmt/format.h>
#include <signal.h>
#include <string.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

namespace pennon_launcher::players {

namespace {

ExitStatus status_of(const siginfo_t& info) {
    ExitStatus s;
    if (info.si_code == CLD_EXITED) {
        s.code = info.si_status;
    } else {
        // Since the callers ask for WEXITED alone, what remains is a child killed by a signal, and
        // si_status then holds the signal number.
        s.signal = info.si_status;
        s.core_dumped = info.si_code == CLD_DUMPED;
    }
    return s;
}

// waitid on our own child, retried on EINTR; true with a filled `info`.
bool child_waitid(pid_t pid, int options, siginfo_t& info) {
    for (;;) {
        // Cleared on each pass because waitid with WNOHANG also returns 0 when no child is ready;
        // si_pid staying 0 is how callers tell that case from an exit.
        info = {};
        if (::waitid(P_PID, static_cast<id_t>(pid), &info, options) == 0) return true;
        if (errno != EINTR) return false;
    }
}

}  // namespace

std::string exit_status_text(const ExitStatus& s) {
    if (s.code) return fmt::format("exit status: {}", *s.code);
    int sig = s.signal.value_or(0);
    const char* abbrev = ::sigabbrev_np(sig);
    std::string name = abbrev ? fmt::format(" (SIG{})", abbrev) : std::string();
    return fmt::format("signal: {}{}{}", sig, name, s.core_dumped ? " (core dumped)" : "");
}

PidFd::~PidFd() {
    if (fd_ >= 0) ::close(fd_);
}

bool PidFd::send_signal(int sig) const { return ::syscall(SYS_pidfd_send_signal, fd_, sig, nullptr, 0) == 0; }

std::shared_ptr<PidFd> open_pidfd(pid_t pid) {
    long fd = ::syscall(SYS_pidfd_open, pid, 0);
    if (fd < 0) return nullptr;
    return std::make_shared<PidFd>(static_cast<int>(fd));
}

bool ChildProcess::has_exited_unreaped() const {
    siginfo_t info;
    if (!child_waitid(pid_, WEXITED | WNOHANG | WNOWAIT, info)) return false;
    return info.si_pid == pid_;
}

bool ChildProcess::wait_unreaped() const {
    siginfo_t info;
    return child_waitid(pid_, WEXITED | WNOWAIT, info);
}

std::optional<ExitStatus> ChildProcess::try_reap() {
    // A reaped pid can't be waited for again, so later calls answer from the kept status.
    if (status_) return status_;
    siginfo_t info;
    if (!child_waitid(pid_, WEXITED | WNOHANG, info) || info.si_pid != pid_) return std::nullopt;
    status_ = status_of(info);
    return status_;
}

std::optional<ExitStatus> ChildProcess::reap() {
    if (status_) return status_;
    siginfo_t info;
    if (!child_waitid(pid_, WEXITED, info)) return std::nullopt;
    status_ = status_of(info);
    return status_;
}

}  // namespace pennon_launcher::players
