/*
 * Follows one player on its own thread: up to two waits for the window, removal of the marker, a
 * blocking wait if the process still runs, then the notices. A marker file that still exists means
 * the window hasn't shown. The thread owns the process object and shares only RUNNING and CLOSED
 * with close_all. PlayerEnded is the last event on both ways out.
 */
#include "desktop/launcher/players/watcher.hpp"

#include "desktop/launcher/log/log.hpp"
#include "desktop/launcher/players/registers.hpp"
#include "desktop/reports/session.hpp"

#include <fmt/format.h>
#include <signal.h>
#include <sys/stat.h>

#include <thread>

namespace pennon_launcher::players {

namespace {

constexpr auto first_wait = std::chrono::seconds(30);
// Counted from started_at like the first, so the second wait adds about 15 seconds, not 45.
constexpr auto second_wait = std::chrono::seconds(45);
constexpr auto starting_window = std::chrono::seconds(15);

bool marker_exists(const std::optional<std::filesystem::path>& marker) {
    struct stat st;
    return marker && ::stat(marker->c_str(), &st) == 0;
}

}  // namespace

void watch(Watched w) {
    const std::string title = w.title.value_or("The game");
    WaitOutcome wait = wait_until_shown(w.pid, w.process, w.marker, w.started_at + first_wait);
    // Sent once the first wait is over, whether the window showed, the process ended or the time
    // ran out.
    w.events.send(LauncherEvent::StartingEnded{w.start_id});
    bool not_shown = marker_exists(w.marker);
    bool ended_in_wait = wait.ended.has_value();
    if (!ended_in_wait && not_shown) {
        log(fmt::format("The player's window hasn't shown after {} s; its process still runs", 30));
        wait = wait_until_shown(w.pid, w.process, w.marker, w.started_at + second_wait);
        ended_in_wait = wait.ended.has_value();
        not_shown = marker_exists(w.marker);
        if (!closed_by_launcher(w.pid) && not_shown && !ended_in_wait) {
            w.events.send(LauncherEvent::ShowNotice{fmt::format(
                "{} is taking a long time to open. If no window appears, close it in your system's task list and try "
                "again.",
                title)});
            not_shown = true;
        }
    }
    if (w.marker) {
        std::error_code ec;
        std::filesystem::remove(*w.marker, ec);
    }
    std::optional<ExitStatus> status = wait.ended;
    if (!status) {
        w.process.wait_unreaped();
        // Comes between the wait and the reap, so RUNNING no longer lists the pid when the kernel
        // may hand it out again.
        ended(w.pid);
        status = w.process.reap();
        if (!status) {
            ended(w.pid);
            w.events.send(LauncherEvent::PlayerEnded{});
            return;
        }
    }
    // Only an end by one of these three signals has the session forgotten; SIGKILL or SIGSEGV, for
    // example, doesn't.
    if (status->signal && (*status->signal == SIGHUP || *status->signal == SIGINT || *status->signal == SIGTERM)) {
        if (auto folder = pennon_reports::folder()) pennon_reports::session::forget(*folder, w.pid);
    }
    ended(w.pid);
    const bool launcher_closed = closed_by_launcher(w.pid);
    auto since = pennon_platform::now() - w.started_at;
    const bool clock_back = since.count() < 0;
    if (not_shown && ended_in_wait) {
        auto ms = clock_back ? 0 : std::chrono::duration_cast<std::chrono::milliseconds>(since).count();
        log(fmt::format("The player ended before its window showed ({}) after {} ms", exit_status_text(*status), ms));
    }
    if (!status->success()) {
        bool code_70 = status->code && *status->code == 70;
        // With exit status 1 after 10 s the notice is sent; after 20 s only if the marker was
        // still there at the last look. A negative elapsed time counts as early, while status 70
        // or a game the launcher closed gives no notice.
        bool early = clock_back || since < starting_window || not_shown;
        if (!code_70 && early && !launcher_closed)
            w.events.send(LauncherEvent::ShowNotice{
                fmt::format("{} closed while starting ({}).", title, exit_status_text(*status))});
    } else if (ended_in_wait && not_shown && !launcher_closed) {
        w.events.send(
            LauncherEvent::ShowNotice{fmt::format("{} closed before its window opened. Please try again.", title)});
    }
    ended(w.pid);
    w.events.send(LauncherEvent::PlayerEnded{});
}

void start_watcher(Watched w) {
    std::thread([w = std::move(w)]() mutable { watch(std::move(w)); }).detach();
}

}  // namespace pennon_launcher::players
