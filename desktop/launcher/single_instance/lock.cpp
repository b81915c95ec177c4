#include "desktop/launcher/single_instance/lock.hpp"

#include "desktop/launcher/log/log.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>

#include <cerrno>
#include <charconv>
#include <sstream>

namespace pennon_launcher::single_instance {

std::expected<Lock, int> Lock::open(const std::filesystem::path& lock_file, std::filesystem::path socket,
                                    std::string version) {
    int fd = ::open(lock_file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd < 0) return std::unexpected(errno);
    return Lock(fd, std::move(socket), std::move(version));
}

Lock::~Lock() {
    if (fd_ >= 0) ::close(fd_);
}

Lock::Lock(Lock&& other) noexcept
    : taken(other.taken), fd_(other.fd_), socket_(std::move(other.socket_)), version_(std::move(other.version_)) {
    other.fd_ = -1;
}

Lock& Lock::operator=(Lock&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = other.fd_;
        other.fd_ = -1;
        socket_ = std::move(other.socket_);
        version_ = std::move(other.version_);
        taken = other.taken;
    }
    return *this;
}

std::expected<bool, int> Lock::try_lock() {
    for (;;) {
        if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) return true;
        if (errno == EINTR) continue;
        if (errno == EWOULDBLOCK) return false;
        return std::unexpected(errno);
    }
}

void say_holder(Lock& lock, std::optional<std::string_view> marker) {
    auto self = started(static_cast<std::int32_t>(::getpid()));
    if (!self) return;
    std::string line = fmt::format("{} {}", ::getpid(), self->start);
    if (marker) line += fmt::format(" {}", *marker);
    line += '\n';
    bool ok = ::ftruncate(lock.fd(), 0) == 0;
    std::size_t done = 0;
    while (ok && done < line.size()) {
        ssize_t n = ::pwrite(lock.fd(), line.data() + done, line.size() - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) ok = false;
        else done += static_cast<std::size_t>(n);
    }
    if (!ok) log("Couldn't write this launcher's process into its lock file");
}

std::optional<HolderLine> parse_holder_line(std::string_view bytes) {
    std::istringstream words{std::string(bytes.substr(0, 64))};
    std::string pid_word, start_word, third;
    if (!(words >> pid_word >> start_word)) return std::nullopt;
    HolderLine line;
    auto parse = [](const std::string& w, auto& v) {
        auto [end, ec] = std::from_chars(w.data(), w.data() + w.size(), v);
        return ec == std::errc() && end == w.data() + w.size();
    };
    if (!parse(pid_word, line.pid) || !parse(start_word, line.start)) return std::nullopt;
    line.no_socket = (words >> third) && third == "no-socket";
    return line;
}

std::optional<Holder> holder(const Lock& lock) {
    char bytes[64];
    ssize_t n;
    do n = ::pread(lock.fd(), bytes, sizeof bytes, 0);
    while (n < 0 && errno == EINTR);
    if (n < 0) return std::nullopt;
    auto line = parse_holder_line(std::string_view(bytes, static_cast<std::size_t>(n)));
    if (!line || line->pid < 2 || line->pid == ::getpid()) return std::nullopt;
    auto s = started(line->pid);
    if (!s || s->start != line->start) return std::nullopt;
    Holder h;
    h.pid = line->pid;
    h.started = s;
    h.no_socket = line->no_socket;
    h.held = s->age;
    struct stat st {};
    if (::fstat(lock.fd(), &st) == 0) {
        auto modified =
            std::chrono::system_clock::time_point(std::chrono::duration_cast<std::chrono::system_clock::duration>(
                std::chrono::seconds(st.st_mtim.tv_sec) + std::chrono::nanoseconds(st.st_mtim.tv_nsec)));
        auto now = std::chrono::system_clock::now();
        if (modified <= now) {
            auto since = std::chrono::duration_cast<std::chrono::microseconds>(now - modified);
            if (since < *h.held) h.held = since;
        }
    }
    return h;
}

std::string describe(const std::optional<Holder>& h) {
    if (!h) return "its process can't be told";
    std::string text = fmt::format("process {} by {}", h->pid, h->source);
    if (h->started)
        text += fmt::format(", started {} s ago",
                            std::chrono::duration_cast<std::chrono::seconds>(h->started->age).count());
    if (h->held)
        text += fmt::format(", holding the lock for {} s",
                            std::chrono::duration_cast<std::chrono::seconds>(*h->held).count());
    return text;
}

}  // namespace pennon_launcher::single_instance
