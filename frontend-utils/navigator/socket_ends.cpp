/*
 * Asks the kernel for a socket's own address and its peer's, and turns both into text and a
 * host-order port. Either call failing, as getpeername does on an unconnected socket, or an end
 * outside IPv4 and IPv6 gives no result, so a caller never sees half-filled ends.
 */
#include "frontend-utils/navigator/socket_ends.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace pennon_navigator {

namespace {

// One end's address and port; false for another family.
bool read_end(const sockaddr_storage& a, std::string& ip, long& port) {
    // INET6_ADDRSTRLEN covers the longest IPv6 text with its terminator, so IPv4 text fits too.
    char text[INET6_ADDRSTRLEN] = {};
    if (a.ss_family == AF_INET) {
        const auto& v4 = reinterpret_cast<const sockaddr_in&>(a);
        if (!::inet_ntop(AF_INET, &v4.sin_addr, text, sizeof text)) return false;
        // Ports are stored in network order: the bytes 0x1F 0x90 become 8080.
        port = ntohs(v4.sin_port);
    } else if (a.ss_family == AF_INET6) {
        const auto& v6 = reinterpret_cast<const sockaddr_in6&>(a);
        if (!::inet_ntop(AF_INET6, &v6.sin6_addr, text, sizeof text)) return false;
        port = ntohs(v6.sin6_port);
    } else {
        return false;
    }
    ip = text;
    return true;
}

}  // namespace

std::optional<SocketEnds> socket_ends(int fd) {
    sockaddr_storage local{}, remote{};
    socklen_t local_len = sizeof local, remote_len = sizeof remote;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &local_len) != 0) return std::nullopt;
    if (::getpeername(fd, reinterpret_cast<sockaddr*>(&remote), &remote_len) != 0) return std::nullopt;
    SocketEnds ends;
    if (!read_end(local, ends.local_ip, ends.local_port) || !read_end(remote, ends.remote_ip, ends.remote_port))
        return std::nullopt;
    return ends;
}

}  // namespace pennon_navigator
