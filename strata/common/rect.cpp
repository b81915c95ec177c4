/*
 * Bounds the output of one rectangle, passes those bounds to open_out, lets the routine of the
 * given level write through the resulting StripOut, and ends with close_out. The level must be one
 * the processor supports, since the switch does not check it.
 */
#include "strata/common/rect.hpp"

#include <cmath>

#include "strata/common/rect_level.hpp"

namespace strata_common {
namespace detail {
StripOut open_out(std::vector<Strip>&, std::vector<std::uint8_t>&, std::size_t, std::size_t);
void close_out(std::vector<Strip>&, std::vector<std::uint8_t>&, std::size_t, const StripOut&);
}  // namespace detail

void rect::render(simd::Level level, double x0, double y0, double x1, double y1, std::vector<Strip>& strips,
                  std::vector<std::uint8_t>& alphas) {
    if ((x1 - x0) * (y1 - y0) == 0.0) return;
    // Worst case: every band partial or two edge tiles, plus the sentinel.
    auto clamp_pos = [](double v) { return std::isnan(v) ? 0.0 : std::fmin(std::fmax(v, 0.0), 65535.0); };
    const std::size_t tiles_x = static_cast<std::size_t>(clamp_pos(x1) - std::floor(clamp_pos(x0))) / 4 + 3;
    const std::size_t bands = static_cast<std::size_t>(std::ceil(clamp_pos(y1)) - std::floor(clamp_pos(y0))) / 4 + 3;
    // Taken before open_out touches the vector, so that close_out receives the number of strips
    // that were there before this rectangle.
    const std::size_t s0 = strips.size();
    StripOut out = detail::open_out(strips, alphas, 2 * bands + 1, 16 * (2 * bands + 2 * tiles_x));
    const RectIn in{x0, y0, x1, y1};
    switch (level) {
        case simd::Level::Fallback: fallback::rect_render(in, out); break;
        case simd::Level::Sse42: sse42::rect_render(in, out); break;
        case simd::Level::Avx2: avx2::rect_render(in, out); break;
    }
    detail::close_out(strips, alphas, s0, out);
}

}  // namespace strata_common
