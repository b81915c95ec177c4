#include "strata/common/strip_generator.hpp"

#include <algorithm>

#include "strata/common/strip_level.hpp"
#include "strata/common/strip_render.hpp"

namespace strata_common {
namespace detail {
StripOut open_out(std::vector<Strip>&, std::vector<std::uint8_t>&, std::size_t, std::size_t);
void close_out(std::vector<Strip>&, std::vector<std::uint8_t>&, std::size_t, const StripOut&);
}  // namespace detail

StripGenerator::StripGenerator(std::uint16_t w, std::uint16_t h, simd::Level lvl)
    : level(lvl), tiles(lvl, h), width(w), height(h) {}

void StripGenerator::generate_with_clip(std::optional<std::uint8_t> aliasing_threshold, StripStorage& target,
                                        FillRule fill_rule, const std::optional<ClipRef>& clip) {
    tiles.make_tiles_analytic_aa(level, line_buf, width, height, flatten::origin_rows(origin[1]));
    tiles.sort_tiles(level);
    target.apply_generation_mode();
    if (!clip) {
        strip::render(level, tiles, target.strips, target.alphas, fill_rule, aliasing_threshold, line_buf);
        return;
    }
    temp_storage.clear();
    strip::render(level, tiles, temp_storage.strips, temp_storage.alphas, fill_rule, aliasing_threshold, line_buf);
    intersect(level, clip->path, PathDataRef{temp_storage.strips, temp_storage.alphas}, target);
}

void StripGenerator::strip_alone(std::span<const curve::PathEl> path, const curve::Affine& transform, std::uint16_t w,
                                 std::uint16_t h, FillRule fill_rule, std::optional<std::uint8_t> aliasing_threshold,
                                 StripStorage& out) {
    flatten::fill(level, path, transform, line_buf, flatten_ctx, RectU16{0, 0, w, h});
    alone_tiles.make_tiles_analytic_aa(level, line_buf, w, h);
    alone_tiles.sort_tiles(level);
    out.clear();
    strip::render(level, alone_tiles, out.strips, out.alphas, fill_rule, aliasing_threshold, line_buf);
}

namespace {
// 4 bytes for every pixel column the strips cover or declare filled.
std::size_t covered_bytes(std::span<const Strip> strips) {
    std::size_t cols = 0;
    for (std::size_t i = 0; i + 1 < strips.size(); ++i) {
        const Strip& s = strips[i];
        const Strip& n = strips[i + 1];
        const std::uint32_t w = ((n.alpha_idx() - s.alpha_idx()) / 4u) & 0xffffu;
        cols += w;
        const std::uint32_t end = s.x + w;
        if (n.fill_gap() && n.y == s.y && n.x > end) cols += n.x - end;
    }
    return 4 * cols;
}
}  // namespace

void intersect(simd::Level level, PathDataRef path1, PathDataRef path2, StripStorage& target) {
    if (path1.strips.empty() || path2.strips.empty()) return;
    const IntersectView a{path1.strips.data(), path1.strips.size(), path1.alphas.data(), path1.alphas.size()};
    const IntersectView b{path2.strips.data(), path2.strips.size(), path2.alphas.data(), path2.alphas.size()};
    const std::size_t s0 = target.strips.size();
    // Each region of either input ends at most two output strips; the coverage
    // written is at most 4 bytes per pixel column that either input covers.
    StripOut out = detail::open_out(target.strips, target.alphas, 4 * (a.n_strips + b.n_strips) + 2,
                                    std::min(covered_bytes(path1.strips), covered_bytes(path2.strips)));
    out.sentinel_if_empty = s0 != 0;
    switch (level) {
        case simd::Level::Fallback: fallback::intersect(a, b, out); break;
        case simd::Level::Sse42: sse42::intersect(a, b, out); break;
        case simd::Level::Avx2: avx2::intersect(a, b, out); break;
    }
    detail::close_out(target.strips, target.alphas, s0, out);
}

std::optional<RectU16> util::strip_bbox(std::span<const Strip> strips) {
    if (strips.size() < 2) return std::nullopt;
    std::uint32_t x0 = UINT32_MAX, y0 = UINT32_MAX, x1 = 0, y1 = 0;
    bool any = false;
    auto take = [&](std::uint32_t c0, std::uint32_t c1, std::uint32_t row) {
        if (c1 <= c0) return;
        any = true;
        x0 = std::min(x0, c0);
        x1 = std::max(x1, c1);
        y0 = std::min(y0, row);
        y1 = std::max(y1, row + 1);
    };
    for (std::size_t i = 0; i + 1 < strips.size(); ++i) {
        const Strip& s = strips[i];
        const Strip& n = strips[i + 1];
        const std::int64_t d =
            static_cast<std::int64_t>(n.alpha_idx() / 4) - static_cast<std::int64_t>(s.alpha_idx() / 4);
        const std::uint32_t w = static_cast<std::uint32_t>((d < 0 ? 0 : d) / 4) & 0xffffu;
        const std::uint32_t sx = s.x / 4u, row = s.y / 4u;
        if (w > 0) take(sx, std::min<std::uint32_t>(sx + w, 16384), row);
        const std::uint32_t end = (sx + w) & 0xffffu;
        if (n.y / 4u == row && n.fill_gap() && end < n.x / 4u) take(end, n.x / 4u, row);
    }
    if (!any) return std::nullopt;
    auto px = [](std::uint32_t tiles) {
        return static_cast<std::uint16_t>(std::min<std::uint32_t>(tiles * 4u, 65535u));
    };
    return RectU16{px(x0), px(y0), px(x1), px(y1)};
}

}  // namespace strata_common
