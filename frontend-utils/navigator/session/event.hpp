#pragma once
// One line of a session's event log ("events.jsonl"): a fetch, a game socket
// opened, its outcome, a server message, a close from the network side, or
// the movie's data going out (only its length).
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace pennon_navigator::session {

struct Fetch {
    std::uint64_t t_ms = 0;
    std::uint64_t took_ms = 0;
    std::string method;
    std::string url;
    std::string final_url;
    std::uint16_t status = 0;
    std::optional<std::string> encoding;
    bool redirected = false;
    std::optional<std::string> error;
    std::optional<std::string> blob;
    std::uint64_t len = 0;
    std::uint64_t sent_len = 0;
    bool operator==(const Fetch&) const = default;
};
struct Socket {
    std::uint32_t id = 0;
    std::uint64_t t_ms = 0;
    std::string host;
    std::uint16_t port = 0;
    std::uint32_t ordinal = 0;
    bool operator==(const Socket&) const = default;
};
struct SocketState {
    std::uint32_t id = 0;
    std::uint64_t t_ms = 0;
    std::string state;
    bool operator==(const SocketState&) const = default;
};
struct SocketData {
    std::uint32_t id = 0;
    std::uint64_t t_ms = 0;
    std::string blob;
    std::uint64_t len = 0;
    bool operator==(const SocketData&) const = default;
};
struct SocketClose {
    std::uint32_t id = 0;
    std::uint64_t t_ms = 0;
    bool operator==(const SocketClose&) const = default;
};
struct SocketSent {
    std::uint32_t id = 0;
    std::uint64_t t_ms = 0;
    std::uint64_t len = 0;
    bool operator==(const SocketSent&) const = default;
};

using Event = std::variant<Fetch, Socket, SocketState, SocketData, SocketClose, SocketSent>;

// The compact JSON object, "kind" first and every field in its order, without the line feed.
std::string event_line(const Event& event);
// One line read back; the error is the reader's text.
std::expected<Event, std::string> read_event(std::string_view line);

}  // namespace pennon_navigator::session
