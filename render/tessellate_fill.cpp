#include "render/tessellate_fill.hpp"

#include <algorithm>
#include <cmath>


namespace pennon_render::tessellate {

void FillTessellator::add_line(double x0, double y0, double x1, double y1) {
    if (y0 == y1 || !std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1)) return;
    if (y0 < y1)
        edges_.push_back({x0, y0, x1, y1, 1});
    else
        edges_.push_back({x1, y1, x0, y0, -1});
}

void FillTessellator::fill(std::span<const DrawCommand> commands, FillRule rule, float tolerance, FillMesh& out) {
    pennon_path_to_tess_path(commands, true, path_);
    (void)fill(path_, rule, tolerance, out);
}

std::expected<void, TessError> FillTessellator::fill(const TessPath& path, FillRule rule, float tolerance,
                                                     FillMesh& out) {
    edges_.clear();
    const double tol = sane_tolerance(tolerance);
    std::size_t at = 0;
    double cx = 0, cy = 0, sx = 0, sy = 0;
    bool open = false;
    auto close = [&] {
        if (open) add_line(cx, cy, sx, sy);
        open = false;
    };
    auto line_to = [&](double x, double y) {
        add_line(cx, cy, x, y);
        cx = x;
        cy = y;
    };
    for (Verb verb : path.verbs) {
        switch (verb) {
            case Verb::Begin:
                close();
                sx = cx = path.points[at].x;
                sy = cy = path.points[at].y;
                ++at;
                open = true;
                break;
            case Verb::Line:
                line_to(path.points[at].x, path.points[at].y);
                ++at;
                break;
            case Verb::Quadratic: {
                Vec2 p0{float(cx), float(cy)}, c = path.points[at], p1 = path.points[at + 1];
                at += 2;
                int n = quadratic_pieces(p0, c, p1, tol);
                double x0 = cx, y0 = cy;
                for (int i = 1; i < n; ++i) {
                    double t = double(i) / n, u = 1 - t;
                    line_to(u * u * x0 + 2 * u * t * c.x + t * t * p1.x, u * u * y0 + 2 * u * t * c.y + t * t * p1.y);
                }
                line_to(p1.x, p1.y);
                break;
            }
            case Verb::Cubic: {
                Vec2 p0{float(cx), float(cy)}, c0 = path.points[at], c1 = path.points[at + 1], p1 = path.points[at + 2];
                at += 3;
                int n = cubic_pieces(p0, c0, c1, p1, tol);
                double x0 = cx, y0 = cy;
                for (int i = 1; i < n; ++i) {
                    double t = double(i) / n, u = 1 - t;
                    double a = u * u * u, b = 3 * u * u * t, cc = 3 * u * t * t, d = t * t * t;
                    line_to(a * x0 + b * c0.x + cc * c1.x + d * p1.x, a * y0 + b * c0.y + cc * c1.y + d * p1.y);
                }
                line_to(p1.x, p1.y);
                break;
            }
            case Verb::Close:
            case Verb::End: close(); break;
        }
    }
    close();
    if (edges_.empty()) return {};
    const std::size_t vertices_before = out.vertices.size(), indices_before = out.indices.size();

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
    if (out.vertices.size() >= 0xFFFFFFF0u) {
        out.vertices.resize(vertices_before);
        out.indices.resize(indices_before);
        return std::unexpected(TessError{TessError::Kind::TooManyVertices, "too many fill vertices"});
    }
    return {};
}

}  // namespace pennon_render::tessellate
