/*
 * Pure arithmetic on picture sides: clamps them to what a texture may have, grows them, and
 * derives a staging size from them.
 */
#include "render/gpu/presenter/target_size.hpp"

#include "render/gpu/gpu_backend.hpp"

#include <algorithm>
#include <cmath>

namespace pennon_render_gpu::presenter {

namespace {
std::uint32_t presenter_side_within(double side, std::uint32_t max_side) {
    // A `max_side` of 0 becomes 1, since std::clamp needs its low bound no higher than its high
    // one. Clamping before the cast keeps the double in range.
    const double limit = std::max<std::uint32_t>(max_side, 1);
    return static_cast<std::uint32_t>(std::clamp(side, 1.0, limit));
}
}  // namespace

Size drawn_size(Size viewport, float scale, std::uint32_t max_side) {
    // Written as a negation so that a NaN scale takes the unscaled path.
    if (!(scale < 1.0f))
        return {presenter_side_within(viewport.first, max_side), presenter_side_within(viewport.second, max_side)};
    // std::round takes halves away from zero.
    return {presenter_side_within(std::round(static_cast<double>(viewport.first) * scale), max_side),
            presenter_side_within(std::round(static_cast<double>(viewport.second) * scale), max_side)};
}

Size stepped_size(Size current, Size wanted, std::uint32_t max_side) {
    // One short side is enough to regrow; both new sides then come from `wanted` alone.
    if (current.first >= wanted.first && current.second >= wanted.second) return current;
    return {grown_side(wanted.first, max_side), grown_side(wanted.second, max_side)};
}

std::uint64_t belt_chunk_size(std::uint32_t width, std::uint32_t height) {
    // Width 100 gives 400 bytes, padded to 512; width 1920 gives 7680, already 30 * 256. The
    // 64-bit type keeps the products from wrapping.
    const std::uint64_t row = (std::uint64_t{width} * 4 + 255) / 256 * 256;
    return std::max<std::uint64_t>(row * height, std::uint64_t{1} << 20);
}

}  // namespace pennon_render_gpu::presenter
