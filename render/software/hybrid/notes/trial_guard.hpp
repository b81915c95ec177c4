#pragma once
// The GPU trial guard: a run that crashed while the GPU side was being made
// or drew its first frames keeps frames on the CPU for a few runs (1, then 2,
// 4 ... up to 64 while each try crashes). One guard per note path and
// process, shared by every renderer of the process; tickets mark the trial
// window in the note while the GPU side draws its first frames.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "platform/clock.hpp"
#include "render/software/hybrid/notes/trial_note.hpp"

namespace pennon_render_software::hybrid::gpu_trial {

// The host's run records: whether a native crash was recorded for the run of
// that process id that opened a trial window at that Unix time (ms).
using CrashRecorded = std::function<bool(std::uint64_t open_unix_ms, std::uint32_t pid)>;

enum class Decision : std::uint8_t {
    None,        // nothing kept off
    Held,        // after a first strike: frames stay on the CPU this run
    HeldAgain,   // after more strikes: this run and some more
    TriedAgain,  // strikes, no runs left to hold: the GPU is tried
};

// The raster-off reason of a decision that holds frames on the CPU.
std::optional<std::string> held_reason(Decision decision);

// What reading the note found, for the start's log lines.
struct ReadOutcome {
    std::optional<std::string> other_key;  // the key of a note of another build, GPU, driver or system
    bool not_counted = false;              // a window was open with no native crash recorded
};

// Logs how the run starts: the note forgotten, the window not counted, and
// the decision (with the note's strikes and held runs after it).
void log_start(const ReadOutcome& read, Decision decision, const Note& note, std::string_view adapter_name,
               std::string_view driver_info, std::string_view trial_key);

class Guard {
public:
    explicit Guard(std::filesystem::path path);

    // Reads the note and decides this run (only the first renderer of the
    // process reads; later ones get the same decision). The adapter's name
    // and driver information are for the log.
    Decision decide(const std::string& trial_key, std::string_view adapter_name, std::string_view driver_info,
                    const CrashRecorded& crash_recorded);

    // Writes the note as it stands (deleted when nothing is in it). False on
    // failure, which is logged once per guard.
    bool store();
    // Gives a guard that never decides (the advanced-blend trial's) the key
    // its note is written with.
    void keyed(std::string key);
    // A ticket is alive.
    bool counted_open() const;
    void warn_once(std::string_view what);

    const std::filesystem::path& path() const { return path_; }
    Note note() const;

private:
    friend class Ticket;
    bool store_locked();
    void warn_once_locked(std::string_view what);

    const std::filesystem::path path_;
    mutable std::mutex lock_;
    Note note_;
    std::vector<std::pair<std::uint64_t, std::thread::id>> tickets_;
    std::uint64_t counter_ = 0;
    bool was_open_ = false;
    std::optional<std::pair<std::string, Decision>> decided_;
    bool warned_ = false;
};

// The shared guard of a note path, made on first use.
std::shared_ptr<Guard> guard(const std::filesystem::path& path);

// An open trial window: alive while the GPU side draws its first frames.
// Dropping it ends the window; a passed one clears the strikes.
class Ticket {
public:
    static std::unique_ptr<Ticket> open(std::shared_ptr<Guard> guard);
    ~Ticket();
    Ticket(const Ticket&) = delete;
    Ticket& operator=(const Ticket&) = delete;

    // Counts a GPU frame drawn at `at`; true once 120 frames were drawn over
    // at least 5 whole seconds since the first.
    bool gpu_frame(pennon_platform::Instant at);
    bool passed() const { return passed_; }
    std::uint32_t frames() const { return frames_; }
    pennon_platform::Instant opened() const { return opened_; }
    const std::shared_ptr<Guard>& guard() const { return guard_; }

private:
    Ticket(std::shared_ptr<Guard> guard, std::uint64_t number, pennon_platform::Instant opened);

    std::shared_ptr<Guard> guard_;
    std::uint64_t number_;
    pennon_platform::Instant opened_;
    std::optional<pennon_platform::Instant> first_frame_;
    std::optional<pennon_platform::Instant> latest_;
    std::uint32_t frames_ = 0;
    bool passed_ = false;
};

}  // namespace pennon_render_software::hybrid::gpu_trial
