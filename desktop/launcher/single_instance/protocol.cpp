#include "desktop/launcher/single_instance/protocol.hpp"

#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstring>

#include "base/text.hpp"

namespace pennon_launcher::single_instance {

std::atomic<int> DIALOGS{0};

std::string utf8_lossy(std::string_view s) {
    std::string out;
    for (std::size_t i = 0; i < s.size();) {
        auto b = static_cast<unsigned char>(s[i]);
        std::size_t len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
        bool ok = len > 0 && i + len <= s.size();
        char32_t c = ok ? (len == 1 ? b : b & (0x7f >> len)) : 0;
        for (std::size_t k = 1; ok && k < len; ++k) {
            auto n = static_cast<unsigned char>(s[i + k]);
            ok = (n & 0xc0) == 0x80;
            c = (c << 6) | (n & 0x3f);
        }
        static constexpr char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
        if (ok) ok = c >= least[len] && c <= 0x10ffff && !(c >= 0xd800 && c <= 0xdfff);
        if (!ok) {
            out += "\xef\xbf\xbd";
            ++i;
            continue;
        }
        out.append(s.substr(i, len));
        i += len;
    }
    return out;
}

std::optional<VersionTriple> version_numbers(std::string_view text) {
    text = pennon::trim_ascii_space(text);
    VersionTriple triple{0, 0, 0};
    for (std::size_t part = 0; part < 3; ++part) {
        if (part > 0) {
            auto dot = text.find('.');
            if (dot == std::string_view::npos) break;
            text.remove_prefix(dot + 1);
        }
        std::string_view piece = text.substr(0, text.find('.'));
        std::size_t digits = 0;
        while (digits < piece.size() && piece[digits] >= '0' && piece[digits] <= '9') ++digits;
        if (digits == 0) return std::nullopt;
        auto [end, ec] = std::from_chars(piece.data(), piece.data() + digits, triple[part]);
        if (ec != std::errc()) return std::nullopt;
    }
    return triple;
}

std::expected<std::optional<std::string>, int> read_line(int fd) {
    std::string bytes;
    while (bytes.size() < 64) {
        char c;
        ssize_t n = ::read(fd, &c, 1);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return std::unexpected(errno);
        if (n == 0) {
            if (bytes.empty()) return std::optional<std::string>();
            break;
        }
        if (c == '\n') break;
        bytes += c;
    }
    return std::optional<std::string>(std::string(pennon::trim_ascii_space(utf8_lossy(bytes))));
}

std::optional<sockaddr_un> socket_address(const std::filesystem::path& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string& p = path.native();
    // Room for the terminating NUL: a longer path would bind a cut name.
    if (p.empty() || p.size() >= sizeof address.sun_path) return std::nullopt;
    std::memcpy(address.sun_path, p.data(), p.size());
    return address;
}

int connect_once(const std::filesystem::path& path) {
    auto address = socket_address(path);
    if (!address) return -1;
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    int r;
    do r = ::connect(fd, reinterpret_cast<const sockaddr*>(&*address), sizeof *address);
    while (r != 0 && errno == EINTR);
    if (r != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool write_text(int fd, std::string_view text) {
    while (!text.empty()) {
        ssize_t n = ::send(fd, text.data(), text.size(), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        text.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

bool set_receive_time_out(int fd, std::chrono::milliseconds wait) {
    timeval tv{};
    tv.tv_sec = static_cast<time_t>(wait.count() / 1000);
    tv.tv_usec = static_cast<suseconds_t>(wait.count() % 1000 * 1000);
    return ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv) == 0;
}

}  // namespace pennon_launcher::single_instance
