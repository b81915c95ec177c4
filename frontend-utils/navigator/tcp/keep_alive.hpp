#pragma once
// Settings of a long-lived game connection: small writes go out at once, and
// a peer that vanished silently is noticed by keep-alive probes after about
// 30 + 6 × 10 s without traffic.
#include <expected>

#include "frontend-utils/navigator/tcp/io_error.hpp"

namespace pennon_navigator::tcp {

// On a connected socket's descriptor. TCP_NODELAY refused costs one warning;
// the first keep-alive option refused is the error.
std::expected<void, IoError> keep_alive(int fd);

}  // namespace pennon_navigator::tcp
