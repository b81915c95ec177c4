#pragma once
// Exact point tests against shape geometry: fills by the winding number of the
// point against straight edges and quadratic curves, strokes by distance against
// half the stroke width (never thinner than one stage pixel).
#include <cstdint>
#include <span>

#include "render/matrix.hpp"
#include "render/shape_distill.hpp"
#include "swf/types/shape.hpp"

namespace pennon_render {

// `local` maps stage space into the shape's space; only its linear part is read.
bool shape_hit_test(const swf::types::Shape& shape, swf::Point<std::int32_t> point, const Matrix& local);
bool draw_command_fill_hit_test(std::span<const DrawCommand> commands, swf::Point<std::int32_t> point, FillRule rule);
bool draw_command_stroke_hit_test(std::span<const DrawCommand> commands, std::int32_t line_width,
                                  swf::Point<std::int32_t> point, const Matrix& local);

namespace hit_detail {
// One stage pixel measured in the shape's twips.
double minimum_stroke_width(const Matrix& local);
int winding_number_line(swf::Point<std::int32_t> p, swf::Point<std::int32_t> a, swf::Point<std::int32_t> b);
int winding_number_curve(swf::Point<std::int32_t> p, swf::Point<std::int32_t> a, swf::Point<std::int32_t> c,
                         swf::Point<std::int32_t> b);
bool hit_test_stroke_line(swf::Point<std::int32_t> p, swf::Point<std::int32_t> a, swf::Point<std::int32_t> b,
                          double half, double half_sq);
bool hit_test_stroke_curve(swf::Point<std::int32_t> p, swf::Point<std::int32_t> a, swf::Point<std::int32_t> c,
                           swf::Point<std::int32_t> b, double half, double half_sq);
// Calls `each(p0, control, p1)` for the quadratic pieces approximating a cubic.
template <class F>
void split_cubic(swf::Point<std::int32_t> p0, swf::Point<std::int32_t> c1, swf::Point<std::int32_t> c2,
                 swf::Point<std::int32_t> p3, F&& each);
int cubic_piece_count(swf::Point<std::int32_t> p0, swf::Point<std::int32_t> c1, swf::Point<std::int32_t> c2,
                      swf::Point<std::int32_t> p3);
void cubic_piece(swf::Point<std::int32_t> p0, swf::Point<std::int32_t> c1, swf::Point<std::int32_t> c2,
                 swf::Point<std::int32_t> p3, int n, int i, swf::Point<std::int32_t> out[3]);

template <class F>
void split_cubic(swf::Point<std::int32_t> p0, swf::Point<std::int32_t> c1, swf::Point<std::int32_t> c2,
                 swf::Point<std::int32_t> p3, F&& each) {
    int n = cubic_piece_count(p0, c1, c2, p3);
    for (int i = 0; i < n; ++i) {
        swf::Point<std::int32_t> q[3];
        cubic_piece(p0, c1, c2, p3, n, i, q);
        each(q[0], q[1], q[2]);
    }
}
}  // namespace hit_detail

}  // namespace pennon_render
