/*
 * Deletes the files that the old automatic reports left behind, at once or on a detached thread.
 * Failures are passed over, so one stubborn entry doesn't stop the rest.
 */
#include "desktop/reports/queue.hpp"

#include "base/log.hpp"

#include <pthread.h>

#include <system_error>
#include <thread>

namespace pennon_reports {

std::size_t Queue::remove_old_automatic_files(const std::filesystem::path& reports) {
    namespace fs = std::filesystem;
    std::size_t count = 0;
    std::error_code ec;
    fs::path waiting = reports / "waiting";
    fs::directory_iterator it(waiting, ec), end;
    // A missing folder sets ec, so the loop doesn't run.
    for (; !ec && it != end; it.increment(ec)) {
        const fs::path p = it->path();
        std::error_code ec2;
        // status follows links and symlink_status doesn't. A link to a folder is thus removed as a
        // link, and its target is left alone.
        bool folder = fs::is_directory(fs::status(p, ec2)) && !fs::is_symlink(fs::symlink_status(p, ec2));
        if (folder) {
            // A folder counts once, however many files it held.
            if (fs::remove_all(p, ec2) != static_cast<std::uintmax_t>(-1) && !ec2) ++count;
        } else if (fs::remove(p, ec2)) {
            ++count;
        }
    }
    // Succeeds only once the folder is empty, and isn't counted.
    fs::remove(waiting, ec);
    if (fs::remove(reports / "limits.json", ec)) ++count;
    if (fs::remove(reports / "last" / "shot.png", ec)) ++count;
    if (count > 0) PENNON_INFO("pennon_reports::queue", "Removed {} files of the old automatic reports", count);
    return count;
}

void Queue::remove_old_automatic_files_in_background(std::filesystem::path reports) {
    try {
        // The thread owns its copy of the path because it may outlive the caller.
        std::thread([reports = std::move(reports)] {
            pthread_setname_np(pthread_self(), "old reports");
            remove_old_automatic_files(reports);
        }).detach();
    } catch (const std::system_error&) {
        // The player goes on without the clean-up.
    }
}

}  // namespace pennon_reports
