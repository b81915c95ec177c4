#pragma once
// Process-wide counters of movie-bitmap decodes for the bitmap statistics
// (PENNON_BITMAP_STATS): per kind of compressed bitmap, how many decodes, the
// bytes of pixels they made and the time they took.
#include <array>
#include <atomic>
#include <cstdint>

namespace pennon_display::bitmap_stats {

enum class DecodeKind : std::uint8_t { Jpeg = 0, Lossless = 1 };

struct DecodeCounters {
    std::atomic<std::uint64_t> decodes{0};
    std::atomic<std::uint64_t> bytes{0};
    std::atomic<std::uint64_t> nanos{0};
};

inline constinit std::array<DecodeCounters, 2> DECODES{};

// One decode of a width x height bitmap; `nanos` is 0 for a failed decode.
void note_decode(DecodeKind kind, std::uint32_t width, std::uint32_t height, std::uint64_t nanos);

}  // namespace pennon_display::bitmap_stats
