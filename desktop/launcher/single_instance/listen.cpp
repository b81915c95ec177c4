#include "base/text.hpp"
#include "desktop/launcher/entry/parts.hpp"
#include "desktop/launcher/log/log.hpp"
#include "desktop/launcher/single_instance/instance.hpp"
#include "desktop/launcher/single_instance/protocol.hpp"

#include <sys/socket.h>
#include <unistd.h>

#include <fmt/format.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace pennon_launcher::single_instance {

namespace {

std::string listen_error_text(int error) { return std::strerror(error); }

// A bound, listening socket, or the errno text of the failing step.
std::expected<int, pennon::Error> bind_listener(const std::filesystem::path& path) {
    auto address = socket_address(path);
    if (!address) return std::unexpected(pennon::Error("the socket's path is too long"));
    ::unlink(path.c_str());
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return std::unexpected(pennon::Error(listen_error_text(errno)));
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&*address), sizeof *address) != 0 ||
        ::listen(fd, SOMAXCONN) != 0) {
        int error = errno;
        ::close(fd);
        return std::unexpected(pennon::Error(listen_error_text(error)));
    }
    return fd;
}

}  // namespace

bool Instance::listen(std::function<void()> on_show, std::function<void()> on_quit) {
    auto server = bind_listener(lock_->socket());
    if (!server) {
        log(fmt::format("The launcher's socket can't be made ({}): later starts can't show this one, and leave it",
                        server.error()));
        say_holder(*lock_, "no-socket");
        return false;
    }
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(pennon_platform::now() - lock_->taken).count();
    log(fmt::format("Listening {} ms after taking the lock", ms));
    std::thread([fd = *server, on_show = std::move(on_show), on_quit = std::move(on_quit), version = lock_->version()] {
        listening_loop(fd, on_show, on_quit, version);
    }).detach();
    return true;
}

void listening_loop(int server, const std::function<void()>& on_show, const std::function<void()>& on_quit,
                    const std::string& version) {
    for (;;) {
        int connection = ::accept4(server, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0) continue;
        answer_connection(connection, on_show, on_quit, version);
    }
}

void answer_connection(int connection, const std::function<void()>& on_show, const std::function<void()>& on_quit,
                       const std::string& version) {
    // Only this user's processes may talk to the launcher.
    ucred peer{};
    socklen_t size = sizeof peer;
    if (::getsockopt(connection, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || peer.uid != ::geteuid()) {
        log(fmt::format("Dropped a connection to the launcher's socket from user {}", peer.uid));
        ::close(connection);
        return;
    }
    set_receive_time_out(connection, std::chrono::seconds(2));
    auto first = read_line(connection);
    if (!first || !*first) {
        ::close(connection);
        return;
    }
    std::string line = **first;
    if (line == "hello") {
        if (!write_text(connection, version + "\n")) {
            ::close(connection);
            return;
        }
        auto next = read_line(connection);
        line = next && *next ? **next : std::string();
    }
    if (line.size() >= 4 && line.starts_with("show")) {
        on_show();
    } else if (line.starts_with("quit")) {
        std::string other(pennon::trim_ascii_space(std::string_view(line).substr(4)));
        log(fmt::format("A newer launcher ({}) asked this one ({}) to quit: quitting", other, version));
        if (DIALOGS.load() != 0) {
            // The main thread waits in a modal dialog and can't take the event.
            log("Asked to quit while a dialog is up: closing the games and ending");
            players::close_all();
            std::_Exit(0);
        }
        on_quit();
    }
    ::close(connection);
}

}  // namespace pennon_launcher::single_instance
