#pragma once
// What a player's network back end asks of the desktop: open a web page, run
// a script of the page, restart the movie, open a socket, read a local file.
// The desktop decides from the settings and the allow list, and asks the
// user on the main thread for the rest.
#include "desktop/cli.hpp"
#include "desktop/host/host_events.hpp"
#include "desktop/host/path_allow_list.hpp"

#include "base/future.hpp"
#include "url/url.hpp"

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

namespace pennon_desktop {
class GlobalPreferences;
}

namespace pennon_desktop::host {

// A regular file opened for reading.
class LocalFile {
public:
    explicit LocalFile(int fd) : fd_(fd) {}
    LocalFile(LocalFile&& o) noexcept : fd_(std::exchange(o.fd_, -1)) {}
    LocalFile& operator=(LocalFile&& o) noexcept;
    LocalFile(const LocalFile&) = delete;
    ~LocalFile();

    int fd() const { return fd_; }
    std::expected<std::vector<std::uint8_t>, std::error_code> read_all();

private:
    int fd_ = -1;
};

// Opens a path for reading: only a regular file (a pipe, device or folder is
// refused), and without following a link in the last part.
std::expected<LocalFile, std::error_code> open_regular_file(const std::filesystem::path& path);

class NavigatorInterface {
public:
    virtual ~NavigatorInterface() = default;
    virtual void navigate_to_website(const pennon_url::Url& url) = 0;
    virtual void request_page_script(std::string script) = 0;
    // False when the request could not be posted (the loop has ended).
    virtual bool request_restart() = 0;
    virtual pennon::Future<bool> ask_socket_access(std::string host, std::uint16_t port) = 0;
    virtual pennon::Future<std::expected<LocalFile, std::error_code>> check_file_access(std::filesystem::path path) = 0;
};

class DesktopNavigatorInterface final : public NavigatorInterface {
public:
    using OpenUrlModeSource = std::function<OpenUrlMode()>;
    using Opener = std::function<void(const pennon_url::Url&)>;

    DesktopNavigatorInterface(OpenUrlModeSource open_url_mode, HostPoster poster, PathAllowList allow_list,
                              FilesystemAccessMode filesystem_access_mode, Opener opener);

    void navigate_to_website(const pennon_url::Url& url) override;
    void request_page_script(std::string script) override;
    bool request_restart() override;
    pennon::Future<bool> ask_socket_access(std::string host, std::uint16_t port) override;
    pennon::Future<std::expected<LocalFile, std::error_code>> check_file_access(std::filesystem::path path) override;

private:
    OpenUrlModeSource open_url_mode_;
    HostPoster poster_;
    PathAllowList allow_list_;
    FilesystemAccessMode filesystem_access_mode_;
    Opener opener_;
};

// The browser opener of the process (only http, https and mailto addresses).
void open_in_browser(const pennon_url::Url& url);

std::unique_ptr<NavigatorInterface> make_navigator_interface(const GlobalPreferences& preferences, HostPoster poster,
                                                             PathAllowList allow_list,
                                                             FilesystemAccessMode filesystem_access_mode);

}  // namespace pennon_desktop::host
