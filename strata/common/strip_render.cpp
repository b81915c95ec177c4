#include "strata/common/strip_render.hpp"

#include "base/panic.hpp"
#include "strata/common/strip_level.hpp"

namespace strata_common {

namespace detail {

// Sizes the output lists for the worst case and hands raw buffers to a
// per-level body; the lists are cut back to what was written afterwards.
StripOut open_out(std::vector<Strip>& strips, std::vector<std::uint8_t>& alphas, std::size_t max_strips,
                  std::size_t max_alphas) {
    const std::size_t s0 = strips.size(), a0 = alphas.size();
    strips.resize(s0 + max_strips);
    alphas.resize(a0 + max_alphas);
    return StripOut{strips.data() + s0, 0, alphas.data() + a0, 0, a0, false, false, max_strips, max_alphas};
}

void close_out(std::vector<Strip>& strips, std::vector<std::uint8_t>& alphas, std::size_t s0, const StripOut& out) {
    // The bounds are worst cases; passing them is a bug in the bound.
    if (out.n_strips > out.max_strips || out.n_alphas > out.max_alphas)
        pennon::panic("strip output exceeded its reserved room");
    strips.resize(s0 + out.n_strips);
    alphas.resize(out.alpha_base + out.n_alphas);
    if (out.overflow) pennon::panic("`alpha_idx` too large");
}

}  // namespace detail

void strip::render(simd::Level level, const Tiles& tiles, std::vector<Strip>& strips, std::vector<std::uint8_t>& alphas,
                   FillRule fill_rule, std::optional<std::uint8_t> aliasing_threshold, std::span<const Line> lines) {
    const std::span<const Tile> t = tiles.iter();
    const auto& w = tiles.windings;
    const std::size_t rows = w.coarse.size();
    if (t.empty() && !w.culled) return;
    const std::uint32_t row_end = (std::uint32_t{tiles.width} + 3u) & ~3u;
    const StripRenderIn in{t.data(),
                           t.size(),
                           lines.data(),
                           reinterpret_cast<const float*>(w.partial.data()),
                           w.coarse.data(),
                           w.active.data(),
                           static_cast<std::uint32_t>(rows),
                           static_cast<std::uint16_t>(row_end > 0xffffu ? 0xffffu : row_end),
                           w.culled,
                           fill_rule == FillRule::EvenOdd,
                           aliasing_threshold ? std::int32_t{*aliasing_threshold} : -1,
                           tiles.row0};
    const std::size_t s0 = strips.size();
    // Worst case: a run strip and a row-end strip per tile, plus for culled
    // rows a solid tile and its row-end strip each, plus the sentinel.
    const std::size_t culled_rows = w.culled ? rows : 0;
    StripOut out = detail::open_out(strips, alphas, 2 * t.size() + 2 * culled_rows + 2, 16 * (t.size() + culled_rows));
    switch (level) {
        case simd::Level::Fallback: fallback::strip_render(in, out); break;
        case simd::Level::Sse42: sse42::strip_render(in, out); break;
        case simd::Level::Avx2: avx2::strip_render(in, out); break;
    }
    detail::close_out(strips, alphas, s0, out);
}

}  // namespace strata_common
