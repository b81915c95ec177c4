/*
 * Finds an older launcher's processes and brings them to an end. of_process takes a snapshot of
 * the children, which has to happen while that launcher still runs, since its child list can't be
 * read afterwards. The other methods work on this snapshot, so children started later aren't
 * covered. Their waits poll every 50 ms up to a time limit.
 */
#include "desktop/launcher/family/family.hpp"
#include "desktop/launcher/program/player_program.hpp"

#include "desktop/launcher/log/log.hpp"
#include "platform/clock.hpp"

#include <fmt/format.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <thread>

namespace pennon_launcher {

namespace {

void family_sleep() { std::this_thread::sleep_for(std::chrono::milliseconds(50)); }

bool is_helper_path(const std::filesystem::path& path) {
    std::string name = path.filename().string();
    return name.size() >= 6 && name.starts_with("WebKit");
}

// Tries before looking at the clock, so try_lock is called at least once, even with a limit of
// zero.
bool lock_within(const std::function<bool()>& try_lock, std::chrono::seconds limit) {
    auto deadline = pennon_platform::now() + limit;
    for (;;) {
        if (try_lock()) return true;
        if (pennon_platform::now() >= deadline) return false;
        family_sleep();
    }
}

// Connecting tells a listening launcher from a leftover socket file, which refuses the connection.
bool socket_answers(const std::filesystem::path& socket) {
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::string p = socket.string();
    // A path too long for sun_path counts as no socket, never a cut name.
    if (p.size() >= sizeof addr.sun_path) return false;
    // The extra byte is the terminating null, for which the length check above left room.
    std::memcpy(addr.sun_path, p.c_str(), p.size() + 1);
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    ::close(fd);
    return ok;
}

std::size_t count_running(const std::vector<Process>& list) {
    std::size_t n = 0;
    for (const Process& p : list) n += p.runs() ? 1 : 0;
    return n;
}

}  // namespace

std::optional<Family> Family::of_process(pid_t pid, uid_t uid) {
    if (pid == ::getpid() || pid <= 1 || uid != ::geteuid()) return std::nullopt;
    auto program = program_of(pid);
    if (!program) return std::nullopt;
    std::filesystem::path player = program->parent_path() / player_program_name;
    Family family{Process{pid, *program}, {}, {}};
    auto children = children_of(pid);
    if (!children) log("The process list isn't available: the older launcher's games are left");
    for (pid_t child : children.value_or(std::vector<pid_t>{})) {
        auto path = program_of(child);
        if (!path) continue;
        // A game runs either the launcher's own executable or the player beside it; a child that
        // is neither this nor a helper is left out.
        if (*path == *program || *path == player) family.games.push_back(Process{child, *path});
        else if (is_helper_path(*path)) family.helpers.push_back(Process{child, *path});
    }
    return family;
}

void Family::close_games() const {
    std::vector<Process> live;
    for (const Process& g : games)
        if (g.runs()) live.push_back(g);
    if (live.empty()) return;
    log(fmt::format("Closing {} game(s) of the older launcher, waiting up to {} s", live.size(), 5));
    for (const Process& g : live) g.signal(SIGTERM);
    // One deadline for all games together, not 5 s for each: if the first takes 4 s to close, the
    // others have 1 s left.
    auto deadline = pennon_platform::now() + std::chrono::seconds(5);
    for (const Process& g : live) {
        while (g.runs() && pennon_platform::now() < deadline) family_sleep();
        if (pennon_platform::now() >= deadline) break;
    }
    std::size_t killed = 0;
    for (const Process& g : live) {
        // Checked again, so a game that closed during the wait is neither killed nor counted. The
        // end of a killed game isn't waited for.
        if (!g.runs()) continue;
        log(fmt::format("Ending game process {} of the older launcher, which didn't close", g.pid));
        g.signal(SIGKILL);
        ++killed;
    }
    log(fmt::format("The older launcher's games closed ({} ended)", killed));
}

// Success is judged by getting the lock, not by the process being gone. Each signal has its own 3
// s, so a failure takes about 6 s.
bool Family::end_launcher(const std::function<bool()>& try_lock) const {
    log(fmt::format("Ending the older launcher, waiting up to {} s", 3));
    launcher.signal(SIGTERM);
    if (lock_within(try_lock, std::chrono::seconds(3))) return true;
    log(fmt::format("The older launcher didn't end: killing it, waiting up to {} s", 3));
    launcher.signal(SIGKILL);
    return lock_within(try_lock, std::chrono::seconds(3));
}

// Swaps only the folder's name: "/run/a/launcher.sock" gives "/run/a.Content/launcher.sock", and
// the other way round. A path without a named folder gives none.
std::optional<std::filesystem::path> other_variant_socket(const std::filesystem::path& socket) {
    std::filesystem::path folder = socket.parent_path();
    std::string name = folder.filename().string();
    if (name.empty()) return std::nullopt;
    constexpr std::string_view content = ".Content";
    std::string other =
        name.ends_with(content) ? name.substr(0, name.size() - content.size()) : fmt::format("{}.Content", name);
    return folder.parent_path() / other / "launcher.sock";
}

void Family::wait_for_helpers(const std::filesystem::path& socket) const {
    auto other = other_variant_socket(socket);
    // Asked once, before the wait; the other variant starting or ending later doesn't change the
    // limits.
    bool other_runs = other && socket_answers(*other);
    std::size_t count = count_running(helpers);
    if (count == 0) return;
    log(fmt::format("Waiting up to {} s for {} WebView process(es) of the older launcher to end{}", 5, count,
                    other_runs ? " (the other variant runs: a second without one ending is enough)" : ""));
    auto start = pennon_platform::now();
    auto progress = start;
    for (;;) {
        family_sleep();
        std::size_t now_count = count_running(helpers);
        auto now = pennon_platform::now();
        if (now_count == 0) {
            auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now - start).count();
            log(fmt::format("The older launcher's WebView process(es) ended after {} ms", ms));
            return;
        }
        // count holds the lowest number seen, so only a drop below it restarts the one-second
        // limit.
        if (now_count < count) {
            count = now_count;
            progress = now;
        }
        // Helpers shared with the other variant won't end, so a standstill is enough to stop. With
        // three helpers of which one ends after 0.8 s and no other follows, the wait stops at
        // about 1.8 s instead of 5 s.
        if (other_runs && now - progress >= std::chrono::seconds(1)) break;
        if (now - start >= std::chrono::seconds(5)) break;
    }
    log(fmt::format("{} WebView process(es) of the older launcher still run (shared, or not ending): going on", count));
}

}  // namespace pennon_launcher
