/*
 * Writes each message to standard error first and then to the log file, so a failure with the
 * folder or the file loses only the second copy. The file is opened and closed on every call, and
 * no state is kept between calls.
 */
#include "desktop/launcher/log/log.hpp"

#include "platform/folders.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>

namespace pennon_launcher {

std::optional<std::filesystem::path> log_folder() {
    auto cache = pennon_platform::cache_home();
    if (!cache) return std::nullopt;
    return *cache / "pennon" / "log";
}

namespace {

// write may take only part of the text, so the rest is tried again, also after a signal. Any other
// failure drops what is left.
void write_all_of_line(int fd, std::string_view text) {
    while (!text.empty()) {
        ssize_t n = ::write(fd, text.data(), text.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        text.remove_prefix(static_cast<std::size_t>(n));
    }
}

}  // namespace

void log(std::string_view message) {
    std::string err(message);
    err += '\n';
    std::fwrite(err.data(), 1, err.size(), stderr);
    std::fflush(stderr);

    auto folder = log_folder();
    if (!folder) return;
    std::error_code ec;
    std::filesystem::create_directories(*folder, ec);
    auto path = *folder / "launcher.log";
    struct stat st {};
    int flags = O_WRONLY | O_CREAT | O_CLOEXEC;
    // The size is checked before writing: a file of exactly 262144 bytes still grows by this line,
    // and the next call empties it.
    if (::stat(path.c_str(), &st) == 0 && static_cast<std::uintmax_t>(st.st_size) > log_size_limit) flags |= O_TRUNC;
    else flags |= O_APPEND;
    int fd = ::open(path.c_str(), flags, 0666);
    if (fd < 0) return;
    auto now = std::chrono::system_clock::now();
    auto seconds = std::chrono::duration_cast<std::chrono::seconds>(now.time_since_epoch()).count();
    write_all_of_line(fd, log_line(seconds, static_cast<long>(::getpid()), message));
    ::close(fd);
}

}  // namespace pennon_launcher
