/*
 * Carries out a movie's requests to open web pages, reach sockets and read local files. For pages
 * and files a mode can allow or refuse at once; otherwise, and for every socket, a question is
 * posted to the main thread. Socket and file questions carry a oneshot sender, and the returned
 * future waits on its receiver, where anything but an explicit Allow counts as no. A file is
 * judged and opened by its canonical path, and is handed over as a LocalFile that owns the
 * descriptor.
 */
#include "desktop/host/navigator_interface.hpp"

#include "desktop/global_preferences.hpp"
#include "desktop/startup.hpp"

#include "base/log.hpp"
#include "base/oneshot.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace pennon_desktop::host {

namespace {

constexpr const char* kNavigatorInterfaceLog = "pennon_desktop::host";

// Call it straight after the failing call, before another one changes errno.
std::error_code last_error() { return {errno, std::generic_category()}; }

// Taken by value, so the receiver lives in the coroutine's frame after the function that asked has
// returned. A dropped sender gives no value, hence false.
pennon::Future<bool> answered(pennon::Receiver<Answer> rx) {
    auto answer = co_await rx;
    co_return answer.has_value() && *answer == Answer::Allow;
}

// Wraps a result already known, so that check_file_access can return one type whether it had to
// ask or not.
pennon::Future<std::expected<LocalFile, std::error_code>> ready_file(std::expected<LocalFile, std::error_code> r) {
    co_return r;
}

pennon::Future<std::expected<LocalFile, std::error_code>> open_if_allowed(pennon::Future<bool> allowed,
                                                                          std::filesystem::path path) {
    // Awaited on a line of its own: g++ 12 mis-compiles a co_await inside a condition.
    const bool ok = co_await allowed;
    if (!ok) co_return std::unexpected(std::make_error_code(std::errc::permission_denied));
    // Opened only after the answer, so a file removed while the question was waiting gives an
    // error here.
    co_return open_regular_file(path);
}

}  // namespace

// The source is left with -1, so its destructor closes nothing. Without the self check, a move
// onto itself would close the descriptor it should keep.
LocalFile& LocalFile::operator=(LocalFile&& o) noexcept {
    if (this != &o) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = std::exchange(o.fd_, -1);
    }
    return *this;
}

LocalFile::~LocalFile() {
    if (fd_ >= 0) ::close(fd_);
}

// Reads from the descriptor's current position to the end; an error part-way drops the bytes
// gathered so far.
std::expected<std::vector<std::uint8_t>, std::error_code> LocalFile::read_all() {
    std::vector<std::uint8_t> out;
    std::uint8_t buf[65536];
    for (;;) {
        // A read may return less than the buffer holds, so only 0 means the end: 150000 bytes may
        // come as 65536, 65536 and 18928, then 0.
        ssize_t n = ::read(fd_, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            return std::unexpected(last_error());
        }
        if (n == 0) return out;
        out.insert(out.end(), buf, buf + n);
    }
}

// The type is checked on the open descriptor, so the file checked is the file returned. O_NOFOLLOW
// refuses a symlink as the last part of the path; a canonical path has none, so one met here
// appeared after the path was resolved.
std::expected<LocalFile, std::error_code> open_regular_file(const std::filesystem::path& path) {
    // Non-blocking, so that opening a pipe doesn't wait for a writer.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) return std::unexpected(last_error());
    LocalFile file(fd);
    struct stat st {};
    // The error is built before `file` closes the descriptor, so the close can't change errno
    // first.
    if (::fstat(fd, &st) != 0) return std::unexpected(last_error());
    if (S_ISDIR(st.st_mode)) return std::unexpected(std::make_error_code(std::errc::is_a_directory));
    if (!S_ISREG(st.st_mode)) return std::unexpected(std::make_error_code(std::errc::permission_denied));
    // Non-blocking mode was for the open alone; the other flags are kept.
    int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) return std::unexpected(last_error());
    return file;
}

DesktopNavigatorInterface::DesktopNavigatorInterface(OpenUrlModeSource open_url_mode, HostPoster poster,
                                                     PathAllowList allow_list,
                                                     FilesystemAccessMode filesystem_access_mode, Opener opener)
    : open_url_mode_(std::move(open_url_mode)),
      poster_(std::move(poster)),
      allow_list_(std::move(allow_list)),
      filesystem_access_mode_(filesystem_access_mode),
      opener_(std::move(opener)) {}

void DesktopNavigatorInterface::navigate_to_website(const pennon_url::Url& url) {
    // Asked for at each navigation instead of being stored once.
    switch (open_url_mode_()) {
        case OpenUrlMode::Allow: opener_(url); break;
        case OpenUrlMode::Deny:
            PENNON_WARN(kNavigatorInterfaceLog, "SWF tried to open a website, but opening a website is not allowed");
            break;
        // This request has no answer slot, so nothing comes back here; if the loop has ended, the
        // page isn't opened.
        case OpenUrlMode::Confirm: (void)poster_.post_dialog(OpenUrlRequest{url}); break;
    }
}

void DesktopNavigatorInterface::request_page_script(std::string script) {
    (void)poster_.post_page_script(std::move(script));
}

bool DesktopNavigatorInterface::request_restart() { return poster_.post(PennonEvent::RestartMovie); }

pennon::Future<bool> DesktopNavigatorInterface::ask_socket_access(std::string host, std::uint16_t port) {
    auto [tx, rx] = pennon::oneshot<Answer>();
    (void)poster_.post_dialog(NetworkAccessRequest{std::move(tx), std::move(host), port});
    // A failed post needs no check: it drops the sender, and the future gives false.
    return answered(std::move(rx));
}

pennon::Future<std::expected<LocalFile, std::error_code>> DesktopNavigatorInterface::check_file_access(
    std::filesystem::path path) {
    std::error_code ec;
    // Needs the file to exist, so a missing one fails before any question. Links and ".." are
    // resolved first: "/a/movies/../notes.txt" is judged as "/a/notes.txt", not as a file under
    // movies.
    auto canonical = std::filesystem::canonical(path, ec);
    if (ec) return ready_file(std::unexpected(ec));
    // Comes before the mode, so a listed path opens even under Deny.
    if (allow_list_.is_path_allowed(canonical)) return ready_file(open_regular_file(canonical));
    switch (filesystem_access_mode_) {
        case FilesystemAccessMode::Allow: return ready_file(open_regular_file(canonical));
        case FilesystemAccessMode::Deny:
            return ready_file(std::unexpected(std::make_error_code(std::errc::permission_denied)));
        case FilesystemAccessMode::Ask: break;
    }
    auto [tx, rx] = pennon::oneshot<Answer>();
    (void)poster_.post_dialog(FilesystemAccessRequest{std::move(tx), canonical, allow_list_});
    return open_if_allowed(answered(std::move(rx)), canonical);
}

void open_in_browser(const pennon_url::Url& url) { startup::open_url(url.href()); }

std::unique_ptr<NavigatorInterface> make_navigator_interface(const GlobalPreferences& preferences, HostPoster poster,
                                                             PathAllowList allow_list,
                                                             FilesystemAccessMode filesystem_access_mode) {
    // The lambda holds its own copy of the preferences, so the navigator may outlive the caller's
    // reference.
    return std::make_unique<DesktopNavigatorInterface>([prefs = preferences] { return prefs.open_url_mode(); },
                                                       std::move(poster), std::move(allow_list), filesystem_access_mode,
                                                       &open_in_browser);
}

}  // namespace pennon_desktop::host
