#include "render/tessellate_fill.hpp"

#include <algorithm>
#include <cmath>

#include "render/hit_test.hpp"

namespace pennon_render::tessellate {

namespace {
constexpr int kMaxPieces = 1024;
}

void FillTessellator::add_line(double x0, double y0, double x1, double y1) {
    if (y0 == y1 || !std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1)) return;
    if (y0 < y1)
        edges_.push_back({x0, y0, x1, y1, 1});
    else
        edges_.push_back({x1, y1, x0, y0, -1});
}

void FillTessellator::flatten_quad(double x0, double y0, double cx, double cy, double x1, double y1, double tol) {
    // Chords of n equal pieces stay within |P0 - 2C + P1| / (4 n^2) of the curve.
    double dx = x0 - 2 * cx + x1, dy = y0 - 2 * cy + y1;
    double dd = std::sqrt(dx * dx + dy * dy);
    double n_real = std::ceil(std::sqrt(dd / (4 * tol)));
    int n = std::isfinite(n_real) ? static_cast<int>(std::clamp(n_real, 1.0, double(kMaxPieces))) : 1;
    double px = x0, py = y0;
    for (int i = 1; i <= n; ++i) {
        double t = double(i) / n, u = 1 - t;
        double qx = u * u * x0 + 2 * u * t * cx + t * t * x1;
        double qy = u * u * y0 + 2 * u * t * cy + t * t * y1;
        if (i == n) {
            qx = x1;
            qy = y1;
        }
        add_line(px, py, qx, qy);
        px = qx;
        py = qy;
    }
}

void FillTessellator::fill(std::span<const DrawCommand> commands, FillRule rule, float tolerance, FillMesh& out) {
    edges_.clear();
    const double tol = tolerance > 1e-6f ? tolerance : 1e-6;
    auto px = [](std::int32_t v) { return v / 20.0; };
    double cx = 0, cy = 0, sx = 0, sy = 0;
    bool open = false;
    auto close = [&] {
        if (open) add_line(cx, cy, sx, sy);
        open = false;
    };
    for (const auto& c : commands) {
        switch (c.tag) {
            case DrawCommand::Tag::MoveTo:
                close();
                sx = cx = px(c.p[0].x);
                sy = cy = px(c.p[0].y);
                break;
            case DrawCommand::Tag::LineTo:
                open = true;
                add_line(cx, cy, px(c.p[0].x), px(c.p[0].y));
                cx = px(c.p[0].x);
                cy = px(c.p[0].y);
                break;
            case DrawCommand::Tag::QuadraticCurveTo:
                open = true;
                flatten_quad(cx, cy, px(c.p[0].x), px(c.p[0].y), px(c.p[1].x), px(c.p[1].y), tol);
                cx = px(c.p[1].x);
                cy = px(c.p[1].y);
                break;
            case DrawCommand::Tag::CubicCurveTo: {
                open = true;
                swf::Point<std::int32_t> start{static_cast<std::int32_t>(std::lround(cx * 20)),
                                               static_cast<std::int32_t>(std::lround(cy * 20))};
                hit_detail::split_cubic(start, c.p[0], c.p[1], c.p[2], [&](auto a, auto k, auto b) {
                    flatten_quad(px(a.x), px(a.y), px(k.x), px(k.y), px(b.x), px(b.y), tol);
                });
                cx = px(c.p[2].x);
                cy = px(c.p[2].y);
                break;
            }
        }
    }
    close();
    if (edges_.empty()) return;

    // Band boundaries: every end point and every crossing of two edges.
    ys_.clear();
    for (const auto& e : edges_) {
        ys_.push_back(e.y0);
        ys_.push_back(e.y1);
    }
    std::sort(edges_.begin(), edges_.end(), [](const Edge& a, const Edge& b) { return a.y0 < b.y0; });
    for (std::size_t i = 0; i < edges_.size(); ++i) {
        const Edge& a = edges_[i];
        for (std::size_t j = i + 1; j < edges_.size() && edges_[j].y0 < a.y1; ++j) {
            const Edge& b = edges_[j];
            double lo = std::max(a.y0, b.y0), hi = std::min(a.y1, b.y1);
            if (hi <= lo) continue;
            auto x_at = [](const Edge& e, double y) { return e.x0 + (e.x1 - e.x0) * (y - e.y0) / (e.y1 - e.y0); };
            double d0 = x_at(a, lo) - x_at(b, lo), d1 = x_at(a, hi) - x_at(b, hi);
            if ((d0 < 0 && d1 > 0) || (d0 > 0 && d1 < 0)) ys_.push_back(lo + (hi - lo) * d0 / (d0 - d1));
        }
    }
    std::sort(ys_.begin(), ys_.end());
    ys_.erase(std::unique(ys_.begin(), ys_.end()), ys_.end());

    std::size_t next = 0;
    active_.clear();
    for (std::size_t k = 0; k + 1 < ys_.size(); ++k) {
        double ya = ys_[k], yb = ys_[k + 1];
        std::erase_if(active_, [&](std::uint32_t i) { return edges_[i].y1 <= ya; });
        while (next < edges_.size() && edges_[next].y0 <= ya) {
            if (edges_[next].y1 > ya) active_.push_back(static_cast<std::uint32_t>(next));
            ++next;
        }
        if (yb - ya <= 1e-9) continue;
        band_.clear();
        double ym = (ya + yb) / 2;
        for (std::uint32_t i : active_) {
            const Edge& e = edges_[i];
            double inv = (e.x1 - e.x0) / (e.y1 - e.y0);
            band_.push_back({e.x0 + inv * (ya - e.y0), e.x0 + inv * (yb - e.y0), e.x0 + inv * (ym - e.y0), e.winding});
        }
        std::sort(band_.begin(), band_.end(), [](const Crossing& a, const Crossing& b) { return a.xm < b.xm; });
        int winding = 0;
        for (std::size_t i = 0; i + 1 < band_.size(); ++i) {
            winding += band_[i].winding;
            bool inside = rule == FillRule::NonZero ? winding != 0 : (winding & 1) != 0;
            if (!inside) continue;
            const Crossing& l = band_[i];
            const Crossing& r = band_[i + 1];
            auto base = static_cast<std::uint32_t>(out.vertices.size());
            out.vertices.push_back({float(l.xa), float(ya)});
            out.vertices.push_back({float(r.xa), float(ya)});
            out.vertices.push_back({float(r.xb), float(yb)});
            out.vertices.push_back({float(l.xb), float(yb)});
            if (r.xa > l.xa) out.indices.insert(out.indices.end(), {base, base + 1, base + 2});
            if (r.xb > l.xb) out.indices.insert(out.indices.end(), {base, base + 2, base + 3});
        }
    }
}

}  // namespace pennon_render::tessellate
