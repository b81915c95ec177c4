#pragma once
// Gradient geometry encoding: the canonical space of each gradient kind and
// the device-to-gradient transform the fine kernels evaluate.
#include <memory>
#include <variant>
#include <vector>

#include "strata/common/curve.hpp"
#include "strata/common/paint.hpp"

namespace strata_cpu {

using strata_common::curve::Point;

struct LinearGeometry {
    Point p0, p1;
};
struct RadialGeometry {
    Point c0;
    double r0 = 0;
    Point c1;
    double r1 = 0;
};
struct SweepGeometry {
    Point center;
    double start_angle = 0, end_angle = 0;  // radians
};
using GradientGeometry = std::variant<LinearGeometry, RadialGeometry, SweepGeometry>;

struct GradientPaint {
    GradientGeometry geometry;
    strata_common::Gradient gradient;  // extend, alpha space, stops
};

// Whether the geometry draws as a solid colour (tests of differences against 1e-6).
bool degenerate(const GradientGeometry& g);

// Appends the encoded gradient; paint_transform maps paint space to device
// pixels. Returns the index of the new entry.
std::uint32_t encode_geometry(const GradientGeometry& g, const strata_common::Gradient& gradient,
                              std::shared_ptr<const strata_common::GradientRamp> ramp,
                              std::vector<strata_common::EncodedPaint>& paints,
                              const strata_common::curve::Affine& paint_transform);

strata_common::Affine to_paint_affine(const strata_common::curve::Affine& a);

}  // namespace strata_cpu
