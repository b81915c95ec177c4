#pragma once
// A connected socket's two ends as libcurl names a connection's: addresses
// in text ("127.0.0.1", "::1") and ports.
#include <optional>
#include <string>

namespace pennon_navigator {

struct SocketEnds {
    std::string local_ip;
    long local_port = 0;
    std::string remote_ip;
    long remote_port = 0;
};

// None for a socket that is not a connected IPv4 or IPv6 one.
std::optional<SocketEnds> socket_ends(int fd);

}  // namespace pennon_navigator
