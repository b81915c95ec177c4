/*
 * Opens the file at the first `read` and doubles the buffer from 4096 bytes, up to 1 MiB, until
 * the text leaves room to spare.
 */
#include "desktop/window/kept_proc_file.hpp"

#include <fcntl.h>
#include <unistd.h>

namespace pennon_window {

namespace {
constexpr std::size_t kFirstSize = 4096;
constexpr std::size_t kMostSize = 1 << 20;
}  // namespace

KeptProcFile::~KeptProcFile() {
    if (fd_ >= 0) ::close(fd_);
}

std::optional<std::string_view> KeptProcFile::read() {
    if (!opened_) {
        // Set before the open, so a failed open isn't repeated: later reads find `fd_` negative.
        opened_ = true;
        fd_ = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
        buffer_.resize(kFirstSize);
    }
    if (fd_ < 0) return std::nullopt;
    // A read that fills the buffer may have been cut short: grow and read again.
    for (;;) {
        const ssize_t n = ::pread(fd_, buffer_.data(), buffer_.size(), 0);
        if (n < 0) return std::nullopt;
        if (static_cast<std::size_t>(n) < buffer_.size())
            return std::string_view(buffer_.data(), static_cast<std::size_t>(n));
        // Text that fills the largest buffer gives none rather than a cut text.
        if (buffer_.size() >= kMostSize) return std::nullopt;
        buffer_.resize(buffer_.size() * 2);
    }
}

}  // namespace pennon_window
