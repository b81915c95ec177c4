/*
 * Makes the compressed digest of a log file that a report carries. log_tail reads the file's head
 * and tail separately, has diag::Scan reduce them, scrubs the scan and gzips its JSON, so a long
 * log is never held whole in memory.
 */
#include "desktop/reports/chars.hpp"
#include "desktop/reports/diag.hpp"
#include "desktop/reports/send.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace pennon_reports::send {

namespace {

class LogFile {
public:
    explicit LogFile(const std::filesystem::path& p) : fd_(::open(p.c_str(), O_RDONLY | O_CLOEXEC)) {}
    ~LogFile() {
        if (fd_ >= 0) ::close(fd_);
    }
    // A copy would close the same descriptor twice.
    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;
    bool open() const { return fd_ >= 0; }
    int fd() const { return fd_; }

private:
    int fd_;
};

// Reads from `offset` until `limit` bytes or the end; none on an error.
std::optional<std::string> read_at(int fd, off_t offset, std::size_t limit) {
    std::string out(limit, '\0');
    std::size_t got = 0;
    while (got < limit) {
        // pread may return fewer bytes than asked, so the loop goes on from where it got to. A
        // file that shrank meanwhile just gives a shorter text.
        ssize_t n = ::pread(fd, out.data() + got, limit - got, offset + static_cast<off_t>(got));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return std::nullopt;
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    out.resize(got);
    return out;
}

}  // namespace

std::optional<std::string> log_tail(const std::filesystem::path& file) {
    LogFile f(file);
    if (!f.open()) return std::nullopt;
    struct stat st {};
    if (::fstat(f.fd(), &st) != 0) return std::nullopt;
    auto size = static_cast<std::uint64_t>(st.st_size);
    auto head = read_at(f.fd(), 0, HEAD_BYTES);
    if (!head) return std::nullopt;
    // True when the tail starts partway into the file, possibly in the middle of a line. If
    // TAIL_BYTES were 100, a file of 250 bytes would be read from 150; one of 100 would be read
    // whole, with false.
    bool inside = size > TAIL_BYTES;
    std::uint64_t tail_start = inside ? size - TAIL_BYTES : 0;
    auto tail = read_at(f.fd(), static_cast<off_t>(tail_start), static_cast<std::size_t>(size - tail_start));
    if (!tail) return std::nullopt;
    diag::Scan scan = diag::Scan::from_log(chars::lossy(*head), chars::lossy(*tail), inside);
    // Must come before to_bytes, or the unscrubbed text would go into the digest.
    scan.scrub();
    return gzip(scan.to_bytes());
}

}  // namespace pennon_reports::send
