#pragma once
// Run records: each player process keeps its record in the reports folder
// while it runs, holding a file lock; a record whose lock nobody holds belongs
// to a run that died. Also the crash records kept for dead runs.
#include "base/error.hpp"
#include "desktop/reports/report.hpp"

#include <chrono>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace pennon_reports {

// data home/"pennon"/"reports"; none without a home folder.
std::optional<std::filesystem::path> folder();

// "YYYY-MM-DDTHH:MM:SSZ" in UTC; times before the epoch give the epoch.
std::string iso_time(std::chrono::system_clock::time_point t);

// A game id made safe as a file name: [A-Za-z0-9._-]{1,64} without a leading
// dot, else "unknown".
std::string file_stem_of_game(std::string_view game);

// Creates the folder and its missing parents, private to the user (0700).
void create_private_folders(const std::filesystem::path& path);

namespace session {

struct Record {
    Report report;
    std::optional<std::string> log;
    std::uint64_t started = 0;
    std::uint64_t started_ms = 0;
    bool operator==(const Record&) const = default;
    std::chrono::system_clock::time_point start_time() const;
};

std::string to_json(const Record& r);
std::expected<Record, pennon::Error> record_from_json(std::string_view text);

struct Crashed {
    std::optional<Crash> crash;
    std::optional<std::string> crash_text;
    std::uint64_t kept = 0;
    bool operator==(const Crashed&) const = default;
};
std::string to_json(const Crashed& c);
std::expected<Crashed, pennon::Error> crashed_from_json(std::string_view text);

enum class RunState : std::uint8_t { Running, Unfinished, Ended };

struct Current {
    Record record;
    std::chrono::steady_clock::time_point made;
    std::uint32_t run;
    int lock_fd = -1;
};

// The process's current run, behind its mutex.
struct CurrentSlot {
    std::mutex mutex;
    std::optional<Current> current;
};
CurrentSlot& current();

// Writes the record as "{run}.json" in `folder` through "{run}.tmp" and a rename.
void write(const std::filesystem::path& folder, std::uint32_t run, const Record& r);
void forget(const std::filesystem::path& reports, std::uint32_t run);
std::filesystem::path crashed_path(const std::filesystem::path& reports, std::string_view game);

// Start-up: crash records for the dead runs, whose files are then removed.
// `crash_text_file` is read when it was written after the dead run started.
void keep_crashed_runs(const std::filesystem::path& reports, const std::filesystem::path& crash_text_file);
// Start-up: this run's lock and record, made current.
void begin_run(const std::filesystem::path& reports, Report report, std::optional<std::string> log);
// The panic hook: the crash section, only when the lock is free.
void note_panic(std::string_view message, std::string_view file, std::uint32_t line);
// Normal exit: the record kept as the game's last run, its files removed.
void end_run(const std::filesystem::path& reports);
// The current run's record changed under the lock, then written.
template <typename F>
void change(const std::optional<std::filesystem::path>& reports, F&& f);

struct Listed {
    Record record;
    std::optional<std::uint32_t> run;
    RunState state;
};
std::vector<Listed> runs_of(const std::filesystem::path& reports, std::string_view game);

template <typename F>
void change(const std::optional<std::filesystem::path>& reports, F&& f) {
    CurrentSlot& slot = current();
    std::lock_guard lock(slot.mutex);
    if (!slot.current) return;
    f(slot.current->record);
    if (reports) write(*reports / "sessions", slot.current->run, slot.current->record);
}

}  // namespace session

}  // namespace pennon_reports
