/*
 * Reads a file from its start until the end or `limit` bytes; a longer file comes back cut short,
 * not refused.
 */
#include "platform/read_file.hpp"

#include <fcntl.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>

namespace pennon_platform {

std::optional<std::string> read_small_file(const std::string& path, std::size_t limit) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::string out;
    char buf[4096];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            // A signal interrupted the read before it got data, so it is tried again.
            if (errno == EINTR) continue;
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0) break;
        // Can't wrap: the loop ends as soon as out reaches the limit.
        std::size_t room = limit - out.size();
        out.append(buf, std::min(static_cast<std::size_t>(n), room));
        if (out.size() >= limit) break;
    }
    ::close(fd);
    return out;
}

}  // namespace pennon_platform
