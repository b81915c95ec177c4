#pragma once
// The thin stroker: a stroke of at most a pixel and a half (round joins) as a
// filled outline. Per subpath it keeps the two offset sides, adds round join
// points only where the line turns enough to show, closes open subpaths with
// round or butt caps, and writes closed contours for a non-zero fill.
// The shape drawing feeds it segment by segment; one per drawing thread.
#include <vector>

#include "strata/common/curve.hpp"

namespace pennon_render_software::strata {

class ThinStroker {
public:
    using Pt = strata_common::curve::Point;
    using PathEl = strata_common::curve::PathEl;

    std::vector<Pt> left;        // on-path points minus their offset, in path order
    std::vector<Pt> right;       // plus their offset
    std::vector<Pt> cap_points;  // scratch of one cap
    std::vector<PathEl> outline;
    Pt subpath_start;
    Pt current;
    Pt first_dir;
    Pt start_normal;
    Pt prev_dir;
    double half_width = 0.5;
    double turn_limit = 0.5;
    double tolerance = 0.15;
    double angle_step = 1.5707963267948966;
    bool square_offsets = false;
    bool butt_caps = false;

    // The offset n of a direction (half the width to the left of it, or
    // square-scaled so that diagonals cover the width on both axes).
    Pt offset(Pt d) const;
    // Arc steps for a turn of phi.
    int steps(double phi) const;
    static Pt rotate(Pt e, double phi);

    // What lies between the previous segment and one leaving `current` in d.
    void join(Pt d);
    // Writes the open subpath as one closed contour; nothing when none is open.
    void finish();
};

}  // namespace pennon_render_software::strata
