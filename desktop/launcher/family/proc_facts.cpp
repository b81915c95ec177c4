/*
 * Reads process facts from /proc anew on each call, because an id can end or be reused at any
 * moment. Process::runs compares the program now behind the id with the recorded path, and signal
 * relies on that check.
 */
#include "desktop/launcher/family/family.hpp"

#include "desktop/launcher/players/child_process.hpp"

#include <fmt/format.h>
#include <signal.h>
#include <unistd.h>

#include <fstream>

namespace pennon_launcher {

std::optional<std::filesystem::path> program_of(pid_t pid) {
    char buffer[4096];
    std::string link = fmt::format("/proc/{}/exe", pid);
    ssize_t n = ::readlink(link.c_str(), buffer, sizeof buffer);
    // readlink adds no null and cuts silently, so a completely filled buffer may hold a shortened
    // path and counts as unreadable.
    if (n <= 0 || static_cast<std::size_t>(n) >= sizeof buffer) return std::nullopt;
    return std::filesystem::path(std::string(buffer, static_cast<std::size_t>(n)));
}

std::optional<std::vector<pid_t>> children_of(pid_t pid) {
    std::error_code ec;
    std::filesystem::directory_iterator tasks(fmt::format("/proc/{}/task", pid), ec), end;
    if (ec) return std::nullopt;
    std::vector<pid_t> out;
    for (; !ec && tasks != end; tasks.increment(ec)) {
        // The kernel lists children by the thread that started them, so the lists of all threads
        // are joined.
        std::ifstream in(tasks->path() / "children");
        if (!in) return std::nullopt;
        long child = 0;
        while (in >> child && out.size() < 1024)
            if (child > 0) out.push_back(static_cast<pid_t>(child));
    }
    if (ec) return std::nullopt;
    return out;
}

bool Process::runs() const {
    if (::kill(pid, 0) != 0) return false;
    // A process that has ended but isn't reaped still answers kill, but its exe link can't be
    // read, so it counts as not running.
    auto now = program_of(pid);
    return now && std::filesystem::path(*now) == path;
}

void Process::signal(int sig) const {
    // The pidfd pins the process; the path check after it proves it is ours.
    auto fd = players::open_pidfd(pid);
    if (!fd || !runs()) return;
    fd->send_signal(sig);
}

}  // namespace pennon_launcher
