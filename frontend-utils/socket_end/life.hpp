#pragma once
// One game socket's statistics from its connection to its end: what went each
// way and when, the proxy's pings and pongs, the line's round trip; the end
// line, and the two process-wide slots through which the host keeps the end
// lines and the latest period line.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/clock.hpp"

namespace pennon_socket_end {

inline constexpr const char* log_target = "pennon_frontend_utils::backends::socket_end";

// Why a game socket stopped.
struct End {
    struct FarEndClosed {
        std::optional<std::uint16_t> code;
        std::string reason;
    };
    struct FarEndEnded {};
    struct Error {
        std::string side;
        std::string words;
    };
    struct GameClosed {};
    struct EngineClosed {
        std::string reason;
    };
    struct PlayerGone {};
    std::variant<FarEndClosed, FarEndEnded, Error, GameClosed, EngineClosed, PlayerGone> why;

    // The reason words of the end line.
    std::string words() const;
};

class Life {
public:
    Life();

    std::atomic<std::uint64_t> bytes_in{0};
    std::atomic<std::uint64_t> pieces_in{0};
    std::atomic<std::uint64_t> bytes_out{0};
    std::atomic<std::uint64_t> pieces_out{0};
    std::atomic<std::uint64_t> last_in{0};
    std::atomic<std::uint64_t> last_out{0};
    std::atomic<std::uint64_t> last_pong{0};
    std::atomic<std::uint64_t> pings{0};
    std::atomic<std::uint64_t> pongs{0};
    // Microseconds since `start` plus one of the ping not yet answered; 0: none.
    std::atomic<std::uint64_t> ping_sent{0};
    // Microseconds plus one; 0 while unknown.
    std::atomic<std::uint64_t> line_rtt{0};
    const std::uint64_t id;
    const pennon_platform::Instant start;

    // n bytes received and handed to the player.
    void received(std::uint64_t n);
    // n bytes sent as one piece.
    void sent(std::uint64_t n);
    // Milliseconds since `start` plus one (1 when the clock reads earlier).
    std::uint64_t stamp() const;
    // Microseconds since `start` (0 when the clock reads earlier).
    std::uint64_t micros() const;
    // Appends a pong's round trip while fewer than 64 are kept.
    void add_pong_time(std::uint32_t micros);
    std::vector<std::uint32_t> take_pong_times();

    // The end line: logged and handed to the listeners.
    std::string ended(const std::string& game, const std::string& route, const End& end, bool proxied);
    // "never", or "{duration} ago" for an event time against the time elapsed.
    static std::string line(std::chrono::nanoseconds elapsed, std::uint64_t event);

private:
    std::mutex mutex_;
    std::vector<std::uint32_t> pong_times_;
};

// Set once by the host before any socket exists; a second call keeps the first.
void set_listener(std::function<void(const std::string&)> listener);
void set_minute_listener(std::function<void(const std::optional<std::string>&)> listener);

// The period line handed on: logged or not, it goes to the minute listener,
// and this socket becomes the one the listener shows.
void publish_minute(std::uint64_t id, const std::string& line);

}  // namespace pennon_socket_end
