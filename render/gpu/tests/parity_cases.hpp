/*
 * Describes each picture as a list of pieces: closures that record commands into a CommandList
 * when handed a Kit, with an optional bounding box. Building a picture draws and registers
 * nothing; shapes are made or looked up through the Kit at recording time, so one picture can be
 * replayed on either renderer. The closures' bool asks for a coverage version, in which shapes and
 * bitmaps go through covering(), outlines turn opaque and the end of a mask records nothing.
 * Closures outlive the functions that build them, so they capture by value.
 */
#pragma once
// The pictures both renderers are held to: small cases with known answers
// (bitmap regions, linear-RGB gradients, translucent strokes over themselves,
// hairline rectangles, a large curved fill, miter joins) laid out on a 550 x 400
// stage and scaled by s, and the benchmarks' Flash-like scene (1920 x 1080, its
// blend layers left out) scaled by s.
#include "render/gpu/tests/parity_support.hpp"

namespace pennon_render_gpu::parity {

// Opaque white makes the expected colours easy to work out: red at alpha 128 over it leaves 255 *
// 127 / 255 = 127 in green and blue.
inline constexpr swf::Color kWhite{255, 255, 255, 255};

// Takes a size in pixels, already multiplied by s, and draws the same rectangle whether or not
// coverage is asked for.
inline Piece background(double w, double h) {
    return {[w, h](Kit&, CommandList& l, bool) { l.draw_rect(kWhite, scaled(w, h, 0, 0)); }, std::nullopt};
}

// `make` is called at each recording with the Kit in use, so the handle comes from the renderer
// that will draw it. A handle made for one renderer must not be stored here for the other.
inline Piece shape_piece(std::function<ShapeHandle(Kit&)> make, Matrix m, swf::Fixed8 alpha = swf::Fixed8::one()) {
    return {[make = std::move(make), m, alpha](Kit& k, CommandList& l, bool coverage) {
                Transform t = placed(m);
                // Set before covering() is applied, so that covering() sees the complete
                // transform.
                t.color_transform.a_multiply = alpha;
                l.render_shape(make(k), coverage ? covering(t) : t);
            },
            std::nullopt};
}

// A closed path of n quadratic pieces round (cx, cy), radius r, wobbling by `wobble`.
inline bs::BezPath round_path(double cx, double cy, double r, int n, double wobble, bool clockwise) {
    bs::BezPath p;
    // k counts pieces, so k + 0.5 is the angle halfway along one. With y pointing down, growing
    // angles run clockwise on screen.
    auto at = [&](double k, double rr) {
        const double a = (clockwise ? 1 : -1) * 2 * M_PI * k / n;
        return bs::Point{cx + rr * std::cos(a), cy + rr * std::sin(a)};
    };
    p.move_to(at(0, r));
    // Even pieces bend inwards and odd ones outwards, while their ends stay on radius r: with r =
    // 180 and wobble = 0.08 the control points lie at 165.6 and 194.4. When n is odd, the last
    // piece and the first both bend inwards.
    for (int k = 0; k < n; ++k) p.quad_to(at(k + 0.5, r * (1 + wobble * ((k % 2) ? 1 : -1))), at(k + 1, r));
    p.close_path();
    return p;
}

// The cases, on a stage of 550 x 400 times s.
inline std::vector<Picture> cases(double s) {
    const double W = 550 * s, H = 400 * s;
    std::vector<Picture> out;
    auto m = [s](double x, double y) { return scaled(s, s, x * s, y * s); };

    {
        // The tests find a picture by this exact name, so a renamed picture has to be renamed
        // there too.
        Picture p{"bitmap regions", {background(W, H)}};
        // A region drawn 1:1, one scaled up unsmoothed, one scaled and smoothed, one smoothed at its size
        // half a pixel off the grid.
        for (auto [region, scale, x, y, smooth] : {std::tuple{PixelRegion{16, 8, 48, 40}, 1.0, 20.0, 20.0, false},
                                                   std::tuple{PixelRegion{5, 30, 37, 62}, 3.0, 80.0, 20.0, false},
                                                   std::tuple{PixelRegion{0, 0, 64, 64}, 2.5, 200.0, 20.0, true},
                                                   std::tuple{PixelRegion{0, 0, 64, 64}, 1.0, 380.5, 20.5, true}}) {
            p.pieces.push_back({[=](Kit& k, CommandList& l, bool coverage) {
                                    // The region's own corner lands on the matrix origin, wherever
                                    // it lies in the bitmap: the 32 texels from x = 5, scaled by
                                    // 3, cover pixels 80 to 176 at s = 1.
                                    const Transform t = placed(scaled(scale * s, scale * s, x * s, y * s));
                                    // Snapping would pull the last case, at 380.5, 20.5, back onto
                                    // the grid and lose the half pixel it is there to test.
                                    l.render_bitmap(k.bitmap, coverage ? covering(t) : t, smooth, PixelSnapping::Never,
                                                    region);
                                },
                                std::nullopt});
        }
        out.push_back(std::move(p));
    }
    {
        using GI = st::GradientInterpolation;
        Picture p{"linear-RGB gradients", {background(W, H)}};
        // Each entry holds the stops (position 0 to 255, straight colour) and the box as left,
        // top, right, bottom. The two ramps with equal stops should come out flat, so any
        // variation along them is a conversion error. The translucent one gives 200 * 128 / 255 +
        // 127 = 227 in red over white.
        const std::vector<std::pair<std::vector<st::GradientRecord>, std::array<double, 4>>> ramps = {
            {{{0, {255, 0, 255, 255}}, {255, {0, 255, 0, 64}}}, {20, 20, 260, 80}},
            {{{0, {20, 40, 12, 255}}, {255, {20, 40, 12, 255}}}, {20, 100, 260, 160}},
            {{{0, {200, 100, 50, 128}}, {255, {200, 100, 50, 128}}}, {20, 180, 260, 240}},
            {{{0, {4, 0, 30, 255}}, {128, {60, 20, 2, 200}}, {255, {250, 250, 250, 255}}}, {20, 260, 260, 320}},
        };
        for (const auto& [records, r] : ramps)
            p.pieces.push_back(shape_piece(
                [records, r](Kit& k) {
                    // Both ends of the gradient share a y, so the colour depends on x alone. The
                    // box is 240 wide, so the centre of pixel 140 lies at (140.5 - 20) / 240 =
                    // 0.502 of the way.
                    return k.fill(rect_path(r[0], r[1], r[2], r[3]),
                                  linear_gradient({r[0], r[1]}, {r[2], r[1]}, records, GI::LinearRgb));
                },
                m(0, 0)));
        out.push_back(std::move(p));
    }
    {
        Picture p{"translucent strokes over themselves", {background(W, H)}};
        // Blended once over white this gives 255, 127, 127; blended twice, green and blue would
        // drop to about 63, so an overlap painted twice shows clearly.
        const st::FillStyle half_red(swf::Color{255, 0, 0, 128});
        p.pieces.push_back(shape_piece(
            [half_red](Kit& k) {
                bs::BezPath bow;  // crosses itself in the middle, with sharp joins
                bow.move_to({40, 40});
                bow.line_to({200, 160});
                bow.line_to({200, 40});
                bow.line_to({40, 160});
                bow.close_path();
                // The corners are about 53 degrees wide, so a miter reaches 1 / sin(26.6) = 2.24
                // half widths; that is within the limit of 3, and the points stay whole.
                return k.stroke(bow, {16, st::LineStyleFlag::MITER, 3}, half_red);
            },
            m(0, 0)));
        p.pieces.push_back(shape_piece(
            [half_red](Kit& k) {
                bs::BezPath loop;  // a curve through its own loop, round joins and caps
                loop.move_to({260, 160});
                loop.quad_to({520, 20}, {380, 40});
                loop.quad_to({300, 60}, {420, 180});
                return k.stroke(loop, {12, 0, 0}, half_red);
            },
            m(0, 0)));
        p.pieces.push_back(shape_piece(
            [](Kit& k) {
                bs::BezPath zig;  // translucent by its colour transform
                zig.move_to({40, 240});
                zig.line_to({200, 300});
                zig.line_to({60, 330});
                zig.line_to({180, 220});
                // The paint itself is opaque; the alpha of 100/256 passed below fades the finished
                // stroke to about 155, 155, 233 over white.
                return k.stroke(zig, {10, st::LineStyleFlag::BEVEL, 0}, st::FillStyle(swf::Color{0, 0, 200, 255}));
            },
            m(0, 0), swf::Fixed8::from_bits(100)));
        out.push_back(std::move(p));
    }
    {
        Picture p{"hairline rectangles", {background(W, H)}};
        // The second rectangle lies off the pixel grid, the third is translucent so that doubled
        // pixels would show, and the last is just one unit across.
        for (auto [x, y, w, h, c] : {std::tuple{20.0, 20.0, 100.0, 60.0, swf::Color{0, 0, 0, 255}},
                                     std::tuple{150.5, 30.25, 47.0, 91.0, swf::Color{200, 30, 30, 255}},
                                     std::tuple{30.0, 150.0, 200.0, 120.0, swf::Color{0, 0, 120, 128}},
                                     std::tuple{300.0, 40.0, 1.0, 1.0, swf::Color{0, 0, 0, 255}}}) {
            p.pieces.push_back({[=](Kit&, CommandList& l, bool coverage) {
                                    swf::Color color = c;
                                    if (coverage) color.a = 255;
                                    l.draw_line_rect(color, scaled(w * s, h * s, x * s, y * s));
                                },
                                std::nullopt});
        }
        out.push_back(std::move(p));
    }
    {
        Picture p{"large curved fill", {background(W, H)}};
        p.pieces.push_back(shape_piece(
            [](Kit& k) {
                bs::BezPath path = round_path(275, 200, 180, 24, 0.08, true);
                // A hole wound the other way, and a lobe wound the same way over the edge.
                const bs::BezPath hole = round_path(240, 190, 50, 9, 0.2, false);
                // Its centre is about 121 from the main shape's, and 121 + 90 exceeds 180, so it
                // sticks out. Under a nonzero rule the overlap winds to 2 and stays filled, while
                // the hole winds to 0.
                const bs::BezPath lobe = round_path(380, 260, 90, 11, 0.1, true);
                // The copied elements include each outline's own move and close, so the three stay
                // separate subpaths of one fill.
                for (const auto& el : hole.elements()) path.push(el);
                for (const auto& el : lobe.elements()) path.push(el);
                // In bytes this is 51, 153, 77, the colour the pinhole test compares with exactly.
                return k.fill(path, bs::Solid{{0.2f, 0.6f, 0.3f, 1}});
            },
            m(0, 0)));
        out.push_back(std::move(p));
    }
    {
        Picture p{"miter joins", {background(W, H)}};
        const st::FillStyle blue(swf::Color{20, 40, 200, 255});
        const std::uint16_t butt = 0x0040 | 0x0100;  // no caps at either end
        // The sharp turn's miter would reach 5 / sin(8.13) = 35 px from x = 160. Limit 3 cuts it
        // at 15 px and limit 1 at 5 px, while limit 10 allows 50 px and leaves it whole. The
        // second number moves each zigzag down to a row of its own.
        for (auto [limit, y] : {std::pair{3.0, 20.0}, std::pair{1.0, 140.0}, std::pair{10.0, 260.0}})
            p.pieces.push_back(shape_piece(
                [=](Kit& k) {
                    bs::BezPath z;  // a sharp turn, a right angle, an obtuse turn
                    z.move_to({20, y + 60});
                    z.line_to({160, y + 40});
                    z.line_to({20, y + 20});
                    z.line_to({60, y + 0});
                    z.line_to({60, y + 90});
                    z.line_to({200, y + 60});
                    return k.stroke(z, {10, static_cast<std::uint16_t>(st::LineStyleFlag::MITER | butt), limit}, blue);
                },
                m(0, 0)));
        out.push_back(std::move(p));
    }
    return out;
}

// The benchmarks' scene (its registered shapes in `Kit::scene_shapes`) scaled by s.
inline Picture bench_picture(const scene::Scene& made, double s) {
    Picture p{"Flash-like scene", {}};
    const Transform t = placed(scaled(s, s, 0, 0));
    // The index serves both made.items and Kit::scene_shapes, so the Kit must hold one shape per
    // item, in the same order and from the same scene.
    for (std::size_t i = 0; i < made.items.size(); ++i) {
        const auto& item = made.items[i];
        const auto& b = item.shape.shape_bounds;
        // Shape bounds are in twips, 20 to a pixel: 400 twips at s = 2 become 40 pixels.
        const std::array<double, 4> box{b.x_min.get() / 20.0 * s, b.y_min.get() / 20.0 * s, b.x_max.get() / 20.0 * s,
                                        b.y_max.get() / 20.0 * s};
        switch (item.kind) {
            case scene::Item::Kind::Fill:
                p.pieces.push_back({[i, t](Kit& k, CommandList& l, bool coverage) {
                                        l.render_shape(k.scene_shapes[i], coverage ? covering(t) : t);
                                    },
                                    box});
                break;
            case scene::Item::Kind::MaskPush:
                p.pieces.push_back({[i, t](Kit& k, CommandList& l, bool coverage) {
                                        if (coverage) return l.render_shape(k.scene_shapes[i], covering(t));
                                        // The order matters: what is drawn between push_mask and
                                        // activate_mask forms the mask, and the items after it are
                                        // clipped until the matching pop.
                                        l.push_mask();
                                        l.render_shape(k.scene_shapes[i], t);
                                        l.activate_mask();
                                    },
                                    box});
                break;
            case scene::Item::Kind::MaskPop:
                p.pieces.push_back({[i, t](Kit& k, CommandList& l, bool coverage) {
                                        if (coverage) return;
                                        l.deactivate_mask();
                                        // The mask shape is drawn again before the pop, taken from
                                        // this item's own index and not from the push, so the pop
                                        // item has to carry the same shape.
                                        l.render_shape(k.scene_shapes[i], t);
                                        l.pop_mask();
                                    },
                                    box});
                break;
        }
    }
    return p;
}

}  // namespace pennon_render_gpu::parity
