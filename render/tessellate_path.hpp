#pragma once
// The tessellators' own path form: verbs over points in pixels, made from a
// shape path's draw commands; and the curve flattening both tessellators share.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "render/shape_distill.hpp"

namespace pennon_render::tessellate {

struct Vec2 {
    float x = 0;
    float y = 0;
    friend bool operator==(Vec2, Vec2) = default;
};

enum class Verb : std::uint8_t { Begin, Line, Quadratic, Cubic, Close, End };

// Begin: one point. Line: one. Quadratic: control, anchor. Cubic: two controls,
// anchor. Close and End: none. Every subpath is Begin ... (Close | End).
struct TessPath {
    std::vector<Verb> verbs;
    std::vector<Vec2> points;
    void clear() {
        verbs.clear();
        points.clear();
    }
};

// Walks the commands (twips) into `out` (cleared first). An open subpath at the
// end is closed (its start repeated, then Close) when `closed`, else ended.
void pennon_path_to_tess_path(std::span<const DrawCommand> commands, bool closed, TessPath& out);
TessPath pennon_path_to_tess_path(std::span<const DrawCommand> commands, bool closed);

// What a tessellator reports when it gives up on a path; the path's output is
// then dropped whole.
struct TessError {
    enum class Kind : std::uint8_t { InvalidOption, TooManyVertices, TooComplex };
    Kind kind = Kind::InvalidOption;
    std::string text;  // for the log
};

// Pieces a curve is cut into so that each chord stays within `tolerance` of it.
// Never fewer than 1 nor more than MAX_CURVE_PIECES.
inline constexpr int MAX_CURVE_PIECES = 1024;
int quadratic_pieces(Vec2 p0, Vec2 c, Vec2 p1, double tolerance);
int cubic_pieces(Vec2 p0, Vec2 c0, Vec2 c1, Vec2 p1, double tolerance);

// Tolerances that are not positive numbers fall back to a tenth of a pixel;
// tiny ones are raised so that a curve cannot ask for unbounded work.
double sane_tolerance(double tolerance);

}  // namespace pennon_render::tessellate
