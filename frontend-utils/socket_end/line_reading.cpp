#include "frontend-utils/socket_end/line_reading.hpp"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstring>

#include <fmt/format.h>

namespace pennon_socket_end {

// glibc's record stops before the fields that Linux added later; the minimum
// round trip comes after them.
struct TcpInfoWithMinimum {
    tcp_info base;
    std::uint64_t pacing_rate, max_pacing_rate, bytes_acked, bytes_received;
    std::uint32_t segs_out, segs_in, notsent_bytes, min_rtt;
};

LineReading read_line(int fd) {
    TcpInfoWithMinimum info{};
    socklen_t size = sizeof info;
    if (::getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &size) != 0)
        return LineReading{fmt::format("TCP_INFO: {} (os error {})", std::strerror(errno), errno)};
    LineReading::Figures f;
    f.rtt_us = info.base.tcpi_rtt;
    // An older kernel fills less and leaves the minimum out.
    if (size >= sizeof info && info.min_rtt != 0 && info.min_rtt != ~0u) f.min_rtt_us = info.min_rtt;
    f.unit = LineReading::Figures::Unit::Segments;
    f.resent = info.base.tcpi_total_retrans;
    return LineReading{f};
}

}  // namespace pennon_socket_end
