#pragma once
// Large bodies (many megabytes, filled once and read whole) take huge pages
// where the system offers them: a 100 MB body otherwise costs 25,000 page
// faults, more than copying its bytes.
#include <cstdint>
#include <vector>

namespace pennon_navigator::fetch {

// Asks for huge pages over the vector's reserved room when it is large;
// nothing changes otherwise (a hint only).
void prefer_huge_pages(std::vector<std::uint8_t>& bytes);

// A vector with room for `size` bytes, on huge pages when it is large.
std::vector<std::uint8_t> reserved_bytes(std::size_t size);

}  // namespace pennon_navigator::fetch
