/*
 * Draws a line as one rotated rectangle, and separately measures path edges for seam finding. The
 * line half builds a matrix from the line's angle and length and passes it to the handler. The
 * seam half adds edges to a running state and files each under state.path_index, so the caller
 * must set that index before measuring a path's edges.
 */
#include "render/lines.hpp"

#include <cmath>

#include "render/matrix.hpp"
#include "swf/value_types.hpp"

namespace pennon_render {

namespace {
// Twips coordinates wrap like the rest of the matrix arithmetic.
std::int32_t wrap_add(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}
}  // namespace

namespace lines {

void emulate_line_as_rect(CommandHandler& handler, swf::Color color, Twips x0, Twips y0, Twips x1, Twips y1) {
    const double dx = (static_cast<double>(x1.get()) - static_cast<double>(x0.get())) / swf::Twips::kTwipsPerPixel;
    const double dy = (static_cast<double>(y1.get()) - static_cast<double>(y0.get())) / swf::Twips::kTwipsPerPixel;
    // atan2 gives 0 for a zero-length line, so the matrix stays finite where dividing by the
    // length would give NaN.
    const double theta = std::atan2(dy, dx);
    const float s = static_cast<float>(std::sin(theta));
    const float c = static_cast<float>(std::cos(theta));
    const double len = std::sqrt(dx * dx + dy * dy);
    // Half a pixel across the line.
    const std::int32_t ox = twips_from_f32(10.0f * s);
    const std::int32_t oy = twips_from_f32(-10.0f * c);
    Matrix m;
    // The first column spans the line's length in pixels, the second one pixel across it. (0, 0)
    // to (200, 0) gives a = 10, d = 1, tx = 10 and ty = -10 + 10 = 0.
    m.a = static_cast<float>(len * c);
    m.b = static_cast<float>(len * s);
    m.c = -s;
    m.d = c;
    // The extra 10 twips move the rectangle onto pixel centres.
    m.tx = Twips{wrap_add(wrap_add(x0.get(), ox), 10)};
    m.ty = Twips{wrap_add(wrap_add(y0.get(), oy), 10)};
    // A command list refuses it itself while nested masks are being built.
    handler.draw_rect(color, m);
}

}  // namespace lines

namespace seam_push {

// Areas are taken about the origin, so one edge's value depends on where it lies; the sum over a
// closed outline doesn't.
EdgeMeasure measure_of(const Edge& edge) {
    const double x0 = edge.start.x.to_pixels();
    const double y0 = edge.start.y.to_pixels();
    const double x1 = edge.end.x.to_pixels();
    const double y1 = edge.end.y.to_pixels();
    if (edge.control) {
        const double cx = edge.control->x.to_pixels();
        const double cy = edge.control->y.to_pixels();
        // Exact signed area under the quadratic.
        const double area = ((2.0 / 3.0) * (x0 * cy - y0 * cx) + (2.0 / 3.0) * (cx * y1 - cy * x1) +
                             (1.0 / 3.0) * (x0 * y1 - y0 * x1)) /
                            2.0;
        // A curve is no shorter than its chord and no longer than its control polygon, so their
        // mean estimates it.
        const double polygon = std::hypot(cx - x0, cy - y0) + std::hypot(x1 - cx, y1 - cy);
        return {area, (polygon + std::hypot(x1 - x0, y1 - y0)) / 2.0};
    }
    return {(x0 * y1 - y0 * x1) / 2.0, std::hypot(x1 - x0, y1 - y0)};
}

void measure_edge(MeasureState& state, const Edge& edge) {
    const EdgeMeasure m = measure_of(edge);
    state.area += m.area;
    state.length += m.length;
    EdgeKey key{edge.start.x.get(), edge.start.y.get(), edge.end.x.get(), edge.end.y.get(), 0, 0, false};
    if (edge.control) {
        key.control_x = edge.control->x.get();
        key.control_y = edge.control->y.get();
        key.quadratic = true;
    }
    // A repeated edge keeps the latest path index. The key has a direction: the same edge walked
    // backwards gets its own entry.
    state.edge_paths.insert_or_assign(key, state.path_index);
}

}  // namespace seam_push
}  // namespace pennon_render
