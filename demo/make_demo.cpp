// Writes the demo movie: three seconds of animated shapes at 24 frames a
// second, without scripts. Usage: pennon_make_demo OUT.swf
#include <cmath>
#include <cstdio>
#include <fstream>
#include <numbers>

#include "swfbuild/swf_builder.hpp"

namespace {

using namespace swfbuild;

constexpr int kFrames = 72;
// Coordinates below are written in pixels and multiplied by this.
constexpr std::int32_t kTw = 20;  // twips a pixel

// A square centred on its origin.
ShapeBuilder square(std::uint16_t id, std::int32_t half, Fill fill) {
    ShapeBuilder s(3, id);
    s.bounds({-half, half, -half, half});
    // The fill is registered first, and the index it returns is what fill1 selects for the
    // outline. line_to takes offsets from the current point, so the four sides add up to zero and
    // close the square.
    s.fill1(s.fill(std::move(fill)))
        .move_to(-half, -half)
        .line_to(2 * half, 0)
        .line_to(0, 2 * half)
        .line_to(-2 * half, 0)
        .line_to(0, -2 * half);
    return s;
}

// A circle of four quadratic arcs around its origin.
ShapeBuilder circle(std::uint16_t id, std::int32_t r, Fill fill, Line line) {
    ShapeBuilder s(3, id);
    s.bounds({-r - 40, r + 40, -r - 40, r + 40});
    const std::uint32_t f = s.fill(std::move(fill));
    const std::uint32_t l = s.line(line);
    s.fill1(f).line_style(l).move_to(r, 0);
    const std::int32_t k = static_cast<std::int32_t>(r * 0.4142);
    // Eight 45-degree arcs keep the quadratic curves close to the circle.
    for (int i = 0; i < 8; ++i) {
        const double a0 = i * std::numbers::pi / 4, a1 = (i + 1) * std::numbers::pi / 4, am = (a0 + a1) / 2;
        // An arc's control point lies where the tangents at its ends meet, at r / cos(22.5°) from
        // the centre: about 520 for r = 480.
        const double rc = r / std::cos(std::numbers::pi / 8);
        const std::int32_t x0 = std::lround(r * std::cos(a0)), y0 = std::lround(r * std::sin(a0));
        const std::int32_t cx = std::lround(rc * std::cos(am)), cy = std::lround(rc * std::sin(am));
        const std::int32_t x1 = std::lround(r * std::cos(a1)), y1 = std::lround(r * std::sin(a1));
        // The control point is relative to the arc's start and the end is relative to the control
        // point. The points are rounded before they're subtracted, so rounding errors don't add up
        // and the last arc ends on the start.
        s.curve_to(cx - x0, cy - y0, x1 - cx, y1 - cy);
    }
    (void)k;
    return s;
}

// Scale and rotation are 16.16 fixed point, with 65536 as 1. At 90 degrees and scale 1, a and d
// are 0, b is 65536 and c is -65536.
Matrix rotated(double degrees, double scale, std::int32_t x, std::int32_t y) {
    const double r = degrees * std::numbers::pi / 180;
    Matrix m;
    m.a = static_cast<std::int32_t>(std::lround(std::cos(r) * scale * 65536));
    m.d = m.a;
    m.b = static_cast<std::int32_t>(std::lround(std::sin(r) * scale * 65536));
    m.c = -m.b;
    m.tx = x;
    m.ty = y;
    m.force_scale = m.force_rotate = true;
    return m;
}

}  // namespace

// Exits with 2 for wrong usage, 1 if the file can't be written and 0 otherwise.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUT.swf\n", argv[0]);
        return 2;
    }
    MovieBuilder m(10);
    m.stage(400, 300).frame_rate(24).background({24, 28, 48, 255});
    m.file_attributes(0);

    // A ground of a linear gradient, a turning square, a bouncing ball and a
    // pulsing ring.
    ShapeBuilder ground(3, 1);
    ground.bounds({0, 400 * kTw, 0, 80 * kTw});
    // A gradient is defined on a square 32768 twips wide, so this factor narrows it to the
    // ground's 8000 twips, and the offset moves its middle to the ground's middle.
    Matrix gm = Matrix::scale(400.0 * kTw / 32768, 1.0, 200 * kTw, 40 * kTw);
    gm.force_rotate = false;
    ground.fill1(ground.fill(Fill::linear({{0, {40, 120, 80, 255}}, {255, {30, 60, 140, 255}}}, gm)))
        .move_to(0, 0)
        .line_to(400 * kTw, 0)
        .line_to(0, 80 * kTw)
        .line_to(-400 * kTw, 0)
        .line_to(0, -80 * kTw);
    m.define_shape(ground);
    m.define_shape(square(2, 40 * kTw, Fill::solid({240, 180, 40, 255})));
    m.define_shape(circle(3, 24 * kTw,
                          Fill::radial({{0, {255, 255, 255, 255}}, {255, {220, 60, 60, 255}}},
                                       Matrix::scale(48.0 * kTw / 32768, 48.0 * kTw / 32768)),
                          Line{40, {90, 20, 20, 255}}));
    m.define_shape(circle(4, 30 * kTw, Fill::solid({80, 200, 255, 160}), Line{60, {255, 255, 255, 255}}));

    for (int f = 0; f < kFrames; ++f) {
        // Runs from 0 to 71/72 and stops short of 1, since that would repeat the square's first
        // position. The square turns 5 degrees a frame.
        const double t = static_cast<double>(f) / kFrames;
        Place ground_place;
        ground_place.depth = 1;
        // The first frame puts the character at its depth; later frames only move what is already
        // there, so they carry no id.
        if (f == 0) ground_place.id = 1;
        else ground_place.move = true;
        ground_place.matrix = Matrix::translate(0, 220 * kTw);

        Place sq;
        sq.depth = 2;
        if (f == 0) sq.id = 2;
        else sq.move = true;
        sq.matrix = rotated(360.0 * t, 1.0, 110 * kTw, 120 * kTw);

        Place ball;
        ball.depth = 3;
        if (f == 0) ball.id = 3;
        else ball.move = true;
        const double x = 180 + 160 * t;
        // The ball's radius is 24, so at y = 196 it touches the ground's top edge at 220. The
        // absolute sine gives two bounces, with the first peak at y = 46 in frame 18.
        const double y = 196 - 150 * std::abs(std::sin(2 * std::numbers::pi * t));
        ball.matrix = Matrix::translate(static_cast<std::int32_t>(x * kTw), static_cast<std::int32_t>(y * kTw));

        Place ring;
        ring.depth = 4;
        if (f == 0) ring.id = 4;
        else ring.move = true;
        // The scale swings between 0.2 in frame 54 and 1.0 in frame 18.
        ring.matrix = rotated(0, 0.6 + 0.4 * std::sin(2 * std::numbers::pi * t), 320 * kTw, 80 * kTw);
        CxForm tint;
        // Multipliers are 8.8 fixed point, with 256 as 1, so this one swings from 1 to 255 in step
        // with the ring's size.
        tint.mul[0] = static_cast<std::int16_t>(128 + 127 * std::sin(2 * std::numbers::pi * t));
        tint.force_mult = true;
        ring.cxform = tint;

        m.place(ground_place).place(sq).place(ball).place(ring).show_frame();
    }
    m.end();
    const Bytes file = m.compression(Compression::Zlib).build();
    // Binary mode keeps bytes that look like line ends from being translated on Windows.
    std::ofstream out(argv[1], std::ios::binary);
    out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    if (!out) {
        std::fprintf(stderr, "couldn't write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
