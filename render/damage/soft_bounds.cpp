/*
 * Answers the damage planner's questions about sizes and versions from the software renderer's
 * data in soft_; every bitmap lookup goes through facts, which panics on a foreign handle.
 */
#include "render/damage/soft_bounds.hpp"

#include "base/panic.hpp"

namespace pennon_render::damage {

SoftBitmapFacts Bounds::facts(const BitmapHandle& bitmap) const {
    auto f = soft_.bitmap(bitmap);
    if (!f) pennon::panic("Bitmap handle must be a software bitmap");
    return *f;
}

std::optional<TwipsRect> Bounds::shape_bounds(const ShapeHandle& shape) const { return soft_.shape_bounds(shape); }

std::uint64_t Bounds::shape_version(const ShapeHandle& shape) const {
    // Versions 3 and 5 give 8, so raising either one changes the sum; a shape without bitmap fills
    // stays at 0.
    std::uint64_t sum = 0;
    const std::size_t n = soft_.fill_bitmap_count(shape);
    for (std::size_t i = 0; i < n; ++i) sum += facts(soft_.fill_bitmap(shape, i)).version;
    return sum;
}

std::uint64_t Bounds::bitmap_version(const BitmapHandle& bitmap) const { return facts(bitmap).version; }

std::array<std::uint32_t, 2> Bounds::stage3d_size(const BitmapHandle& bitmap) const {
    const SoftBitmapFacts f = facts(bitmap);
    return {f.width, f.height};
}

}  // namespace pennon_render::damage
