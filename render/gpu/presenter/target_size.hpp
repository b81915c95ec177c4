#pragma once
// Sizes of the presenter's target: the drawn size for a viewport and scale,
// the stepped growth of a target during resizes, and the belt's chunk size.
#include <cstdint>
#include <utility>

namespace pennon_render_gpu::presenter {

using Size = std::pair<std::uint32_t, std::uint32_t>;

// The viewport at a scale of 1 or more; below 1 each side scaled, rounded
// half away from zero. Each side is kept within 1 and `max_side`: a
// minimised window's 0 x 0 viewport still asks for a texture Vulkan can make.
Size drawn_size(Size viewport, float scale, std::uint32_t max_side);

// The target's size for a wanted one when targets grow in steps: unchanged
// while it holds the wanted size, else both sides rounded up to their steps.
Size stepped_size(Size current, Size wanted, std::uint32_t max_side);

// One chunk holds a whole picture in rows of 256-byte multiples; at least 1 MiB.
std::uint64_t belt_chunk_size(std::uint32_t width, std::uint32_t height);

}  // namespace pennon_render_gpu::presenter
