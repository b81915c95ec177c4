#pragma once
// What the system knows of the TCP connection under a game socket.
#include <cstdint>
#include <optional>
#include <string>
#include <variant>

namespace pennon_socket_end {

struct LineReading {
    struct Figures {
        std::uint32_t rtt_us = 0;
        std::optional<std::uint32_t> min_rtt_us;
        // Retransmitted since the connection opened.
        enum class Unit : std::uint8_t { Bytes, Segments } unit = Unit::Segments;
        std::optional<std::uint64_t> resent;
    };
    // A failure text, or the figures.
    std::variant<std::string, Figures> result;
};

// Linux's TCP_INFO: the smoothed round trip, the minimum, the segments sent again.
LineReading read_line(int fd);

}  // namespace pennon_socket_end
