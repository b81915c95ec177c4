// What each start and each finished trial change in the marks: trial files
// left by ended processes, ageing and forgetting, and a trial's outcome.
#include "desktop/gui/backend_trials/backend_trials.hpp"

#include "base/log.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <array>
#include <limits>
#include <system_error>

namespace pennon_gui {

namespace {

constexpr const char* kOutcomesTarget = "pennon_gui::backend_trials";

// Whether the trial file is no longer locked by a live process; it is then closed again.
bool trial_file_abandoned(const std::filesystem::path& path) {
    // Without O_CREAT, a file that another start has just deleted isn't made again by this test.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return false;
    // The attempt fails at once while the lock is held. A flock lock belongs to the open file and
    // not to the process, so this process's own running trials count as held too.
    const bool locked = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);
    return locked;
}

}  // namespace

void BackendTrials::note_crashes() const {
    std::error_code ec;
    std::filesystem::directory_iterator it(folder_, ec), end;
    if (ec) return;
    // The paths are gathered before the work because the loop below deletes files from the folder
    // being listed.
    std::vector<std::filesystem::path> entries;
    for (; it != end; it.increment(ec)) {
        if (ec) break;
        entries.push_back(it->path());
    }
    for (const auto& path : entries) {
        const std::string name = path.filename().string();
        constexpr std::string_view prefix = "trial-";
        if (name.rfind(prefix, 0) != 0) continue;
        // The API starts after the first dash behind the prefix: "trial-4711-Vulkan" has it at
        // index 10, so the API is "Vulkan". Further dashes stay in the API's name.
        const auto dash = name.find('-', prefix.size());
        if (dash == std::string::npos) continue;
        const std::string api = name.substr(dash + 1);
        if (!trial_file_abandoned(path)) continue;
        std::error_code removed;
        // When two starts find the same file, only the one whose deletion succeeds goes on, so one
        // ended trial isn't counted twice.
        if (!std::filesystem::remove(path, removed) || removed) continue;
        const std::uint32_t n = add("crashed", api);
        PENNON_WARN(kOutcomesTarget, "Trying {} ended the program before ({}), so it's tried last for {}", api,
                    times_text(n), runs_text(hold_runs(n)));
        // The crash now has its explanation, so the API's "unexplained" mark goes.
        remove("unexplained", api);
    }
}

// The marks of all builds are read here, unlike in marks(), so that those of other builds can be
// dropped. A "crashed" mark of this build is kept at any age; finish_as removes it.
void BackendTrials::count_session() const {
    const std::uint64_t now = clock_();
    for (std::string_view kind : {"worked", "crashed", "lost-often", "unexplained", "driver-crashed"}) {
        auto list = all_marks_at(kind, now);
        std::vector<Mark> retained;
        for (auto& mark : list) {
            // The count stops at its maximum: wrapped to 0, it would put a very old mark in force
            // again.
            if (mark.runs_since < std::numeric_limits<std::uint32_t>::max()) ++mark.runs_since;
            const char* reason = nullptr;
            // The build is compared before the rules of each kind, and "worked" is exempt: what
            // worked for one build still counts for the next.
            if (kind != "worked" && mark.build != build_) {
                reason = "it was made by another build of the app, which is tried afresh";
            } else if (kind == "worked") {
                // A mark of 1 time is kept at 30 runs since and dropped at 31, the same limit
                // finish_as uses to call it current. From 2 times on it stays.
                if (mark.times < 2 && mark.runs_since >= 31) reason = "the default order is tried again";
            } else if (kind == "crashed") {
            } else if (kind == "unexplained") {
                if (mark.times < 2 && mark.runs_since > 30) reason = "it's old enough";
            } else if (mark.drew_since) {
                // This covers "lost-often" and "driver-crashed": finish_as sets the flag when the
                // API draws, and the next start forgets the mark.
                reason = "its API drew a session since without another";
            }
            if (reason) {
                PENNON_INFO(kOutcomesTarget, "Graphics: forgot `{}` for {} ({} since): {}", kind, mark.api,
                            runs_text(mark.runs_since), reason);
            } else {
                retained.push_back(std::move(mark));
            }
        }
        write(kind, retained);
    }
}

void BackendTrials::finish_as(std::optional<Trial> trial, std::string_view api, bool drew, bool remember) const {
    // The trial file goes before any mark is touched, so a process that ends during the writes
    // below isn't counted as a crash of this API.
    if (trial) trial->end_now();
    remove("unexplained", api);
    const std::uint64_t now = clock_();
    if (drew) {
        const auto worked = marks("worked", now);
        // Just the first "worked" mark is looked at. While it is current it is left alone, since
        // writing it anew would set its times back to 1 and its runs since to 0.
        const bool current = !worked.empty() && worked.front().api == api &&
                             (worked.front().times >= 2 || worked.front().runs_since < 31);
        // The list is written with this one mark, so a different API that worked before is no
        // longer remembered.
        if (remember && !current) write("worked", {Mark::new_(std::string(api), now, build_)});
        remove("crashed", api);
        for (std::string_view kind : {"driver-crashed", "lost-often"}) {
            auto list = marks(kind, now);
            for (auto& mark : list) {
                // A mark that has the flag already needs no write. The mark itself stays until
                // count_session drops it.
                if (mark.api == api && !mark.drew_since) {
                    mark.drew_since = true;
                    write(kind, list);
                    break;
                }
            }
        }
        return;
    }
    const auto crashed = marks("crashed", now);
    for (const auto& mark : crashed) {
        // Nothing was drawn, but the program didn't end either. That clears a crash only once its
        // hold is over: a mark of 2 times holds 2 runs, so it is removed at 3 runs since and kept
        // at 2.
        if (mark.api == api && !in_force(mark)) {
            PENNON_INFO(kOutcomesTarget, "Graphics: {} was tried again without crashing: its crashes are forgotten",
                        api);
            remove("crashed", api);
            return;
        }
    }
}

}  // namespace pennon_gui
