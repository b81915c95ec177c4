/*
 * Supplies the end point of path elements, rotation, and the composition of affine maps.
 */
#include "strata/common/curve.hpp"

#include <cmath>

namespace strata_common::curve {

Point PathEl::end() const {
    switch (kind) {
        case PathElKind::MoveTo:
        case PathElKind::LineTo: return p[0];
        case PathElKind::QuadTo: return p[1];
        case PathElKind::CurveTo: return p[2];
        case PathElKind::ClosePath: break;
    }
    return {};
}

// A positive angle turns the x axis towards the y axis.
Affine Affine::rotate(double radians) {
    const double s = std::sin(radians);
    const double co = std::cos(radians);
    return {{co, s, -s, co, 0, 0}};
}

// The right-hand map acts first: translate(10, 0) * scale(2) takes (1, 0) to (2, 0) and then to
// (12, 0).
Affine Affine::then_after(const Affine& o) const {
    const double* a = c;
    const double* b = o.c;
    return {{a[0] * b[0] + a[2] * b[1], a[1] * b[0] + a[3] * b[1], a[0] * b[2] + a[2] * b[3], a[1] * b[2] + a[3] * b[3],
             a[0] * b[4] + a[2] * b[5] + a[4], a[1] * b[4] + a[3] * b[5] + a[5]}};
}

}  // namespace strata_common::curve
