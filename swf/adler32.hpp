#pragma once
// Adler-32, the check value at the end of a zlib stream.
#include <cstdint>
#include <span>

namespace swf::inflate {

inline constexpr std::uint32_t kAdlerStart = 1;

// The check value of `bytes` following the value `adler` of the bytes before.
std::uint32_t adler32(std::uint32_t adler, std::span<const std::uint8_t> bytes);

}  // namespace swf::inflate
