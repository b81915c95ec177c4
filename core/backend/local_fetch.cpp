// The null navigator's loads: "file:" URLs read from disk. Only regular files
// are read: a device (/dev/zero) or a FIFO would give an endless or blocking
// body. A body read whole asks the memory admission first when it is large.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <fmt/format.h>

#include "core/backend/null_navigator.hpp"

namespace pennon_core {
namespace {

constexpr std::size_t kChunk = 4096;

LoadError fetch_error(std::string text) { return LoadError(LoadError::Kind::FetchError, std::move(text)); }
std::string system_text(int err) { return std::strerror(err); }

pennon::Future<FetchResult> async_return(FetchResult result) { co_return std::move(result); }

// Why a path wasn't opened: the system's error, or none when it is not a
// regular file.
struct NotOpened {
    int system_error = 0;
    std::string text() const { return system_error != 0 ? system_text(system_error) : "not a regular file"; }
};

// Opens for reading without waiting on a FIFO's writer; refuses anything
// that is not a regular file. The descriptor blocks again once it is known
// to be a file.
std::expected<int, NotOpened> open_regular(const std::filesystem::path& path, struct stat& info) {
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return std::unexpected(NotOpened{errno});
    if (::fstat(fd, &info) != 0) {
        int err = errno;
        ::close(fd);
        return std::unexpected(NotOpened{err});
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        return std::unexpected(NotOpened{});
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

// Reads up to `count` bytes, retrying interrupted reads; the count read, or
// the system error.
std::expected<std::size_t, int> read_some(int fd, std::uint8_t* into, std::size_t count) {
    std::size_t got = 0;
    while (got < count) {
        ssize_t n = ::read(fd, into + got, count - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return std::unexpected(errno);
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    return got;
}

class LocalResponse final : public SuccessResponse {
public:
    LocalResponse(std::string url, std::filesystem::path path, LocalBodyAdmission admits)
        : url_(std::move(url)), path_(std::move(path)), admits_(admits) {}
    ~LocalResponse() override { close_file(); }

    std::string url() const override { return url_; }
    void set_url(std::string url) override { url_ = std::move(url); }
    std::optional<std::string> text_encoding() const override { return std::nullopt; }
    std::uint16_t status() const override { return 0; }
    bool redirected() const override { return false; }

    pennon::Future<BodyResult> body() override {
        close_file();
        return read_whole(std::move(path_), admits_);
    }

    pennon::Future<ChunkResult> next_chunk() override {
        if (fd_ < 0) {
            struct stat info {};
            auto fd = open_regular(path_, info);
            if (!fd) return ready(std::unexpected(fetch_error(fd.error().text())));
            fd_ = *fd;
        }
        std::vector<std::uint8_t> bytes(kChunk);
        auto n = read_some(fd_, bytes.data(), bytes.size());
        if (!n) return ready(std::unexpected(fetch_error(system_text(n.error()))));
        if (*n == 0) return ready(std::optional<std::vector<std::uint8_t>>{});
        bytes.resize(*n);
        return ready(std::optional(std::move(bytes)));
    }

    std::expected<std::optional<std::uint64_t>, LoadError> expected_length() override {
        struct stat info {};
        auto fd = open_regular(path_, info);
        if (!fd) return std::unexpected(LoadError(LoadError::Kind::IoError, fd.error().text()));
        ::close(*fd);
        return static_cast<std::uint64_t>(info.st_size);
    }

private:
    static pennon::Future<ChunkResult> ready(ChunkResult r) { co_return std::move(r); }

    static pennon::Future<BodyResult> read_whole(std::filesystem::path path, LocalBodyAdmission admits) {
        struct stat info {};
        auto fd = open_regular(path, info);
        if (!fd) co_return std::unexpected(fetch_error(fd.error().text()));
        const auto size = static_cast<std::uint64_t>(info.st_size);
        if (!admits(size)) {
            ::close(*fd);
            co_return std::unexpected(fetch_error(fmt::format("not enough memory to read {} bytes", size)));
        }
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
        auto n = read_some(*fd, bytes.data(), bytes.size());
        ::close(*fd);
        if (!n) co_return std::unexpected(fetch_error(system_text(n.error())));
        // A file cut short since it was looked at gives what it still has.
        bytes.resize(*n);
        co_return std::move(bytes);
    }

    void close_file() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

    std::string url_;
    std::filesystem::path path_;
    LocalBodyAdmission admits_;
    int fd_ = -1;
};

bool is_path_byte(unsigned char c) {
    // The file-URL path percent-encode set: C0 controls, space, and " # < > ? ` { } %.
    if (c <= 0x20 || c >= 0x7f) return false;
    return std::strchr("\"#<>?`{}%", c) == nullptr;
}

FetchResult failure(std::string_view reason, const std::string& url, std::string_view error) {
    std::string message =
        error.empty() ? fmt::format("{} {}", reason, url) : fmt::format("{} {}: {}", reason, url, error);
    return std::unexpected(ErrorResponse{url, fetch_error(std::move(message))});
}

}  // namespace

std::optional<pennon_url::Url> url_from_file_path(const std::filesystem::path& path) {
    if (!path.is_absolute()) return std::nullopt;
    std::string text = "file://";
    for (const auto& part : path.relative_path()) {
        text += '/';
        for (unsigned char c : part.native()) {
            if (is_path_byte(c)) text += static_cast<char>(c);
            else text += fmt::format("%{:02X}", c);
        }
    }
    if (text == "file://") text += '/';
    auto url = pennon_url::Url::parse(text);
    if (!url) return std::nullopt;
    return std::move(*url);
}

pennon::Future<FetchResult> fetch_path(NavigatorBackend& navigator, std::string_view name, const std::string& url,
                                       LocalBodyAdmission admits) {
    auto resolved = navigator.resolve_url(url);
    if (!resolved) return async_return(failure("Invalid URL", url, pennon_url::parse_error_text(resolved.error())));
    const std::string href = resolved->href();
    if (resolved->scheme() != "file")
        return async_return(failure(fmt::format("{} can't fetch non-local URL", name), href, ""));
    const auto& host = resolved->host();
    const std::string path = resolved->has_opaque_path() ? std::string() : resolved->path();
    if ((host && !host->empty() && *host != "localhost") || path.empty() || path.front() != '/')
        return async_return(failure("Unable to create path out of URL", href, ""));
    // The query is not part of the file's name; the fragment never reaches the path.
    std::filesystem::path file(pennon_url::percent_decode(path));
    return async_return(FetchResult(std::make_unique<LocalResponse>(href, std::move(file), admits)));
}

}  // namespace pennon_core
