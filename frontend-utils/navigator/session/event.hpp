#pragma once
// One line of a session's event log ("events.jsonl"): a fetch, a game socket
// opened, its outcome, a server message, a close from the network side, or
// the movie's data going out (only its length).
#include <fmt/core.h>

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
// Why a line could not be read back: a repeated field, a line that is not an
// object, an unknown kind, or the JSON reader's own text.
struct ReadError {
    enum class Kind : std::uint8_t { RepeatedField, NotAnObject, UnknownKind, Reader };
    Kind kind = Kind::Reader;
    std::string detail;  // the field, the kind, or the reader's text
};

// One line read back.
std::expected<Event, ReadError> read_event(std::string_view line);

}  // namespace pennon_navigator::session

template <>
struct fmt::formatter<pennon_navigator::session::ReadError> : fmt::formatter<fmt::string_view> {
    template <class FormatContext>
    typename FormatContext::iterator format(const pennon_navigator::session::ReadError& e, FormatContext& ctx) const {
        using Kind = pennon_navigator::session::ReadError::Kind;
        switch (e.kind) {
            case Kind::RepeatedField: return fmt::format_to(ctx.out(), "repeated field \"{}\"", e.detail);
            case Kind::NotAnObject: return fmt::format_to(ctx.out(), "not an object");
            case Kind::UnknownKind: return fmt::format_to(ctx.out(), "unknown kind \"{}\"", e.detail);
            case Kind::Reader: break;
        }
        return fmt::format_to(ctx.out(), "{}", e.detail);
    }
};
