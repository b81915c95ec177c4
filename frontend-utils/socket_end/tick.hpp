#pragma once
// A game socket's period lines: every period its traffic, the line's round
// trip, and for a proxied socket the proxy's pongs; logged at periods 1, 10,
// 20... and handed to the minute listener every time.
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "frontend-utils/navigator/tcp/task_loop.hpp"
#include "frontend-utils/socket_end/life.hpp"
#include "frontend-utils/socket_end/line_reading.hpp"

namespace pennon_socket_end {

inline constexpr std::chrono::seconds socket_period{60};

// The ticker's memory between periods.
struct TickState {
    std::uint64_t in_bytes = 0, in_pieces = 0, out_bytes = 0, out_pieces = 0;
    std::uint64_t resent = 0;
    std::uint32_t periods = 0;
};

// One period's work after its wait: the line, or none for a quiet period.
std::optional<std::string> minute(Life& life, TickState& state, const std::string& game, const std::string& route,
                                  const LineReading& reading, bool proxied);

// Never finishes; stops when its `stop` holds after a wake (the owner
// notifies `wake`). The line is read through `read` (the system by default).
pennon_navigator::tcp::Task<void> tick(std::chrono::nanoseconds period, std::shared_ptr<Life> life, std::string game,
                                       std::string route, int fd, bool proxied, pennon_navigator::tcp::Signal& wake,
                                       const bool& stop, std::function<LineReading(int)> read = read_line);

}  // namespace pennon_socket_end
