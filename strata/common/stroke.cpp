// Stroke expansion: the path is flattened to polylines within the tolerance,
// dashed when the style has dashes, and each polyline is offset to both sides
// with joins at its corners (round joins at the vertices that flattening made)
// and caps at open ends. The outline holds closed contours of straight lines
// and is meant to be filled with the non-zero rule.
#include "strata/common/stroke.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace strata_common::curve {
namespace {

constexpr std::uint32_t MAX_CURVE_STEPS = 1u << 14;

struct Vertex {
    Point p;
    bool corner;  // a vertex of the input path (gets the style's join)
};

// The plain root of the squares where it is finite: hypot's care against
// overflow costs a call per segment of every stroke.
double len(Point v) {
    const double s = v.x * v.x + v.y * v.y;
    return std::isfinite(s) ? std::sqrt(s) : std::hypot(v.x, v.y);
}

std::uint32_t curve_steps(double dd, double tolerance) {
    const double n = std::ceil(std::sqrt(dd / (8.0 * tolerance)));
    if (!(n >= 1.0)) return 1;
    return n > MAX_CURVE_STEPS ? MAX_CURVE_STEPS : static_cast<std::uint32_t>(n);
}

// One subpath as a polyline.
struct Poly {
    std::vector<Vertex> v;
    bool closed = false;
};

// Polylines in slots kept from stroke to stroke, with their vertex lists:
// strokes grow nothing once the thread has stroked as much before.
struct Polys {
    std::vector<Poly> slots;
    std::size_t n = 0;

    void clear() { n = 0; }
    Poly& add() {
        if (n == slots.size()) slots.emplace_back();
        Poly& p = slots[n++];
        p.v.clear();
        p.closed = false;
        return p;
    }
    Poly& back() { return slots[n - 1]; }
    void pop_back() { --n; }
    std::span<const Poly> view() const { return {slots.data(), n}; }
};

class Flattener {
public:
    Flattener(double tol, Polys& out) : tol_(tol), out_(out) {}

    void run(std::span<const PathEl> path) {
        for (const PathEl& el : path) {
            switch (el.kind) {
                case PathElKind::MoveTo:
                    finish(false);
                    start_ = cur_ = el.p[0];
                    open_ = true;
                    drew_ = false;
                    poly().v.push_back({cur_, true});
                    break;
                case PathElKind::LineTo: point(el.p[0], true); break;
                case PathElKind::QuadTo: {
                    const Point p0 = cur_, p1 = el.p[0], p2 = el.p[1];
                    const std::uint32_t n = curve_steps(2.0 * len(p0 - p1 * 2.0 + p2), tol_);
                    for (std::uint32_t i = 1; i <= n; ++i) {
                        const double t = static_cast<double>(i) / n, mt = 1.0 - t;
                        point(p0 * (mt * mt) + p1 * (2.0 * mt * t) + p2 * (t * t), i == n);
                    }
                    break;
                }
                case PathElKind::CurveTo: {
                    const Point p0 = cur_, p1 = el.p[0], p2 = el.p[1], p3 = el.p[2];
                    const double dd = 6.0 * std::max(len(p0 - p1 * 2.0 + p2), len(p1 - p2 * 2.0 + p3));
                    const std::uint32_t n = curve_steps(dd, tol_);
                    for (std::uint32_t i = 1; i <= n; ++i) {
                        const double t = static_cast<double>(i) / n, mt = 1.0 - t;
                        point(
                            p0 * (mt * mt * mt) + p1 * (3.0 * mt * mt * t) + p2 * (3.0 * mt * t * t) + p3 * (t * t * t),
                            i == n);
                    }
                    break;
                }
                case PathElKind::ClosePath:
                    if (open_) {
                        point(start_, true);
                        finish(true);
                        // A following drawing element starts again at the start point.
                        cur_ = start_;
                        open_ = true;
                        drew_ = false;
                        poly().v.push_back({cur_, true});
                    }
                    break;
            }
        }
        finish(false);
    }

private:
    Poly& poly() {
        if (!have_) {
            out_.add();
            have_ = true;
        }
        return out_.back();
    }
    void point(Point p, bool corner) {
        drew_ = true;
        if (!open_) {
            start_ = cur_;
            open_ = true;
            poly().v.push_back({cur_, true});
        }
        Poly& pl = poly();
        if (!pl.v.empty() && pl.v.back().p == p) {
            pl.v.back().corner = pl.v.back().corner || corner;
            cur_ = p;
            return;
        }
        pl.v.push_back({p, corner});
        cur_ = p;
    }
    void finish(bool closed) {
        if (have_) {
            Poly& pl = out_.back();
            pl.closed = closed;
            if (closed && pl.v.size() > 1 && pl.v.front().p == pl.v.back().p) pl.v.pop_back();
            // A lone move-to draws nothing; a lone point keeps its caps (a dot).
            if (pl.v.empty() || (pl.v.size() == 1 && !drew_)) out_.pop_back();
        }
        have_ = false;
        open_ = false;
    }

    double tol_;
    Polys& out_;
    Point start_{}, cur_{};
    bool open_ = false;
    bool have_ = false;
    bool drew_ = false;
};

void push_unique(Poly& p, Vertex v) {
    if (!p.v.empty() && p.v.back().p == v.p) {
        p.v.back().corner = p.v.back().corner || v.corner;
        return;
    }
    p.v.push_back(v);
}

// Splits polylines into dashes.
void dash(std::span<const Poly> in, const Stroke& style, Polys& out) {
    const auto& pat = style.dash_pattern;
    double total = 0.0;
    for (double d : pat) total += d;
    const double period = total * (pat.size() % 2 == 1 ? 2.0 : 1.0);
    auto at = [&](std::size_t i) { return pat[i % pat.size()]; };
    for (const Poly& pl : in) {
        // Dash phase restarts at every subpath.
        double phase = std::fmod(style.dash_offset, period);
        if (phase < 0) phase += period;
        std::size_t idx = 0;
        while (phase >= at(idx)) {
            phase -= at(idx);
            idx = (idx + 1) % (pat.size() * 2);
        }
        double remaining = at(idx) - phase;
        bool on = idx % 2 == 0;
        out.add();
        std::size_t cur = out.n - 1;  // slot of the dash being built
        if (on) out.slots[cur].v.push_back({pl.v.front().p, true});
        const std::size_t nseg = pl.closed ? pl.v.size() : pl.v.size() - 1;
        for (std::size_t s = 0; s < nseg; ++s) {
            const Vertex& a = pl.v[s];
            const Vertex& b = pl.v[(s + 1) % pl.v.size()];
            const double l = len(b.p - a.p);
            double pos = 0.0;
            while (l - pos > remaining) {
                pos += remaining;
                const Point p = a.p + (b.p - a.p) * (pos / l);
                push_unique(out.slots[cur], {p, true});
                if (on) {
                    out.add();
                    cur = out.n - 1;
                }
                on = !on;
                idx = (idx + 1) % (pat.size() * 2);
                remaining = at(idx);
            }
            remaining -= l - pos;
            if (on) push_unique(out.slots[cur], b);
        }
        if (!(on && !out.slots[cur].v.empty())) out.pop_back();
    }
}

class Outliner {
public:
    Outliner(const Stroke& style, double tol, StrokeCtx& ctx)
        : s_(style), hw_(style.width * 0.5), tol_(tol), ctx_(ctx) {
        const double r = std::max(hw_, 1e-9);
        const double c = 1.0 - std::min(tol / r, 1.0);
        arc_step_ = std::max(2.0 * std::acos(c), std::numbers::pi / 64.0);
        if (!(arc_step_ > 0)) arc_step_ = std::numbers::pi / 4.0;
    }

    void poly(const Poly& pl) {
        auto& fwd = ctx_.forward_path;
        auto& bwd = ctx_.backward_path;
        fwd.clear();
        bwd.clear();
        const auto& v = pl.v;
        if (v.size() == 1) return point_dot(v[0].p);
        const std::size_t n = v.size();
        const std::size_t nseg = pl.closed ? n : n - 1;
        auto dir = [&](std::size_t s) {
            const Point d = v[(s + 1) % n].p - v[s].p;
            return d * (1.0 / len(d));
        };
        for (std::size_t s = 0; s < nseg; ++s) {
            const Point d = dir(s);
            const Point nrm{-d.y * hw_, d.x * hw_};
            const Point a = v[s].p, b = v[(s + 1) % n].p;
            if (s > 0 || pl.closed) {
                const Point dp = dir((s + nseg - 1) % nseg);
                join(a, dp, d, v[s].corner);
            } else {
                add(fwd, a + nrm);
                add(bwd, a - nrm);
            }
            add(fwd, b + nrm);
            add(bwd, b - nrm);
        }
        BezPath& out = ctx_.output;
        if (pl.closed) {
            contour(fwd.begin(), fwd.end());
            std::reverse(bwd.begin(), bwd.end());
            contour(bwd.begin(), bwd.end());
            return;
        }
        // Open: left side, end cap, right side back, start cap.
        const Point d_end = dir(nseg - 1), d_start = dir(0);
        std::vector<PathEl>& all = fwd;
        cap(all, v[n - 1].p, d_end, s_.end_cap);
        for (auto it = bwd.rbegin(); it != bwd.rend(); ++it) all.push_back(*it);
        cap(all, v[0].p, Point{-d_start.x, -d_start.y}, s_.start_cap);
        contour(all.begin(), all.end());
        (void)out;
    }

private:
    static void add(std::vector<PathEl>& l, Point p) { l.push_back(PathEl::line_to(p)); }

    void contour(std::vector<PathEl>::iterator b, std::vector<PathEl>::iterator e) {
        if (b == e) return;
        BezPath& out = ctx_.output;
        out.move_to(b->p[0]);
        for (auto it = b + 1; it != e; ++it) out.push(*it);
        out.close_path();
    }

    // Arc around c from angle a0 by sweep (radians, signed), excluding the start.
    void arc(std::vector<PathEl>& l, Point c, double a0, double sweep) {
        const auto steps = static_cast<int>(std::min(std::ceil(std::abs(sweep) / arc_step_), 1024.0));
        for (int i = 1; i <= steps; ++i) {
            const double a = a0 + sweep * i / steps;
            add(l, {c.x + hw_ * std::cos(a), c.y + hw_ * std::sin(a)});
        }
    }

    void join(Point p, Point d0, Point d1, bool corner) {
        auto& fwd = ctx_.forward_path;
        auto& bwd = ctx_.backward_path;
        const Point n0{-d0.y * hw_, d0.x * hw_}, n1{-d1.y * hw_, d1.x * hw_};
        const double cr = cross(d0, d1), dt = dot(d0, d1);
        // cr > 0 turns toward +normal: the outer side is the -normal (backward) side.
        const bool outer_fwd = cr <= 0;
        std::vector<PathEl>& outer = outer_fwd ? fwd : bwd;
        std::vector<PathEl>& inner = outer_fwd ? bwd : fwd;
        const double sgn = outer_fwd ? 1.0 : -1.0;
        const Point o0 = p + n0 * sgn, o1 = p + n1 * sgn;
        add(inner, p - n0 * sgn);
        add(inner, p);
        add(inner, p - n1 * sgn);
        add(outer, o0);
        if (std::abs(cr) < 1e-12 && dt > 0) {
            add(outer, o1);
            return;
        }
        const Join j = corner ? s_.join : Join::Round;
        if (j == Join::Miter) {
            const double lim = s_.miter_limit;
            if ((1.0 + dt) * 0.5 * lim * lim >= 1.0 && 1.0 + dt > 1e-12) {
                add(outer, p + (n0 + n1) * (sgn / (1.0 + dt)));
            } else if (s_.clip_miters) {
                // Cut square to the corner's bisector, lim half widths out from the point.
                const double c = std::sqrt(std::max(0.0, (1.0 + dt) * 0.5));
                const double sin_half = std::sqrt(std::max(0.0, (1.0 - dt) * 0.5));
                const double u = sin_half > 1e-12 ? (lim - c) / sin_half * hw_ : 0.0;
                add(outer, o0 + d0 * u);
                add(outer, o1 - d1 * u);
            }
        } else if (j == Join::Round) {
            const double sweep = std::atan2(cr, dt);  // turning angle, signed
            // A turn within one arc step (every joint inside a flattened
            // curve) is a single step to the next offset point: no angles.
            if (std::abs(sweep) <= arc_step_) {
                add(outer, o1);
                return;
            }
            arc(outer, p, std::atan2(o0.y - p.y, o0.x - p.x), sweep);
            return;
        }
        add(outer, o1);
    }

    void cap(std::vector<PathEl>& l, Point p, Point d, Cap c) {
        // l ends at p + n (left of d); the cap runs round to p - n.
        const Point n{-d.y * hw_, d.x * hw_};
        switch (c) {
            case Cap::Butt: break;
            case Cap::Square:
                add(l, p + n + d * hw_);
                add(l, p - n + d * hw_);
                break;
            case Cap::Round: {
                const double a0 = std::atan2(n.y, n.x);
                arc(l, p, a0, -std::numbers::pi);
                return;
            }
        }
        add(l, p - n);
    }

    void point_dot(Point p) {
        auto& l = ctx_.forward_path;
        const Cap c = s_.start_cap;
        if (c == Cap::Butt) return;
        if (c == Cap::Square) {
            add(l, {p.x - hw_, p.y - hw_});
            add(l, {p.x + hw_, p.y - hw_});
            add(l, {p.x + hw_, p.y + hw_});
            add(l, {p.x - hw_, p.y + hw_});
        } else {
            add(l, {p.x + hw_, p.y});
            arc(l, p, 0.0, 2.0 * std::numbers::pi * (1.0 - 1e-9));
        }
        contour(l.begin(), l.end());
    }

    const Stroke& s_;
    double hw_;
    double tol_;
    double arc_step_;
    StrokeCtx& ctx_;
};

bool dashes_valid(const Stroke& s) {
    if (s.dash_pattern.empty()) return false;
    double total = 0.0;
    for (double d : s.dash_pattern) {
        if (!(d >= 0.0) || !std::isfinite(d)) return false;
        total += d;
    }
    return total > 0.0 && std::isfinite(s.dash_offset);
}

}  // namespace

void stroke_with(std::span<const PathEl> path, const Stroke& style, double tolerance, StrokeCtx& ctx) {
    ctx.output.clear();
    ctx.result_path.clear();
    if (!(style.width > 0.0) || !std::isfinite(style.width)) return;
    if (!(tolerance > 0.0)) tolerance = 0.25;
    thread_local Polys flat, dashed;
    flat.clear();
    Flattener(tolerance, flat).run(path);
    std::span<const Poly> polys = flat.view();
    // A centre line with infinities has no length to cut into dashes (cutting
    // would never end): it is outlined whole, and the outline dropped with the
    // path's warning when it is flattened.
    auto finite = [](std::span<const Poly> ps) {
        for (const Poly& pl : ps)
            for (const Vertex& v : pl.v)
                if (!std::isfinite(v.p.x) || !std::isfinite(v.p.y)) return false;
        return true;
    };
    if (dashes_valid(style) && finite(polys)) {
        dashed.clear();
        dash(polys, style, dashed);
        polys = dashed.view();
        // Keep the dashed centre line for callers that inspect it.
        for (const Poly& pl : polys) {
            ctx.result_path.move_to(pl.v.front().p);
            for (std::size_t i = 1; i < pl.v.size(); ++i) ctx.result_path.line_to(pl.v[i].p);
        }
    }
    Outliner o(style, tolerance, ctx);
    for (const Poly& pl : polys) o.poly(pl);
}

}  // namespace strata_common::curve
