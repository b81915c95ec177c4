/*
 * Turns the absolute points of a font outline into the pen-relative records of an SWF shape.
 * shape_of_path hands each command to Writer, whose pen is the base of the next delta, and closes
 * every contour a MoveTo opened, whether or not the path does.
 */
#include "core/font/glyph_shape.hpp"

#include <cmath>

namespace pennon_font {
namespace {

namespace sw = swf::types;
using P = swf::Point<swf::Twips>;

// x and y hold the last point written, already rounded; each method must leave them at its end
// point, or the next delta starts from the wrong place.
struct Writer {
    std::vector<sw::ShapeRecord> records;
    std::int32_t x = 0, y = 0;
    bool first = true;

    void move(P p) {
        sw::StyleChangeData d;
        d.move_to = p;
        // Selected once, since a style stays in force until changed; 1 is the first entry of the
        // fill list, as 0 means no fill.
        if (first) d.fill_style_1 = 1;
        first = false;
        records.push_back(sw::ShapeRecord(sw::StyleChange{sw::Box<sw::StyleChangeData>(std::move(d))}));
        x = p.x.get();
        y = p.y.get();
    }
    void line(P p) {
        records.push_back(sw::ShapeRecord(sw::StraightEdge{{swf::Twips{p.x.get() - x}, swf::Twips{p.y.get() - y}}}));
        x = p.x.get();
        y = p.y.get();
    }
    void quad(double cx, double cy, double ex, double ey) {
        // Rounding points rather than deltas keeps errors from adding up: ends at 1.4 and 2.8
        // become 1 and 3, while two rounded steps of 1.4 would stop at 2.
        const auto icx = static_cast<std::int32_t>(std::lround(cx)), icy = static_cast<std::int32_t>(std::lround(cy));
        const auto iex = static_cast<std::int32_t>(std::lround(ex)), iey = static_cast<std::int32_t>(std::lround(ey));
        records.push_back(sw::ShapeRecord(sw::CurvedEdge{{swf::Twips{icx - x}, swf::Twips{icy - y}},
                                                         {swf::Twips{iex - icx}, swf::Twips{iey - icy}}}));
        x = iex;
        y = iey;
    }
};

}  // namespace

swf::types::Shape shape_of_path(const GlyphPath& path) {
    Writer w;
    P start{};
    bool open = false;
    // Clearing the flag makes a Close followed by a MoveTo, or by the path's end, add no second
    // edge.
    auto close = [&] {
        if (open && (w.x != start.x.get() || w.y != start.y.get())) w.line(start);
        open = false;
    };
    for (const auto& c : path.commands) {
        switch (c.op) {
            case GlyphPath::Op::MoveTo:
                close();
                w.move(c.p[0]);
                start = c.p[0];
                open = true;
                break;
            case GlyphPath::Op::LineTo: w.line(c.p[0]); break;
            case GlyphPath::Op::QuadTo: w.quad(c.p[0].x.get(), c.p[0].y.get(), c.p[1].x.get(), c.p[1].y.get()); break;
            case GlyphPath::Op::CubicTo: {
                // Four quadratic pieces, each through the cubic's midpoint tangents.
                const double x0 = w.x, y0 = w.y;
                const double x1 = c.p[0].x.get(), y1 = c.p[0].y.get(), x2 = c.p[1].x.get(), y2 = c.p[1].y.get();
                const double x3 = c.p[2].x.get(), y3 = c.p[2].y.get();
                // Works from the start point copied above, because quad moves the pen after each
                // piece.
                auto at = [&](double t, double& px, double& py) {
                    const double u = 1 - t;
                    px = u * u * u * x0 + 3 * u * u * t * x1 + 3 * u * t * t * x2 + t * t * t * x3;
                    py = u * u * u * y0 + 3 * u * u * t * y1 + 3 * u * t * t * y2 + t * t * t * y3;
                };
                for (int k = 0; k < 4; ++k) {
                    // For x values 0, 0, 64, 64 the first piece has start 0, middle 2.75 and end
                    // 10, so its control is 5.5 - 5 = 0.5.
                    const double t0 = k / 4.0, t1 = (k + 1) / 4.0, tm = (t0 + t1) / 2;
                    double ax, ay, mx, my, bx, by;
                    at(t0, ax, ay);
                    at(tm, mx, my);
                    at(t1, bx, by);
                    // The control that makes the quadratic pass through the midpoint.
                    w.quad(2 * mx - (ax + bx) / 2, 2 * my - (ay + by) / 2, bx, by);
                }
                break;
            }
            case GlyphPath::Op::Close: close(); break;
        }
    }
    // The last contour may end without a Close.
    close();
    sw::Shape s;
    s.version = 2;
    s.shape_bounds = path.bounds;
    s.edge_bounds = path.bounds;
    s.flags.bits = sw::ShapeFlag::HAS_SCALING_STROKES | sw::ShapeFlag::NON_ZERO_WINDING_RULE;
    s.styles.fill_styles = {sw::FillStyle(swf::Color{255, 255, 255, 255})};
    s.shape = std::move(w.records);
    return s;
}

}  // namespace pennon_font
