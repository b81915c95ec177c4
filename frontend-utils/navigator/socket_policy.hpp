#pragma once
// A host's socket policy, asked for as the format does: connect, send
// "<policy-file-request/>" and a zero byte, read up to the answer's zero
// byte (or the peer's close), all within the time given.
#include <chrono>
#include <cstdint>
#include <expected>
#include <string>

#include "base/future.hpp"
#include "core/backend/navigator.hpp"

namespace pennon_navigator {

// An answer longer than this is no policy.
inline constexpr std::size_t kMaxSocketPolicyBytes = 64 * 1024;

pennon::Future<std::expected<std::string, pennon_core::LoadError>> request_socket_policy(
    std::string host, std::uint16_t port, std::chrono::milliseconds timeout);

}  // namespace pennon_navigator
