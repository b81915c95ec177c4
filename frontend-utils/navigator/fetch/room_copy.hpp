#pragma once
// Bytes appended to a body's room. A large room is written once and read
// later, and is far larger than the caches: ordinary stores would first read
// each of its lines from memory (twice the traffic on the transfer's thread)
// and push the receive buffer the next bytes come through out of the cache,
// so into a large room the bytes are streamed past the caches.
#include <cstdint>
#include <span>

#include "frontend-utils/navigator/http_client.hpp"

namespace pennon_navigator::fetch {

// A room of at least this many bytes is written past the caches.
inline constexpr std::size_t streamed_room = std::size_t{1} << 20;

// Appends `bytes` to `room`, which has room for them (else a panic, as for
// any buffer filled past its capacity).
void append_to_room(Room& room, std::span<const std::uint8_t> bytes);

// Copies `n` bytes past the caches (the fallback: memcpy); visible to other
// threads once it returns.
void stream_copy(std::uint8_t* to, const std::uint8_t* from, std::size_t n);

}  // namespace pennon_navigator::fetch
