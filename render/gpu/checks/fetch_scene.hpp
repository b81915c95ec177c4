#pragma once
// The framebuffer-fetch self-check's test picture: a green base and three bands
// of 32 rows, each packing plain and fetch draws over the same pixels that
// leave them green when fetch reads what the draws before wrote.
#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace pennon_render_gpu::fetch_check {

inline constexpr std::uint32_t kWidth = 256, kHeight = 96, kBandRows = 32;
inline constexpr std::uint64_t kTargetBytes = std::uint64_t{kWidth} * kHeight * 4;  // one target's readback block
inline constexpr std::uint32_t kFloatsPerVertex = 6;                                // x, y, r, g, b, a
inline constexpr std::uint32_t kVertexStride = kFloatsPerVertex * 4;

// Draw kinds: the target's pipelines by index.
inline constexpr std::uint8_t kPlain = 0, kFetchMultiply = 1, kFetchOverlay = 2;

// One recorded draw: its pipeline and its vertices [start, end).
struct CheckDraw {
    std::uint8_t kind = kPlain;
    std::uint32_t start = 0, end = 0;
};

struct Scene {
    std::vector<float> vertices;
    std::uint32_t base_start = 0, base_end = 0;
    std::array<std::vector<CheckDraw>, 3> bands;
    std::span<const std::uint8_t> bytes() const {
        return {reinterpret_cast<const std::uint8_t*>(vertices.data()), vertices.size() * sizeof(float)};
    }
};

// The same every time.
Scene vertices();

}  // namespace pennon_render_gpu::fetch_check
