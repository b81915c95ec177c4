/*
 * Rewrites draw commands as verbs over pixel points and decides how many chords a curve is cut
 * into. The conversion keeps a cursor in twips and begins a subpath only once something is drawn
 * from it, so a move alone adds nothing. Both piece counts bound the curve's second derivative and
 * share one helper, which limits the result.
 */
#include "render/tessellate_path.hpp"
#include "swf/value_types.hpp"

#include <algorithm>
#include <cmath>

namespace pennon_render::tessellate {

namespace {
Vec2 px(swf::Point<std::int32_t> p) {
    return {static_cast<float>(swf::Twips{p.x}.to_pixels()), static_cast<float>(swf::Twips{p.y}.to_pixels())};
}

int pieces_for(double second_difference, double tolerance) {
    // A chord of a curve whose second derivative stays within D bends away from
    // it by at most D / 8 per squared piece length.
    double n = std::ceil(std::sqrt(second_difference / (8.0 * tolerance)));
    // The negated test sends a straight curve, whose count is 0, and a NaN alike to one piece.
    // With D = 72 and tolerance 0.1, 72 / 0.8 = 90, whose root 9.49 gives 10 pieces.
    if (!(n >= 1.0)) return 1;
    // Compared as a double first, since converting an infinite or huge value to int is undefined.
    return n >= MAX_CURVE_PIECES ? MAX_CURVE_PIECES : static_cast<int>(n);
}

double len(double x, double y) { return std::sqrt(x * x + y * y); }
}  // namespace

double sane_tolerance(double tolerance) {
    if (!(tolerance > 0.0)) return 0.1;
    return std::max(tolerance, 1e-4);
}

int quadratic_pieces(Vec2 p0, Vec2 c, Vec2 p1, double tolerance) {
    // Half the constant second derivative: (0,0), (50,50), (100,0) give (0,-100), so D = 200 and
    // 16 pieces at tolerance 0.1.
    double dx = double(p0.x) - 2.0 * c.x + p1.x, dy = double(p0.y) - 2.0 * c.y + p1.y;
    return pieces_for(2.0 * len(dx, dy), tolerance);
}

int cubic_pieces(Vec2 p0, Vec2 c0, Vec2 c1, Vec2 p1, double tolerance) {
    // A cubic's second derivative runs linearly between 6 times each of these differences, so it
    // is longest at an end.
    double ax = double(p0.x) - 2.0 * c0.x + c1.x, ay = double(p0.y) - 2.0 * c0.y + c1.y;
    double bx = double(c0.x) - 2.0 * c1.x + p1.x, by = double(c0.y) - 2.0 * c1.y + p1.y;
    return pieces_for(6.0 * std::max(len(ax, ay), len(bx, by)), tolerance);
}

void pennon_path_to_tess_path(std::span<const DrawCommand> commands, bool closed, TessPath& out) {
    out.clear();
    swf::Point<std::int32_t> cursor{0, 0};
    bool open = false;
    Vec2 start{};
    auto begin_if_needed = [&] {
        if (open) return;
        start = px(cursor);
        out.verbs.push_back(Verb::Begin);
        out.points.push_back(start);
        open = true;
    };
    for (std::size_t i = 0; i < commands.size(); ++i) {
        const DrawCommand& c = commands[i];
        switch (c.tag) {
            case DrawCommand::Tag::MoveTo:
                // A subpath cut off by a move gets End even when `closed` is set; only the last
                // one can be closed.
                if (open) out.verbs.push_back(Verb::End);
                open = false;
                cursor = c.p[0];
                if (i + 1 == commands.size()) return;
                break;
            case DrawCommand::Tag::LineTo:
                begin_if_needed();
                out.verbs.push_back(Verb::Line);
                out.points.push_back(px(c.p[0]));
                cursor = c.p[0];
                break;
            case DrawCommand::Tag::QuadraticCurveTo:
                begin_if_needed();
                out.verbs.push_back(Verb::Quadratic);
                out.points.push_back(px(c.p[0]));
                out.points.push_back(px(c.p[1]));
                cursor = c.p[1];
                break;
            case DrawCommand::Tag::CubicCurveTo:
                begin_if_needed();
                out.verbs.push_back(Verb::Cubic);
                out.points.push_back(px(c.p[0]));
                out.points.push_back(px(c.p[1]));
                out.points.push_back(px(c.p[2]));
                cursor = c.p[2];
                break;
        }
    }
    if (!open) return;
    if (closed) {
        // Added even when the path already ends at its start; the stroker merges the repeated
        // point.
        out.verbs.push_back(Verb::Line);
        out.points.push_back(start);
        out.verbs.push_back(Verb::Close);
    } else {
        out.verbs.push_back(Verb::End);
    }
}

TessPath pennon_path_to_tess_path(std::span<const DrawCommand> commands, bool closed) {
    TessPath p;
    pennon_path_to_tess_path(commands, closed, p);
    return p;
}

}  // namespace pennon_render::tessellate
