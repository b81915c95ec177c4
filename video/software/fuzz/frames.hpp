#pragma once
// Fuzz input as a run of frames: each a 16-bit big-endian length and its bytes.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace video_fuzz {

inline std::vector<std::span<const std::uint8_t>> frames(const std::uint8_t* data, std::size_t size) {
    std::vector<std::span<const std::uint8_t>> out;
    std::size_t p = 0;
    while (size - p >= 2) {
        std::size_t n = (std::size_t{data[p]} << 8) | data[p + 1];
        p += 2;
        n = n < size - p ? n : size - p;
        out.emplace_back(data + p, n);
        p += n;
    }
    return out;
}

}  // namespace video_fuzz
