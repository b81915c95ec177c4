/*
 * Writes the run's log lines to a size-capped file and looks after that file's name, folder and
 * lifetime. A record is formatted with a UTC stamp, then passes through CappedFile::write_all,
 * which folds repeats, piece, which charges the budget, and raw, which does the system calls.
 * CappedFile has no lock of its own; CappedFileWriter's mutex guards it against a close during a
 * write. At start-up choose_log_path comes before install_logging, since opening the file doesn't
 * create its folder. The LogGuard that install_logging returns must be kept for as long as lines
 * should reach the file.
 */
#include "desktop/logging.hpp"

#include "base/log.hpp"
#include "base/log_filter.hpp"
#include "base/switches.hpp"
#include "desktop/crash.hpp"
#include "desktop/reports/session.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <fmt/chrono.h>
#include <fmt/format.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <mutex>

namespace pennon_desktop {

namespace {

constexpr std::string_view kLoggingLog = "pennon_desktop::log";

// The time stamp at the start of a formatted line: up to and including the
// first "Z " that starts within the first 39 bytes.
std::size_t prefix_length(std::string_view line) {
    // For "2031-01-02T03:04:05.000006Z info ..." the Z is at index 26, so the prefix is 28 bytes
    // long. The bound keeps a "Z " inside the message of an unstamped line from counting once it
    // is past the start.
    std::size_t limit = std::min<std::size_t>(line.size(), 40);
    for (std::size_t i = 0; i + 1 < limit && i <= 38; ++i)
        if (line[i] == 'Z' && line[i + 1] == ' ') return i + 2;
    // Without a stamp the whole line is compared for repeats.
    return 0;
}

std::uint64_t hash_of(std::string_view text) { return std::hash<std::string_view>{}(text); }

std::string_view file_level_name(pennon::log::Level l) {
    switch (l) {
        case pennon::log::Level::Trace: return "trace";
        case pennon::log::Level::Debug: return "debug";
        case pennon::log::Level::Info: return "info";
        case pennon::log::Level::Warn: return "warning";
        case pennon::log::Level::Error: return "error";
        case pennon::log::Level::Off: break;
    }
    return "off";
}

class CappedFileWriter final : public pennon::log::Writer {
public:
    explicit CappedFileWriter(int fd) : file_(fd) {}
    void write(const pennon::log::Record& r) override {
        auto micros = std::chrono::duration_cast<std::chrono::microseconds>(r.time.time_since_epoch()).count();
        std::time_t secs = static_cast<std::time_t>(micros / 1'000'000);
        std::tm tm{};
        gmtime_r(&secs, &tm);
        std::string line = fmt::format("{:%Y-%m-%dT%H:%M:%S}.{:06}Z {} {}: {}\n", tm, micros % 1'000'000,
                                       file_level_name(r.level), r.target, r.message);
        std::lock_guard lock(mutex_);
        (void)file_.write_all(line);
    }
    void close() {
        std::lock_guard lock(mutex_);
        file_.close();
    }

private:
    // The writer thread may still hold a batch when the guard closes the file.
    std::mutex mutex_;
    CappedFile file_;
};

}  // namespace

// The note reuses the stamp of the latest repeat as its prefix, which is what "just now" refers
// to.
std::string note_line(std::uint64_t count, std::string_view prefix) {
    return fmt::format("{}(the line above came {} more times, the last just now)\n", prefix, count);
}

CappedFile::~CappedFile() { close(); }

std::expected<void, std::error_code> CappedFile::raw(std::string_view bytes) {
    // write may take only part of the bytes, so the loop goes on with the rest; an interrupted
    // call is simply tried again.
    while (!bytes.empty()) {
        ssize_t n = ::write(fd_, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return std::unexpected(std::error_code(errno, std::generic_category()));
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return {};
}

std::expected<void, std::error_code> CappedFile::piece(std::string_view bytes) {
    if (budget_ == 0) return {};
    std::uint64_t before = budget_;
    // The budget is charged before writing, so a failed write counts too. A piece that reaches the
    // limit is still written whole, followed by the stop line: with 100 bytes left, a piece of 100
    // or 120 bytes leaves 0, and later pieces are dropped without an error.
    budget_ = bytes.size() >= before ? 0 : before - bytes.size();
    auto r = raw(bytes);
    if (bytes.size() >= before) {
        auto s = raw(stop_line);
        // The first error wins; the stop line's own result counts only if the piece went through.
        if (r) r = s;
    }
    return r;
}

std::expected<void, std::error_code> CappedFile::write_all(std::string_view line) {
    if (line.empty() || budget_ == 0 || fd_ < 0) return {};
    auto now = pennon_platform::now();
    std::size_t p = prefix_length(line);
    std::string_view prefix = line.substr(0, p);
    std::uint64_t h = hash_of(line.substr(p));
    // Only hashes are compared, so the last line's text needn't be kept.
    if (has_last_ && h == last_hash_) {
        ++repeats_;
        prefix_.assign(prefix.substr(0, 40));
        // The ten seconds run from the first repeat, not from the line itself. With a line at 0 s
        // and repeats at 1, 5 and 12 s, the one at 12 s writes a note with count 3, and a new span
        // starts there.
        if (!batch_since_) batch_since_ = now;
        if (now - *batch_since_ < std::chrono::seconds(10)) return {};
        batch_since_ = now;
        std::uint64_t n = std::exchange(repeats_, 0);
        return piece(note_line(n, prefix_));
    }
    has_last_ = true;
    last_hash_ = h;
    batch_since_.reset();
    // Pending repeats are noted before the new line, or "the line above" would point at the wrong
    // one.
    if (repeats_ > 0) {
        std::uint64_t n = std::exchange(repeats_, 0);
        auto r = piece(note_line(n, prefix_));
        if (!r) return r;
        // The note may have used up the budget, in which case the stop line is already in the
        // file.
        if (budget_ > 0) return piece(line);
        return {};
    }
    return piece(line);
}

void CappedFile::close() {
    // Closing twice does nothing, so the destructor may follow an explicit close. Once fd_ is -1,
    // write_all drops late lines too.
    if (fd_ < 0) return;
    if (repeats_ > 0 && budget_ > 0) {
        std::string note = note_line(std::exchange(repeats_, 0), prefix_);
        (void)piece(note);
    }
    ::close(fd_);
    fd_ = -1;
}

std::string log_file_name(FilenamePattern pattern, std::chrono::system_clock::time_point start) {
    if (pattern == FilenamePattern::SingleFile) return "pennon.log";
    std::time_t t = std::chrono::system_clock::to_time_t(start);
    std::tm tm{};
    gmtime_r(&t, &tm);
    return fmt::format("pennon_{:%F_%H-%M-%S}.log", tm);
}

std::expected<std::filesystem::path, std::error_code> choose_log_path(const std::filesystem::path& cache_folder,
                                                                      FilenamePattern pattern) {
    auto folder = cache_folder / "log";
    auto path = folder / log_file_name(pattern, std::chrono::system_clock::now());
    // The path is recorded before the folder is made, so it is known even if that fails.
    set_log_path(path);
    pennon_reports::create_private_folders(folder);
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec))
        return std::unexpected(ec ? ec : std::make_error_code(std::errc::not_a_directory));
    return path;
}

// Fails only if the folder can't be opened for listing. A file that can't be moved, for instance
// to another file system, is logged and left where it is, and the rest go on.
std::expected<void, std::error_code> migrate_logs(const std::filesystem::path& config,
                                                  const std::filesystem::path& log_folder) {
    PENNON_DEBUG(kLoggingLog, "Migrating logs from config directory to log directory");
    std::error_code ec;
    std::filesystem::directory_iterator it(config, ec);
    if (ec) return std::unexpected(ec);
    for (std::filesystem::directory_iterator end; it != end; it.increment(ec)) {
        if (ec) break;
        std::string name = it->path().filename().string();
        if (name.size() <= 3 || !name.ends_with(".log")) continue;
        auto to = log_folder / name;
        PENNON_INFO(kLoggingLog, "Moving log file {} -> {}", it->path().string(), to.string());
        std::error_code moved;
        std::filesystem::rename(it->path(), to, moved);
        if (moved)
            PENNON_WARN(kLoggingLog, "Failed to move log file {} -> {}: {}", it->path().string(), to.string(),
                        moved.message());
    }
    return {};
}

LogGuard::~LogGuard() {
    // A moved-from guard holds no writer and must not close the file.
    if (!writer_) return;
    // Queued lines have to reach the writer before it is removed, and the file closes last so that
    // the fold note follows them. The cast relies on install_logging handing in a
    // CappedFileWriter.
    pennon::log::flush();
    pennon::log::remove_writer(writer_);
    static_cast<CappedFileWriter&>(*writer_).close();
}

std::expected<LogGuard, std::error_code> install_logging(const std::filesystem::path& path) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return std::unexpected(std::error_code(errno, std::generic_category()));
    // Without directives of the user's, focus tracking stays at warnings.
    if (pennon::read_switch("PENNON_LOG") == nullptr) {
        auto filter = pennon::log::Filter::default_filter();
        filter.directives.push_back({"pennon_core::focus_tracker", pennon::log::Level::Warn});
        pennon::log::set_filter(std::move(filter));
    }
    auto writer = std::make_shared<CappedFileWriter>(fd);
    pennon::log::add_writer(writer);
    return LogGuard(writer);
}

}  // namespace pennon_desktop
