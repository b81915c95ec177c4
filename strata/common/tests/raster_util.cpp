/*
 * Renders paths to per-pixel bytes in two unrelated ways so tests can compare them. One route runs
 * StripGenerator and unpacks its strips; the other clips polygons to each pixel, sums signed areas
 * and turns the sum into a byte under the fill rule. Both index pixels row by row as y * w + x, so
 * results line up element by element.
 */
#include "raster_util.hpp"

#include <algorithm>
#include <cmath>

#include "strata/common/strip_generator.hpp"

namespace strata_common::test {

Image dense(std::span<const Strip> strips, std::span<const std::uint8_t> alphas, int w, int h) {
    Image img{w, h, std::vector<std::uint8_t>(static_cast<std::size_t>(w) * h, 0)};
    for (std::size_t i = 0; i + 1 < strips.size(); ++i) {
        const Strip& s = strips[i];
        const Strip& n = strips[i + 1];
        // A strip stores no width: the next strip's alpha index ends it, at four bytes per column.
        // Indices 0 and 16 give 4 columns, which is why the loop stops before the last strip.
        const int width = static_cast<int>((n.alpha_idx() - s.alpha_idx()) / 4);
        for (int c = 0; c < width; ++c)
            for (int r = 0; r < 4; ++r) {
                const int x = s.x + c, y = s.y + r;
                // Alpha bytes run down each column first, so column 2, row 1 is byte 9 of the
                // strip. Strips may overhang the target, hence the bounds test.
                if (x < w && y < h) img.px[static_cast<std::size_t>(y) * w + x] = alphas[s.alpha_idx() + 4 * c + r];
            }
        if (n.fill_gap() && n.y == s.y && n.x != 0xffff) {
            for (int x = s.x + width; x < n.x; ++x)
                for (int r = 0; r < 4; ++r) {
                    const int y = s.y + r;
                    if (x < w && y < h) img.px[static_cast<std::size_t>(y) * w + x] = 255;
                }
        }
    }
    return img;
}

namespace {
using P = curve::Point;

// Sutherland-Hodgman against one half-plane; keeps the winding integral.
Polygon clip(const Polygon& in, int axis, double v, bool keep_greater) {
    Polygon out;
    const std::size_t n = in.size();
    if (n == 0) return out;
    auto coord = [&](P p) { return axis == 0 ? p.x : p.y; };
    auto inside = [&](P p) { return keep_greater ? coord(p) >= v : coord(p) <= v; };
    for (std::size_t i = 0; i < n; ++i) {
        const P a = in[i], b = in[(i + 1) % n];
        const bool ia = inside(a), ib = inside(b);
        if (ia) out.push_back(a);
        if (ia != ib) {
            // The endpoints lie on opposite sides of the line, so their coordinates differ and the
            // divisor is not zero.
            const double t = (v - coord(a)) / (coord(b) - coord(a));
            out.push_back({a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t});
        }
    }
    return out;
}

double signed_area(const Polygon& p) {
    double a = 0;
    for (std::size_t i = 0; i < p.size(); ++i) {
        const P u = p[i], v = p[(i + 1) % p.size()];
        // Shoelace sum, so the sign follows the direction of travel: (0,0), (1,0), (1,1), (0,1)
        // gives +1, and the reverse order -1.
        a += u.x * v.y - v.x * u.y;
    }
    return a / 2;
}
}  // namespace

std::vector<double> winding_area(const std::vector<Polygon>& polys, int w, int h) {
    std::vector<double> out(static_cast<std::size_t>(w) * h, 0.0);
    for (const Polygon& poly : polys) {
        for (int y = 0; y < h; ++y) {
            // Cutting the row once lets its cells clip a smaller polygon.
            Polygon row = clip(clip(poly, 1, y, true), 1, y + 1, false);
            if (row.size() < 3) continue;
            for (int x = 0; x < w; ++x) {
                const Polygon cell = clip(clip(row, 0, x, true), 0, x + 1, false);
                if (cell.size() >= 3) out[static_cast<std::size_t>(y) * w + x] += signed_area(cell);
            }
        }
    }
    return out;
}

std::uint8_t expected_byte(double v, FillRule rule) {
    // Folds the winding into [-1, 1) with period 2: 2 becomes 0, and 1.5 becomes -0.5, which ends
    // as byte 128.
    if (rule == FillRule::EvenOdd) v = v - 2.0 * std::floor(v * 0.5 + 0.5);
    return static_cast<std::uint8_t>(std::min(std::abs(v) * 255.0 + 0.5, 255.0));
}

Rendered fill_path(simd::Level level, std::span<const curve::PathEl> path, int w, int h, FillRule rule,
                   const curve::Affine& t, std::optional<std::uint8_t> threshold) {
    StripGenerator gen(static_cast<std::uint16_t>(w), static_cast<std::uint16_t>(h), level);
    // Flattening fills the generator's lines, so it must precede strip generation.
    gen.flatten(path, t, RectU16{0, 0, static_cast<std::uint16_t>(w), static_cast<std::uint16_t>(h)});
    Rendered r;
    gen.generate_with_clip(threshold, r.storage, rule, std::nullopt);
    r.image = dense(r.storage.strips, r.storage.alphas, w, h);
    return r;
}

std::vector<Polygon> polygons_of(std::span<const curve::PathEl> path) {
    std::vector<Polygon> out;
    for (const auto& el : path) {
        switch (el.kind) {
            // Each MoveTo opens a polygon that later LineTo points extend, so a path must begin
            // with one.
            case curve::PathElKind::MoveTo: out.push_back({el.p[0]}); break;
            case curve::PathElKind::LineTo: out.back().push_back(el.p[0]); break;
            case curve::PathElKind::ClosePath: break;
            default: break;
        }
    }
    return out;
}

}  // namespace strata_common::test
