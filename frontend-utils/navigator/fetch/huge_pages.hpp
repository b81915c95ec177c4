#pragma once
// Large bodies (many megabytes, filled once and read whole) take huge pages
// where the system offers them: a 100 MB body otherwise costs 25,000 page
// faults, more than copying its bytes.
#include <cstdint>
#include <optional>

#include "frontend-utils/navigator/http_client.hpp"

namespace pennon_navigator::fetch {

// Asks for huge pages over a room of `capacity` bytes when it is large;
// nothing changes otherwise (a hint only).
void prefer_huge_pages(void* data, std::size_t capacity);

// Room for `size` bytes, on huge pages when it is large; none when memory
// can't be had (the caller asked admission).
std::optional<Room> reserved_bytes(std::size_t size);

}  // namespace pennon_navigator::fetch
