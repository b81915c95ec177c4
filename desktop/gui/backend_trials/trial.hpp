#pragma once
// A running trial of a graphics API: an empty, exclusively locked file that a
// process which ends without reporting leaves behind for the next start.
#include <filesystem>

namespace pennon_gui {

class Trial {
public:
    Trial() = default;
    // Made by BackendTrials::start_trial once its file is locked and listed.
    explicit Trial(std::filesystem::path path) : path_(std::move(path)) {}
    Trial(Trial&& other) noexcept : path_(std::move(other.path_)) { other.path_.clear(); }
    Trial& operator=(Trial&& other) noexcept;
    Trial(const Trial&) = delete;
    Trial& operator=(const Trial&) = delete;
    // Ends the trial: its file closed, which lets go of its lock, and deleted.
    ~Trial() { end_now(); }

    const std::filesystem::path& path() const { return path_; }
    void end_now();

private:
    std::filesystem::path path_;
};

// Opens, locks and lists the trial file at `path`; false when it can't be
// opened or locked (then nothing is left behind).
bool register_trial_file(const std::filesystem::path& path);

// Ends every trial of this process without waiting: when the list's lock is
// held (perhaps by the failing thread itself), nothing is done and the files
// stay for the next start to count. For the panic hook and fatal errors.
void end_running_trials();

// How many trials this process runs now (for tests).
std::size_t running_trials_count();

}  // namespace pennon_gui
