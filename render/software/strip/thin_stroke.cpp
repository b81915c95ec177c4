/*
 * Builds a thin stroke's outline from segment directions. For a new segment, join adds points to
 * left and right at current; finish walks left forwards, caps the end, walks right backwards and
 * closes the contour. join reads current and prev_dir but sets neither, and finish needs the end
 * point's offsets already on both sides.
 */
#include "render/software/strip/thin_stroke.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace pennon_render_software::strata {

using strata_common::curve::PathEl;
using Pt = ThinStroker::Pt;

Pt ThinStroker::offset(Pt d) const {
    const double len = std::hypot(d.x, d.y);
    // The length divides, so d must not be zero. With square_offsets and half_width 0.5, direction
    // (1, 1) gives (-0.25, 0.25).
    Pt n{-d.y * half_width / len, d.x * half_width / len};
    if (square_offsets) n = n * (std::max(std::fabs(d.x), std::fabs(d.y)) / len);
    return n;
}

int ThinStroker::steps(double phi) const {
    // The 1e-9 keeps rounding from adding a step: pi over an angle_step of pi / 2 gives 2, not 3.
    const double k = std::ceil(std::fabs(phi) / angle_step - 1e-9);
    if (std::isnan(k)) return 1;
    return static_cast<int>(std::clamp(k, 1.0, 64.0));
}

Pt ThinStroker::rotate(Pt e, double phi) {
    const double c = std::cos(phi), s = std::sin(phi);
    return {e.x * c - e.y * s, e.x * s + e.y * c};
}

void ThinStroker::join(Pt d) {
    const Pt n = offset(d);
    const Pt p = current;
    if (left.empty()) {
        left.push_back(p - n);
        right.push_back(p + n);
        first_dir = d;
        start_normal = n;
        return;
    }
    const Pt q = prev_dir;
    const double cross = d.y * q.x - d.x * q.y;
    const double dot = d.x * q.x + d.y * q.y;
    // A forward turn too small to show: the sides run straight on.
    if (dot > 0 && std::fabs(cross) < std::hypot(cross, dot) * turn_limit) return;
    const double theta = std::atan2(cross, dot);
    const Pt np = offset(q);
    const int k = steps(theta);
    // A positive turn bends towards the right side, so right gets one point and left the arc from
    // -np to -n.
    if (theta > 0) {
        right.push_back(p + n);
        Pt e = Pt{0, 0} - np;
        for (int i = 0; i < k; ++i) {
            e = rotate(e, theta / k);
            left.push_back(p + e);
        }
        // Square-scaled offsets differ in length between directions, so the rotated one can miss
        // the new offset; the exact point is added.
        if (square_offsets) left.push_back(p - n);
    } else {
        left.push_back(p - n);
        Pt e = np;
        for (int i = 0; i < k; ++i) {
            e = rotate(e, theta / k);
            right.push_back(p + e);
        }
        if (square_offsets) right.push_back(p + n);
    }
}

void ThinStroker::finish() {
    if (left.empty()) return;
    outline.push_back(PathEl::move_to(left.front()));
    for (std::size_t i = 1; i < left.size(); ++i) outline.push_back(PathEl::line_to(left[i]));

    const Pt c = current;
    const Pt r = right.back();
    if (butt_caps) {
        cap_points.push_back(r);
    } else {
        const int k = steps(std::numbers::pi);
        // Half a turn from the left offset ends on r itself, so the walk back below starts one
        // before right's last point.
        Pt e = c - r;
        for (int i = 0; i < k; ++i) {
            e = rotate(e, std::numbers::pi / k);
            cap_points.push_back(c + e);
        }
    }
    for (const Pt& q : cap_points) outline.push_back(PathEl::line_to(q));
    cap_points.clear();

    for (std::size_t i = right.size() - 1; i-- > 0;) outline.push_back(PathEl::line_to(right[i]));

    if (!butt_caps) {
        const int k = steps(std::numbers::pi);
        Pt e = start_normal;
        // The last step is left out: it would land on left.front(), where close_path ends anyway.
        for (int i = 0; i + 1 < k; ++i) {
            e = rotate(e, std::numbers::pi / k);
            outline.push_back(PathEl::line_to(subpath_start + e));
        }
    }
    outline.push_back(PathEl::close_path());
    left.clear();
    right.clear();
}

}  // namespace pennon_render_software::strata
