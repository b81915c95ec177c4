/*
 * Holds a snapshot of one file, its statx metadata and its whole contents, taken when the
 * selection is made and again at the end of every write. Both go through refresh, which clears the
 * old snapshot first; the getters then answer from memory or from the path's text without touching
 * the disk. A write truncates the file in place and keeps its error aside until the snapshot is
 * renewed, so the getters tell what could be read back, not what was meant to be written.
 */
#include "desktop/host/file_selection.hpp"

#include "desktop/host/navigator_interface.hpp"

#include "base/log.hpp"
#include "url/url.hpp"
#include "wstr/utf8_check.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace pennon_desktop::host {

namespace {

constexpr const char* kFileSelectionLog = "pennon_desktop::host";

// A nanosecond part of 1000000000 or more gives no time instead of carrying into the seconds.
// Before 1970 the seconds are negative and the nanoseconds still count forward: -1 s with
// 500000000 ns is half a second before the epoch.
std::optional<std::chrono::system_clock::time_point> time_of(const struct statx_timestamp& t) {
    if (t.tv_nsec >= 1000000000u) return std::nullopt;
    return std::chrono::system_clock::time_point(std::chrono::duration_cast<std::chrono::system_clock::duration>(
        std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec)));
}

// The last part of the path when it is an ordinary name.
std::optional<std::string> last_name(const std::filesystem::path& path) {
    std::string name = path.filename().native();
    if (name.empty() || name == "." || name == "..") return std::nullopt;
    return name;
}

}  // namespace

DesktopFileSelection DesktopFileSelection::read(std::filesystem::path path, Chosen chosen) {
    DesktopFileSelection s(std::move(path));
    s.refresh(chosen == Chosen::ToSave ? Said::ErrorsButNotAbsent : Said::Errors);
    return s;
}

void DesktopFileSelection::refresh(Said said) {
    const bool log = said != Said::Nothing;
    // Cleared before the open, so that an early return leaves nothing of an earlier read behind.
    metadata_.reset();
    contents_.clear();
    const std::string shown = pennon_url::utf8_lossy(path_.native());
    int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // Saved at once, as the folder check below may change errno before the message is made.
        const int error = errno;
        std::error_code ec;
        // A bare name such as "a.swf" has no parent path, so the current folder is checked in its
        // place.
        if (error == ENOENT && said == Said::ErrorsButNotAbsent &&
            std::filesystem::is_directory(path_.parent_path().empty() ? "." : path_.parent_path(), ec))
            return;
        if (log) PENNON_ERROR(kFileSelectionLog, "Error opening file {}: {}", shown, std::strerror(error));
        return;
    }
    LocalFile file(fd);
    struct statx st {};
    // AT_EMPTY_PATH asks about the open descriptor, so metadata and bytes belong to the same file
    // even if the path is renamed meanwhile. A failure here doesn't stop the contents from being
    // read.
    if (::statx(fd, "", AT_EMPTY_PATH, STATX_SIZE | STATX_BTIME | STATX_MTIME, &st) == 0) metadata_ = st;
    else if (log) PENNON_ERROR(kFileSelectionLog, "Error reading metadata of file {}: {}", shown, std::strerror(errno));
    auto bytes = file.read_all();
    if (bytes) contents_ = std::move(*bytes);
    else if (log) PENNON_ERROR(kFileSelectionLog, "Error reading file {}: {}", shown, bytes.error().message());
}

std::optional<std::chrono::system_clock::time_point> DesktopFileSelection::creation_time() const {
    // Not every filesystem records a creation time; stx_mask tells whether the field was filled
    // in.
    if (!metadata_ || !(metadata_->stx_mask & STATX_BTIME)) return std::nullopt;
    return time_of(metadata_->stx_btime);
}

std::optional<std::chrono::system_clock::time_point> DesktopFileSelection::modification_time() const {
    if (!metadata_ || !(metadata_->stx_mask & STATX_MTIME)) return std::nullopt;
    return time_of(metadata_->stx_mtime);
}

std::string DesktopFileSelection::file_name() const {
    auto name = last_name(path_);
    if (!name || !pennon_wstr::is_valid_utf8(*name)) return {};
    return *name;
}

std::optional<std::uint64_t> DesktopFileSelection::size() const {
    if (!metadata_) return std::nullopt;
    return metadata_->stx_size;
}

std::optional<std::string> DesktopFileSelection::file_type() const {
    auto name = last_name(path_);
    if (!name) return std::nullopt;
    std::size_t dot = name->rfind('.');
    // A leading dot marks a hidden name, not a type: ".profile" has none, while "a.tar.gz" gives
    // ".gz".
    if (dot == std::string::npos || dot == 0) return std::nullopt;
    std::string ext = name->substr(dot + 1);
    if (!pennon_wstr::is_valid_utf8(ext)) return std::nullopt;
    return "." + ext;
}

std::expected<void, pennon_core::FileWriteError> DesktopFileSelection::write_and_refresh(
    std::span<const std::uint8_t> bytes) {
    std::optional<pennon_core::FileWriteError> failure;
    int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
        failure = pennon_core::FileWriteError{pennon_core::FileWriteError::Kind::System, errno};
    } else {
        // Closes the descriptor at the end of this block, before refresh opens the path again.
        LocalFile file(fd);
        std::size_t done = 0;
        // A write may take fewer bytes than offered: of 10 bytes, a return of 4 sets `done` to 4
        // and the next round offers the other 6. Empty input skips the loop and leaves an empty
        // file.
        while (done < bytes.size()) {
            ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                failure = n < 0 ? pennon_core::FileWriteError{pennon_core::FileWriteError::Kind::System, errno}
                                : pennon_core::FileWriteError{pennon_core::FileWriteError::Kind::NothingWritten, 0};
                break;
            }
            done += static_cast<std::size_t>(n);
        }
    }
    // Done after a failure too, since the file may already be truncated or partly written.
    refresh(Said::Nothing);
    if (failure) return std::unexpected(std::move(*failure));
    return {};
}

}  // namespace pennon_desktop::host
