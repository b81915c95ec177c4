#pragma once
// A host name and port turned into one connected TCP stream: the resolved
// addresses, the two families interleaved, tried one after another with a
// head start of 250 ms each while earlier attempts go on; the first to
// connect wins and the others are closed.
#include <boost/asio/ip/tcp.hpp>

#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "frontend-utils/navigator/tcp/io_error.hpp"
#include "frontend-utils/navigator/tcp/task_loop.hpp"

namespace pennon_navigator::tcp {

using Socket = asio::ip::tcp::socket;
using Endpoint = asio::ip::tcp::endpoint;

inline constexpr std::chrono::milliseconds attempt_head_start{250};

// Looks a host name up; the tests put a resolver of their own in place.
using Resolver = std::function<std::expected<std::vector<asio::ip::address>, IoError>(const std::string& host)>;
// The system's lookup (getaddrinfo).
std::expected<std::vector<asio::ip::address>, IoError> system_resolve(const std::string& host);

// The order attempts go in: the first address's family first, then the two
// families alternately, each in the resolver's order.
std::vector<Endpoint> attempt_order(const std::vector<asio::ip::address>& addresses, std::uint16_t port);

// Connects on the calling coroutine's thread. The lookup runs on the
// navigator's pool for blocking work. When the clock reaches `deadline`
// first, every pending attempt is closed and the error is the timed-out kind
// with an empty text.
Task<std::expected<Socket, IoError>> connect_tcp(std::string host, std::uint16_t port,
                                                 std::optional<pennon_platform::Instant> deadline = std::nullopt,
                                                 Resolver resolver = system_resolve);

// The attempts a connect_tcp started (for tests).
std::uint64_t attempts_started();

}  // namespace pennon_navigator::tcp
