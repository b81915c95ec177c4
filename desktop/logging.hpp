#pragma once
// The run's log: the file in the cache folder's "log" folder (capped, with
// repeated lines folded), the move of old logs, and the writers' installation.
#include "base/log_writer.hpp"
#include "desktop/preferences.hpp"
#include "platform/clock.hpp"

#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

namespace pennon_desktop {

// The file writer: stops at its byte budget, and folds a line that repeats
// (compared after its time prefix) into one note.
class CappedFile {
public:
    static constexpr std::uint64_t default_budget = 33'554'432;
    static constexpr std::string_view stop_line = "(The log stops here: it reached its size limit.)\n";

    CappedFile(int fd, std::uint64_t budget = default_budget) : fd_(fd), budget_(budget) {}
    ~CappedFile();
    CappedFile(const CappedFile&) = delete;
    CappedFile& operator=(const CappedFile&) = delete;

    std::expected<void, std::error_code> write_all(std::string_view line);
    // The fold note of pending repeats and the stop line when due; closes the file.
    void close();
    std::uint64_t budget() const { return budget_; }

private:
    std::expected<void, std::error_code> piece(std::string_view bytes);
    std::expected<void, std::error_code> raw(std::string_view bytes);

    int fd_;
    bool has_last_ = false;
    std::uint64_t last_hash_ = 0;
    std::optional<pennon_platform::Instant> batch_since_;
    std::uint64_t repeats_ = 0;
    std::string prefix_;
    std::uint64_t budget_;
};

// prefix + "(the line above came {} more times, the last just now)\n".
std::string note_line(std::uint64_t count, std::string_view prefix);

// "pennon.log", or "pennon_%F_%H-%M-%S.log" of the start time in UTC.
std::string log_file_name(FilenamePattern pattern, std::chrono::system_clock::time_point start);

// The log file's path; records it for the crash dialog and makes its folder (0700).
std::expected<std::filesystem::path, std::error_code> choose_log_path(const std::filesystem::path& cache_folder,
                                                                      FilenamePattern pattern);

// Moves the "*.log" files of the configuration folder into the log folder.
std::expected<void, std::error_code> migrate_logs(const std::filesystem::path& config,
                                                  const std::filesystem::path& log_folder);

// While alive, the run's lines go to the log file; dropping it writes what is
// queued, the fold note and the stop line, and closes the file.
class LogGuard {
public:
    LogGuard(std::shared_ptr<pennon::log::Writer> writer) : writer_(std::move(writer)) {}
    ~LogGuard();
    LogGuard(LogGuard&&) = default;

private:
    std::shared_ptr<pennon::log::Writer> writer_;
};

// Opens (empties) the file, 0600, and installs its writer beside standard output.
std::expected<LogGuard, std::error_code> install_logging(const std::filesystem::path& path);

}  // namespace pennon_desktop
