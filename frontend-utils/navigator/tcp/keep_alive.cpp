/*
 * Sets one socket option after another on a borrowed descriptor, which stays open whatever
 * happens. A refusal of the first option is only logged, since the connection works without it; a
 * later refusal ends the sequence and leaves the options already set in place.
 */
#include "frontend-utils/navigator/tcp/keep_alive.hpp"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <cerrno>

#include "base/log.hpp"

namespace pennon_navigator::tcp {
namespace {

// errno is read straight after the failed call, before another call can overwrite it.
std::expected<void, IoError> set_int_option(int fd, int level, int name, int value) {
    if (::setsockopt(fd, level, name, &value, sizeof value) == 0) return {};
    return std::unexpected(IoError::of(boost::system::error_code(errno, boost::system::system_category())));
}

}  // namespace

std::expected<void, IoError> keep_alive(int fd) {
    if (auto r = set_int_option(fd, IPPROTO_TCP, TCP_NODELAY, 1); !r)
        PENNON_WARN("pennon_frontend_utils::backends::navigator",
                    "A game socket keeps Nagle on (TCP_NODELAY refused: {}): a small write may wait for an ACK",
                    r.error().text);
    // Turns probing on; the three values after it only tune its timing.
    if (auto r = set_int_option(fd, SOL_SOCKET, SO_KEEPALIVE, 1); !r) return r;
    // Linux names the idle time before the first probe TCP_KEEPIDLE.
    if (auto r = set_int_option(fd, IPPROTO_TCP, TCP_KEEPIDLE, 30); !r) return r;
    if (auto r = set_int_option(fd, IPPROTO_TCP, TCP_KEEPINTVL, 10); !r) return r;
    return set_int_option(fd, IPPROTO_TCP, TCP_KEEPCNT, 6);
}

}  // namespace pennon_navigator::tcp
