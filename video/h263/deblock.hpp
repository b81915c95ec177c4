#pragma once
// The H.263 Annex J deblocking filter over one plane.
#include <cstdint>
#include <span>
#include <vector>

namespace h263_deblock {

// A filtered copy of the plane (`width` samples a row); strength 0 to 12.
std::vector<std::uint8_t> deblock(std::span<const std::uint8_t> plane, std::size_t width, std::uint8_t strength);
// Filters the plane where it is.
void deblock_in_place(std::span<std::uint8_t> plane, std::size_t width, std::uint8_t strength);

}  // namespace h263_deblock
