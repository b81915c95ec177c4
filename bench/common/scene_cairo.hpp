/*
 * Translates a scene operation's paint into cairo's current source and its path into cairo's
 * current path. Neither helper draws or clips; the caller does that once both are set. Cairo fixes
 * a source and a path to the user space in force when they are set, so the caller's transform must
 * be in place first.
 */
#pragma once
// Drawing the shared scene's operations with cairo, the benchmarks' reference.
#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "scene_ops.hpp"

namespace bench_scene {

// Sets the operation's paint as cairo's source; `img` is the repeated texture.
// With `byte_solids`, solid colours are first rounded to bytes, as a command
// list carries them.
inline void cairo_paint_of(cairo_t* cr, const PaintSpec& p, cairo_surface_t* img, bool byte_solids = false) {
    if (const auto* s = std::get_if<Solid>(&p)) {
        // With rounding on, 0.5 becomes 127.5, then 128, and cairo gets 128 / 255 = 0.502.
        // Gradient stops are never rounded.
        auto channel = [&](float v) {
            return byte_solids ? std::lround(std::clamp(v, 0.0f, 1.0f) * 255) / 255.0 : static_cast<double>(v);
        };
        cairo_set_source_rgba(cr, channel(s->rgba[0]), channel(s->rgba[1]), channel(s->rgba[2]), channel(s->rgba[3]));
    } else if (const auto* g = std::get_if<Grad>(&p)) {
        // The radial form uses two circles centred on p0, with radii 0 and r1, and ignores p1.
        cairo_pattern_t* pat = g->radial ? cairo_pattern_create_radial(g->p0.x, g->p0.y, 0, g->p0.x, g->p0.y, g->r1)
                                         : cairo_pattern_create_linear(g->p0.x, g->p0.y, g->p1.x, g->p1.y);
        cairo_pattern_add_color_stop_rgba(pat, 0, g->c0[0], g->c0[1], g->c0[2], g->c0[3]);
        cairo_pattern_add_color_stop_rgba(pat, 1, g->c1[0], g->c1[1], g->c1[2], g->c1[3]);
        cairo_pattern_set_extend(pat, CAIRO_EXTEND_PAD);
        cairo_set_source(cr, pat);
        // Cairo's context holds its own reference to the source, so this releases only ours.
        cairo_pattern_destroy(pat);
    } else {
        const Affine& a = std::get<Img>(p).m;
        cairo_pattern_t* pat = cairo_pattern_create_for_surface(img);
        cairo_matrix_t m;
        cairo_matrix_init(&m, a.c[0], a.c[1], a.c[2], a.c[3], a.c[4], a.c[5]);
        // Cairo wants the map from user space to texels, the reverse of Img::m: a texel drawn 2
        // units wide needs a factor of 0.5.
        cairo_matrix_invert(&m);
        cairo_pattern_set_matrix(pat, &m);
        // A surface pattern is transparent outside its image by default; repeating fills the whole
        // shape.
        cairo_pattern_set_extend(pat, CAIRO_EXTEND_REPEAT);
        cairo_pattern_set_filter(pat, CAIRO_FILTER_BILINEAR);
        cairo_set_source(cr, pat);
        cairo_pattern_destroy(pat);
    }
}

// Adds the path to cairo as a new path (quadratics as cubics).
inline void cairo_path_of(cairo_t* cr, const BezPath& path) {
    cairo_new_path(cr);
    // Follows the pen, because a quadratic element doesn't carry its own start point.
    Point cur{};
    for (const auto& el : path.elements()) {
        switch (el.kind) {
            case sc::curve::PathElKind::MoveTo:
                cairo_move_to(cr, el.p[0].x, el.p[0].y);
                cur = el.p[0];
                break;
            case sc::curve::PathElKind::LineTo:
                cairo_line_to(cr, el.p[0].x, el.p[0].y);
                cur = el.p[0];
                break;
            case sc::curve::PathElKind::QuadTo: {
                // Each cubic control lies two thirds of the way from an end to the quadratic's
                // control: from (0,0) by (3,3) to (6,0) gives (2,2) and (4,2).
                const Point c1 = cur + (el.p[0] - cur) * (2.0 / 3.0), c2 = el.p[1] + (el.p[0] - el.p[1]) * (2.0 / 3.0);
                cairo_curve_to(cr, c1.x, c1.y, c2.x, c2.y, el.p[1].x, el.p[1].y);
                cur = el.p[1];
                break;
            }
            case sc::curve::PathElKind::CurveTo:
                cairo_curve_to(cr, el.p[0].x, el.p[0].y, el.p[1].x, el.p[1].y, el.p[2].x, el.p[2].y);
                cur = el.p[2];
                break;
            case sc::curve::PathElKind::ClosePath: cairo_close_path(cr); break;
        }
    }
}

}  // namespace bench_scene
