// The process-wide list of running trials and their files.
#include "desktop/gui/backend_trials/trial.hpp"

#include "desktop/crash.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <mutex>
#include <optional>
#include <system_error>
#include <vector>

namespace pennon_gui {

namespace {

// The open descriptor is what holds the file's lock, so it stays open for as long as the entry is
// listed.
struct RunningTrial {
    std::filesystem::path path;
    int fd = -1;
};

std::mutex& running_lock() {
    static std::mutex lock;
    return lock;
}
// Never destroyed: the panic hook may reach it while the process exits.
std::vector<RunningTrial>& running_list() {
    static auto* list = new std::vector<RunningTrial>();
    return *list;
}

// With no entry, as when end_running_trials took it first, only the deletion is tried; a file
// already gone is no error here.
void end_trial_entry(std::optional<RunningTrial> entry, const std::filesystem::path& path) {
    if (entry && entry->fd >= 0) ::close(entry->fd);
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
}

}  // namespace

// The trial held so far is ended first, or its file would stay locked and listed with no owner.
// The other path is cleared by hand because a moved-from path has no promised value, and a path
// that isn't empty means a running trial.
Trial& Trial::operator=(Trial&& other) noexcept {
    if (this != &other) {
        end_now();
        path_ = std::move(other.path_);
        other.path_.clear();
    }
    return *this;
}

// A second call does nothing, as the path is empty by then. The entry is taken out under the lock
// but closed and deleted after it, which keeps the lock short for end_running_trials, which gives
// up when it's held.
void Trial::end_now() {
    if (path_.empty()) return;
    std::optional<RunningTrial> entry;
    {
        std::lock_guard guard(running_lock());
        auto& list = running_list();
        for (auto it = list.begin(); it != list.end(); ++it) {
            // path equality compares component by component
            if (it->path == path_) {
                entry = std::move(*it);
                list.erase(it);
                break;
            }
        }
    }
    end_trial_entry(std::move(entry), path_);
    path_.clear();
}

bool register_trial_file(const std::filesystem::path& path) {
    // O_CLOEXEC keeps the descriptor out of programs started from here; one that inherited it
    // would hold the lock on after this process ended.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    int r;
    do {
        // This waits for another holder, such as a start that is just testing the file in
        // trial_file_abandoned. A signal only restarts the wait.
        r = ::flock(fd, LOCK_EX);
    } while (r != 0 && errno == EINTR);
    if (r != 0) {
        ::close(fd);
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
        return false;
    }
    // The crash path ends what runs from the first trial on.
    static std::once_flag hooked;
    std::call_once(hooked, [] { pennon_desktop::set_end_running_trials(end_running_trials); });
    std::lock_guard guard(running_lock());
    running_list().push_back(RunningTrial{path, fd});
    return true;
}

void end_running_trials() {
    std::unique_lock guard(running_lock(), std::try_to_lock);
    if (!guard.owns_lock()) return;
    // The list is emptied before any file is closed, so a later Trial::end_now finds no entry and
    // can't close the same descriptor twice.
    auto list = std::move(running_list());
    running_list().clear();
    for (auto& entry : list) {
        // The path is copied because the entry, with its own path, is moved away in the same call.
        auto path = entry.path;
        end_trial_entry(std::move(entry), path);
    }
}

std::size_t running_trials_count() {
    std::lock_guard guard(running_lock());
    return running_list().size();
}

}  // namespace pennon_gui
