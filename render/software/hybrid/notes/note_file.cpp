/*
 * Reads, replaces and deletes small text files with POSIX calls, handing failures back as error
 * codes. A write goes through a fixed order: make the folder, fill a temporary file, close it,
 * then rename it over the target. Until that rename the old note is untouched, so each earlier
 * failure can simply drop the temporary.
 */
#include "render/software/hybrid/notes/note_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <string>

namespace pennon_render_software::hybrid {

namespace fs = std::filesystem;

namespace {

// Writes of this process, so that two writers of one process never share a
// temporary file either.
std::atomic<std::uint64_t> note_writes{0};

// Has to run straight after the failed call, since a later call may change errno.
std::error_code last_os_error() { return std::error_code(errno, std::generic_category()); }

// write may take only part of the text, so the loop goes on from where it stopped. A signal
// arriving before anything was written means trying again, and a result of 0 becomes an error
// rather than an endless loop.
std::expected<void, std::error_code> write_whole(int fd, std::string_view text) {
    std::size_t at = 0;
    while (at < text.size()) {
        const ssize_t n = ::write(fd, text.data() + at, text.size() - at);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return std::unexpected(last_os_error());
        if (n == 0) return std::unexpected(std::make_error_code(std::errc::io_error));
        at += static_cast<std::size_t>(n);
    }
    return {};
}

}  // namespace

std::expected<void, std::error_code> write_note_file(const fs::path& path, std::string_view text) {
    std::error_code ec;
    if (path.has_parent_path()) {
        fs::create_directories(path.parent_path(), ec);  // 0777 before the process mask
        if (ec) return std::unexpected(ec);
    }
    // For example "gpu-hung.4211.0.tmp", then "gpu-hung.4211.1.tmp". It stays in the note's own
    // folder because a rename can't cross file systems.
    const fs::path temporary = path.string() + "." + std::to_string(::getpid()) + "." +
                               std::to_string(note_writes.fetch_add(1, std::memory_order_relaxed)) + ".tmp";
    auto fail = [&](std::error_code why) -> std::expected<void, std::error_code> {
        std::error_code ignored;
        fs::remove(temporary, ignored);
        return std::unexpected(why);
    };
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return fail(last_os_error());
    auto written = write_whole(fd, text);
    // close can be the first to report a failed write, so its result counts too, but an earlier
    // error is kept.
    if (::close(fd) != 0 && written) written = std::unexpected(last_os_error());
    if (!written) return fail(written.error());
    fs::rename(temporary, path, ec);
    if (ec) return fail(ec);
    return {};
}

std::expected<std::string, std::error_code> read_note_file(const fs::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::unexpected(last_os_error());
    std::string text;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            // Saved before close, which may overwrite errno.
            const auto error = last_os_error();
            ::close(fd);
            return std::unexpected(error);
        }
        if (n == 0) break;
        text.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return text;
}

std::expected<void, std::error_code> delete_note_file(const fs::path& path) {
    std::error_code ec;
    fs::remove(path, ec);
    if (ec && ec != std::errc::no_such_file_or_directory) return std::unexpected(ec);
    return {};
}

// Compares the text of the paths without asking the disk: "a/./b" equals "a/b", but a symbolic
// link or a relative path doesn't equal the absolute path of the same file.
bool same_note_path(const fs::path& a, const fs::path& b) { return a.lexically_normal() == b.lexically_normal(); }

}  // namespace pennon_render_software::hybrid
