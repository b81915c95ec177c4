/*
 * Turns a path into drawing elements, pushing the segments that the seams mark sideways by at most
 * half a pixel at the drawing's scale. append_pushed_path() collects each contour's points and
 * segments, and pushed() moves the points and writes the elements; the limit comes from the matrix
 * through scale_level() and half_pixel(). Callers either get a one-time result or share one
 * through KeptPath, which holds one plain path and two pushed ones. What is kept is counted in
 * KEPT_PATH_BYTES under the lock of its slot, and taken off again when dropped here.
 */
#include "render/software/strip/hairline.hpp"

#include <algorithm>
#include <cmath>

#include "memory/refusal_window.hpp"

namespace pennon_render_software::strata {

namespace {

using strata_common::curve::Point;

bool refusing() { return pennon_memory::refusal::stage() != pennon_memory::refusal::Stage::Off; }

// Entered only when shared (a fill item's kept path always is).
void enter(KeptPath& kept) {
    if (auto shared = kept.weak_from_this().lock()) enter_kept_path(shared);
}

Point pt(const raster::Point& p) { return {p.x, p.y}; }

Point unit(Point v) {
    const double len = std::hypot(v.x, v.y);
    // Points that coincide give a zero direction, and so a zero push, instead of a division by
    // zero.
    if (len <= 1e-9) return {0, 0};
    return {v.x / len, v.y / len};
}

// (1, 0) gives (0, -1); this choice of side sets which way the pushes go.
Point normal(Point u) { return {u.y, -u.x}; }
double length(Point v) { return std::hypot(v.x, v.y); }

Point start_dir(const Contour& c, std::size_t i) {
    const PushSegment& s = c.segments[i];
    const Point to = s.kind == PushSegment::Kind::Quad ? s.ctrl[0] : c.points[i + 1];
    return unit(to - c.points[i]);
}

Point end_dir(const Contour& c, std::size_t i) {
    const PushSegment& s = c.segments[i];
    const Point from = s.kind == PushSegment::Kind::Quad ? s.ctrl[0] : c.points[i];
    return unit(c.points[i + 1] - from);
}

// The displacement of a corner between an incoming and an outgoing segment.
Point corner(const Contour& c, std::size_t in, std::size_t out, Point prev, Point here, Point next) {
    const PushSegment& si = c.segments[in];
    const PushSegment& so = c.segments[out];
    const Point u1 = end_dir(c, in), u2 = start_dir(c, out);
    const double t = si.push ? si.dist : 0, u = so.push ? so.dist : 0;
    if (si.push && so.push) {
        const double v = dot(u1, u2);
        Point d;
        if (std::fabs(t - u) < 1e-9 || 1 - v * v < 0.01) {
            // With equal pushes this is the meeting point of the two shifted lines. It also serves
            // for nearly parallel directions, where the division below would blow up; the 0.5
            // floor holds back sharp turns.
            d = (normal(u1) + normal(u2)) * (((t + u) / 2) / std::max(1 + v, 0.5));
        } else {
            // Solves for the displacement that is t along the first normal and u along the second.
            // At a right angle (v = 0) with t = 1 and u = 0.5 it is the first normal plus half the
            // second.
            d = (normal(u1) * (t - u * v) + normal(u2) * (u - t * v)) * (1 / (1 - v * v));
        }
        const double most = 2 * std::max(t, u);
        const double len = length(d);
        if (len > most) d = d * (most / len);
        return d;
    }
    if (so.push) {
        // Only the outgoing segment is pushed, so the corner slides along the incoming one's
        // direction. With x = 0.5 it goes back 2u, but no further than half the incoming segment;
        // with x = -0.5 it would go on 2u but is held to u. Nearly parallel segments leave the
        // corner alone.
        const double x = -dot(normal(u2), u1);
        if (std::fabs(x) < 0.3) return {0, 0};
        double s = std::clamp(u / x, -u, 3 * u);
        if (s > 0) s = std::min(s, length(here - prev) / 2);
        return u1 * -s;
    }
    if (si.push) {
        // The mirror case: the corner slides along the outgoing segment, by at most half of it
        // when shortening it.
        const double x = dot(normal(u1), u2);
        if (std::fabs(x) < 0.3) return {0, 0};
        double s = std::clamp(t / x, -t, 3 * t);
        if (s > 0) s = std::min(s, length(next - here) / 2);
        return u2 * s;
    }
    return {0, 0};
}

}  // namespace

std::int32_t scale_level(const std::array<double, 4>& l) {
    const double a = l[0], b = l[1], c = l[2], d = l[3];
    const double m = a * a + b * b + c * c + d * d;
    const double det = a * d - b * c;
    // The larger singular value of the matrix, its greatest stretch; the inner max() stops
    // rounding from putting a negative number under the root.
    const double sigma = std::sqrt((m + std::sqrt(std::max(m * m - 4 * det * det, 0.0))) / 2);
    // Four levels to a doubling: a scale of 2 is level 4, and 3 gives 6.34, so level 6.
    const double v = std::round(4 * std::log2(std::max(sigma, 0.000001)));  // halves away from zero
    if (std::isnan(v)) return 0;
    return static_cast<std::int32_t>(std::clamp(v, -200.0, 200.0));
}

// Half a pixel in path units: 0.5 at level 0, 0.25 at level 4.
double half_pixel(std::int32_t level) { return 0.5 * std::exp2(-level / 4.0); }

void pushed(const Contour& c, std::vector<PathEl>& out) {
    const std::size_t n = c.segments.size();
    if (n == 0) return;
    // Only an exact return to the start makes a loop; otherwise each end is pushed by its own
    // segment alone.
    const bool loop = c.points[n] == c.points[0];
    std::vector<Point> q(n + 1);
    for (std::size_t i = 0; i <= n; ++i) {
        Point d{0, 0};
        const Point here = c.points[i];
        if (!loop && i == 0) {
            if (c.segments[0].push) d = normal(start_dir(c, 0)) * c.segments[0].dist;
        } else if (!loop && i == n) {
            if (c.segments[n - 1].push) d = normal(end_dir(c, n - 1)) * c.segments[n - 1].dist;
        } else if (i == 0 || i == n) {
            // A loop's first and last point: the corner between the last and the first segment.
            d = corner(c, n - 1, 0, c.points[n - 1], here, c.points[1]);
        } else {
            d = corner(c, i - 1, i, c.points[i - 1], here, c.points[i + 1]);
        }
        q[i] = here + d;
    }
    out.push_back(PathEl::move_to(q[0]));
    for (std::size_t i = 0; i < n; ++i) {
        const PushSegment& s = c.segments[i];
        const Point end = loop && i == n - 1 ? q[0] : q[i + 1];
        switch (s.kind) {
            case PushSegment::Kind::Quad: {
                Point ctrl = s.ctrl[0];
                if (s.push) {
                    const Point ua = unit(s.ctrl[0] - c.points[i]);
                    const Point ub = unit(c.points[i + 1] - s.ctrl[0]);
                    // ua + ub isn't a unit vector: for a straight quad its length of 2 cancels
                    // against 1 + 1, leaving a push of exactly dist.
                    ctrl = ctrl + normal(ua + ub) * (s.dist / std::max(1 + dot(ua, ub), 0.5));
                }
                out.push_back(PathEl::quad_to(ctrl, end));
                break;
            }
            case PushSegment::Kind::Cubic: out.push_back(PathEl::curve_to(s.ctrl[0], s.ctrl[1], end)); break;
            case PushSegment::Kind::Line: out.push_back(PathEl::line_to(end)); break;
        }
    }
}

std::vector<PathEl> pushed_path(std::span<const std::uint8_t> seams, const raster::Path& path, double h) {
    std::vector<PathEl> out;
    append_pushed_path(seams, path, h, out);
    return out;
}

void append_pushed_path(std::span<const std::uint8_t> seams, const raster::Path& path, double h,
                        std::vector<PathEl>& out) {
    // The thread's contour keeps its room from one path to the next.
    thread_local Contour c;
    c.points.clear();
    c.segments.clear();
    std::size_t verb = 0;
    for (const raster::Segment s : path.segments()) {
        // Seams are counted by verb, moves and closes included; verbs past the end get no push.
        const std::uint8_t code = verb < seams.size() ? seams[verb] : 0;
        ++verb;
        PushSegment seg;
        // Codes are logarithmic: 128 is 1 and 112 is 0.5, each then cut to h.
        seg.dist =
            code == 0 ? 0.0 : std::min(h, static_cast<double>(std::exp2((static_cast<float>(code) - 128.0f) / 16.0f)));
        switch (s.verb) {
            case raster::Verb::Move:
                // Writes out the contour before this move, as c is about to be reused. The call
                // after the loop does so for the last one.
                pushed(c, out);
                c.points.assign(1, pt(s.points[0]));
                c.segments.clear();
                continue;
            case raster::Verb::Close: continue;
            case raster::Verb::Line: seg.kind = PushSegment::Kind::Line; break;
            case raster::Verb::Quad:
                seg.kind = PushSegment::Kind::Quad;
                seg.ctrl[0] = pt(s.points[0]);
                break;
            case raster::Verb::Cubic:
                seg.kind = PushSegment::Kind::Cubic;
                seg.ctrl[0] = pt(s.points[0]);
                seg.ctrl[1] = pt(s.points[1]);
                break;
        }
        if (c.points.empty()) c.points.push_back({0, 0});
        seg.push = code != 0 && seg.kind != PushSegment::Kind::Cubic;
        c.points.push_back(pt(s.points.back()));
        c.segments.push_back(seg);
    }
    pushed(c, out);
}

void fill_path_once(std::span<const std::uint8_t> seams, const raster::Path& path, const std::array<double, 4>& linear,
                    std::vector<PathEl>& out) {
    out.clear();
    if (seams.empty()) {
        out.reserve(path.len());
        append_path(path, pt, out);
        return;
    }
    // The limit is taken from the rounded level, as in kept_fill_path(), so both push by the same
    // distances.
    append_pushed_path(seams, path, half_pixel(scale_level(linear)), out);
}

std::vector<PathEl> plain_path(const raster::Path& path) {
    std::vector<PathEl> out;
    out.reserve(path.len());
    append_path(path, pt, out);
    return out;
}

SharedPath kept_fill_path(std::span<const std::uint8_t> seams, const raster::Path& path,
                          const std::array<double, 4>& linear, KeptPath& kept) {
    kept.drawn.store(FRAMES.load(std::memory_order_relaxed), std::memory_order_relaxed);

    if (seams.empty()) {
        SharedPath made;
        {
            std::lock_guard lock(kept.path_lock);
            // Without seams the matrix doesn't matter, so one path serves every scale.
            if (kept.path) return kept.path;
            made = std::make_shared<const std::vector<PathEl>>(plain_path(path));
            if (refusing()) return made;
            KEPT_PATH_BYTES.fetch_add(made->size() * PATH_EL_BYTES, std::memory_order_relaxed);
            kept.path = made;
        }
        enter(kept);
        // Refusal may have begun since the check above, so what was just kept is given up. The
        // comparison makes sure the bytes are taken off here only if this path is still the one
        // kept.
        if (refusing()) {
            std::lock_guard lock(kept.path_lock);
            if (kept.path == made) {
                kept.path.reset();
                take_bytes(KEPT_PATH_BYTES, made->size() * PATH_EL_BYTES);
            }
        }
        return made;
    }

    const std::int32_t level = scale_level(linear);
    SharedPath made;
    bool kept_before = false;
    {
        std::lock_guard lock(kept.pushed_lock);
        auto& slots = kept.pushed;
        // Slot 0 holds the level used last.
        if (slots[0].path && slots[0].level == level) return slots[0].path;
        if (slots[1].path && slots[1].level == level) {
            std::swap(slots[0], slots[1]);
            return slots[0].path;
        }
        made = std::make_shared<const std::vector<PathEl>>(pushed_path(seams, path, half_pixel(level)));
        if (refusing()) return made;
        auto drop = [](KeptPath::Slot& s) {
            if (s.path) take_bytes(KEPT_PATH_BYTES, s.path->size() * PATH_EL_BYTES);
            s.path.reset();
        };
        // The older slot makes room. With levels 4 and 0 kept, a request for 6 drops 0 and leaves
        // 6 and 4.
        if (slots[0].path) drop(slots[1]);
        else if (slots[1].path) drop(slots[1]);
        {
            // path_lock is taken inside pushed_lock; taking them the other way round elsewhere
            // could deadlock.
            std::lock_guard plain(kept.path_lock);
            kept_before = slots[0].path || slots[1].path || kept.path;
        }
        std::swap(slots[0], slots[1]);
        slots[0] = KeptPath::Slot{level, made};
        KEPT_PATH_BYTES.fetch_add(made->size() * PATH_EL_BYTES, std::memory_order_relaxed);
    }
    if (!kept_before) enter(kept);
    if (refusing()) {
        std::lock_guard lock(kept.pushed_lock);
        // Another thread may have swapped the path into slot 1 meanwhile, so both slots are
        // searched.
        for (KeptPath::Slot& s : kept.pushed) {
            if (s.path == made) {
                s.path.reset();
                take_bytes(KEPT_PATH_BYTES, made->size() * PATH_EL_BYTES);
            }
        }
    }
    return made;
}

}  // namespace pennon_render_software::strata
