// Command lists drawn through the strip-rasterizer handler against the same
// scenes drawn by cairo: fills of every kind, strokes of every width, masks,
// blend groups of every mode, colour-transformed and rotated bitmaps.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "render/software/strip/manual_blend.hpp"
#include "render/software/tests/sdraw_support.hpp"

namespace sdraw_test::sdraw_scene_test {
namespace {

// Builds each scene twice, once as a command list for the strip rasterizer and once as direct
// cairo calls, then compares the two pixel buffers within per-scene limits. The two descriptions
// are kept in step by hand, so a shape added to the list needs its cairo twin in the same paint
// order. Draw calls take the list by move, so scenes repeated for several SIMD levels draw a copy
// each time, while cairo's pixels are taken once. Where cairo has no matching operator, the
// expected bytes are computed from the separately drawn backdrop and group instead.
constexpr int W = 160, H = 120;

// Differences are in byte steps of 0 to 255 and the limits are inclusive. Scenes fill it by
// position: {2, 64, 6.0} allows 2 inside flat areas, 64 on a single edge pixel and 6 on average
// over the edges. The mean catches a small shift of a whole outline that the generous per-pixel
// edge limit would let through.
struct Limits {
    int interior;      // largest difference away from edges
    int edge;          // largest difference on edges
    double edge_mean;  // mean difference on edges
};

// Both buffers hold W x H pixels of four bytes. The name given in `what` labels failures and also
// becomes part of the dump file names, so it should stay usable as one.
void expect_close(const std::vector<std::uint8_t>& ours, const std::vector<std::uint8_t>& theirs, Limits lim,
                  const std::string& what) {
    const scene_test::DiffStats s = scene_test::compare(ours, theirs, W, H);
    // Printed before the expectations, so the figures appear for passing scenes too, which helps
    // when choosing limits.
    if (std::getenv("SCENE_STATS"))
        std::printf("%-28s interior max %3d (%zu px)  edge max %3d mean %5.2f (%zu px)\n", what.c_str(), s.max_interior,
                    s.interior_pixels, s.max_edge, s.mean_edge, s.edge_pixels);
    // The variable's value is the directory that receives both pictures of the scene, written
    // whether or not the comparison passes.
    if (const char* dir = std::getenv("SCENE_DUMP")) {
        scene_test::dump_png(ours, W, H, (std::string(dir) + "/" + what + "_ours.png").c_str());
        scene_test::dump_png(theirs, W, H, (std::string(dir) + "/" + what + "_cairo.png").c_str());
    }
    EXPECT_LE(s.max_interior, lim.interior) << what << " worst interior pixel at " << s.worst_x << "," << s.worst_y;
    EXPECT_LE(s.max_edge, lim.edge) << what;
    EXPECT_LE(s.mean_edge, lim.edge_mean) << what;
    // Without any interior pixel the strict interior limit would hold trivially, so such a
    // comparison counts as a failure.
    EXPECT_GT(s.interior_pixels, 0u) << what;
}

// All four are opaque, so a fully covered pixel takes exactly these bytes and can be tested for
// equality.
const swf::Color kBlue{40, 90, 200, 255}, kYellow{250, 220, 30, 255}, kRed{210, 30, 40, 255}, kGreen{30, 170, 80, 255};

// A backdrop every scene starts from: a full-target rectangle and a blob.
void backdrop(pr::CommandList& list, Cairo& c) {
    // The command draws a unit square through its matrix, so scaling by W and H covers the target;
    // cairo gets the same rectangle in pixels.
    list.draw_rect(kBlue, matrix(W, 0, 0, H, 0, 0));
    c.rgba(kBlue);
    c.fill(rect_path(0, 0, W, H), Affine::identity());
    list.render_shape(shape({{blob(0, 0, 30), color_source(kYellow.r, kYellow.g, kYellow.b)}}),
                      transform(translate(55, 50)));
    c.rgba(kYellow);
    c.fill(blob(0, 0, 30), affine(translate(55, 50)));
}

TEST(SDrawScene, FillsOfEveryKind) {
    pr::CommandList list;
    Cairo c(W, H);
    backdrop(list, c);
    // Translucent solid, even-odd.
    BezPath ring = blob(0, 0, 22);
    // Both outlines end up in one path. A point inside the hole lies within two outlines, which is
    // an even count, so the even-odd rule leaves it unpainted; cairo is asked for the same rule by
    // the last argument of its fill.
    const BezPath hole = blob(0, 0, 10);
    for (const auto& el : hole.elements()) ring.push(el);
    list.render_shape(shape({{ring, color_source(200, 20, 60, 160), pr::FillRule::EvenOdd}}),
                      transform(translate(120, 35)));
    c.rgba({200, 20, 60, 160});
    c.fill(ring, affine(translate(120, 35)), true);
    // Linear, radial and focal gradients (square of 32768 mapped to about 40 px).
    const Affine g = Affine{{40.0 / 32768, 0, 0, 40.0 / 32768, 0, 0}};
    // No focal value means a linear gradient, 0 a radial one centred on the shape, and 0.6 a
    // radial one with its focus moved off centre.
    const struct {
        std::optional<float> focal;
        double x, y;
    } grads[] = {{std::nullopt, 30, 95}, {0.0f, 80, 95}, {0.6f, 130, 95}};
    for (const auto& gr : grads) {
        const pr::Matrix m = matrix(0.9f, 0.2f, -0.2f, 0.9f, gr.x, gr.y);
        list.render_shape(shape({{blob(0, 0, 20), gradient_source(gr.focal, kRed, kGreen, g)}}), transform(m));
        // The product applies g first, from gradient space to shape space, and then m to the
        // target. The gradient's half width of 16384 becomes 16384 * 40 / 32768 = 20, the size of
        // the blob, so the whole ramp is visible.
        c.gradient(gr.focal, kRed, kGreen, affine(m) * g);
        c.fill(blob(0, 0, 20), affine(m));
    }
    // A repeating, smoothed bitmap fill, rotated.
    const auto px = checker(16, 16);
    // The tile is 16 x 16 but the shape filled below is 28 x 24, so the fill has to repeat on
    // every side. The offset of -8 centres one tile on the shape's origin, and cairo gets the same
    // offset through `place`.
    const auto bm = bitmap(16, 16, px);
    const Affine place = Affine::translate(-8, -8);
    prs::PaintSource src{prs::PaintSource::Bitmap{bm, {1, 0, 0, 1, -8, -8}, true, true}};
    const pr::Matrix m = matrix(0.94f, 0.34f, -0.34f, 0.94f, 100, 60);
    list.render_shape(shape({{rect_path(-14, -12, 14, 12), src}}), transform(m));
    c.image(16, 16, px, affine(m) * place, true, true);
    c.fill(rect_path(-14, -12, 14, 12), affine(m));

    const auto theirs = c.pixels();
    for (auto level : sc::simd::supported_levels()) {
        // Drawing consumes the list, so each level works on its own copy of the same scene.
        pr::CommandList copy = list;
        expect_close(draw(std::move(copy), W, H, {level}), theirs, {2, 64, 6.0},
                     std::string("fills_") + std::string(sc::simd::name(level)));
    }
}

TEST(SDrawScene, StrokesOfEveryWidth) {
    pr::CommandList list;
    Cairo c(W, H);
    list.draw_rect({255, 255, 255, 255}, matrix(W, 0, 0, H, 0, 0));
    c.rgba({255, 255, 255, 255});
    c.fill(rect_path(0, 0, W, H), Affine::identity());
    c.rgba({0, 0, 0, 255});
    // Hairlines: a line and a line rectangle, on pixel centres.
    list.draw_line({0, 0, 0, 255}, matrix(60, 0, 0, 1, 10, 8));
    // The command's line runs from (10, 8) to (70, 8); cairo needs half a pixel added to both
    // coordinates to cover the same single row of pixels.
    c.stroke(
        [] {
            BezPath p;
            p.move_to({10.5, 8.5});
            p.line_to({70.5, 8.5});
            return p;
        }(),
        Affine::identity(), 1, CAIRO_LINE_CAP_ROUND, CAIRO_LINE_JOIN_ROUND);
    // The same half pixel applies here: a 40 x 20 box at (90, 5) corresponds to an outline from
    // (90.5, 5.5) to (130.5, 25.5).
    list.draw_line_rect({0, 0, 0, 255}, matrix(40, 0, 0, 20, 90, 5));
    c.stroke(rect_path(90.5, 5.5, 130.5, 25.5), Affine::identity(), 1, CAIRO_LINE_CAP_ROUND, CAIRO_LINE_JOIN_ROUND);
    // Hinted widths 1, 2, 3 and 6 px: curves, diagonals, and axis-aligned lines on the snapped grid.
    struct Case {
        float width;
        prs::raster::Cap cap;
        prs::raster::Join join;
        cairo_line_cap_t ccap;
        cairo_line_join_t cjoin;
        bool hinted = true;  // unhinted 1.5 px: a thin stroke, never snapped
    };
    const Case cases[] = {
        {1, prs::raster::Cap::Round, prs::raster::Join::round(), CAIRO_LINE_CAP_ROUND, CAIRO_LINE_JOIN_ROUND},
        {1.5f, prs::raster::Cap::Round, prs::raster::Join::round(), CAIRO_LINE_CAP_ROUND, CAIRO_LINE_JOIN_ROUND, false},
        {2, prs::raster::Cap::Round, prs::raster::Join::round(), CAIRO_LINE_CAP_ROUND, CAIRO_LINE_JOIN_ROUND},
        {3, prs::raster::Cap::Square, prs::raster::Join::bevel(), CAIRO_LINE_CAP_SQUARE, CAIRO_LINE_JOIN_BEVEL},
        {6, prs::raster::Cap::Butt, prs::raster::Join::miter(4), CAIRO_LINE_CAP_BUTT, CAIRO_LINE_JOIN_MITER},
    };
    // Each case takes one row, with its zigzag on the left and its box on the right. The rows
    // start at 36, 53, 70, 87 and 104, and the ink check below repeats this 36 and the step of 17.
    double y = 36;
    for (const Case& k : cases) {
        BezPath zig;
        zig.move_to({10, y});
        zig.line_to({30, y + 12});
        zig.quad_to({50, y - 10}, {70, y + 8});
        zig.line_to({90, y - 4});
        list.render_shape(shape({}, {{zig, color_source(0, 0, 0), k.width, k.cap, k.join, k.hinted}}),
                          transform(translate(0, 0)));
        c.stroke(zig, Affine::identity(), k.width, k.ccap, k.cjoin);
        // An axis-aligned rectangle outline placed where the snapping keeps it.
        const double off = std::fmod(k.width, 2.0) == 1.0 ? 0.5 : 0.0;
        // Odd widths are centred on half pixels and even ones on whole pixels, so both sides of
        // the line meet pixel borders: width 3 at 110.5 covers 109 to 112, width 2 at 110 covers
        // 109 to 111. The unhinted 1.5 gets no offset, since its remainder is 1.5 and not 1.
        const BezPath box = rect_path(110 + off, y - 6 + off, 150 + off, y + 6 + off);
        list.render_shape(shape({}, {{box, color_source(0, 0, 0), k.width, k.cap, k.join, k.hinted}}),
                          transform(translate(0, 0)));
        c.stroke(box, Affine::identity(), k.width, k.ccap, k.cjoin);
        y += 17;
    }
    const auto theirs = c.pixels();
    for (auto level : sc::simd::supported_levels()) {
        pr::CommandList copy = list;
        const auto ours = draw(std::move(copy), W, H, {level});
        // The scene is only black on white, so away from edges no difference at all is allowed.
        expect_close(ours, theirs, {0, 96, 4.0}, std::string("strokes_") + std::string(sc::simd::name(level)));
        // Each band of strokes lays down as much ink as cairo's, within 5%.
        for (int band = 0; band < 6; ++band) {
            // Band 0 holds the hairlines in rows 0 to 26; bands 1 to 5 follow the five cases. Band
            // 1 starts at 36 - 14 = 22 and ends before 50, band 5 runs from 90 to 117. Bands are
            // 28 rows high but 17 apart, so neighbours share 11 rows and one bad stroke can fail
            // two of them.
            const int y0 = band == 0 ? 0 : 36 + 17 * (band - 1) - 14, y1 = band == 0 ? 27 : std::min(H, y0 + 28);
            double a = 0, b = 0;
            for (int yy = y0; yy < y1; ++yy)
                for (int x = 0; x < W; ++x) {
                    // On a white ground, 255 minus the value is the ink laid down. The red channel
                    // is enough because the scene is grey.
                    a += 255 - ours[(static_cast<std::size_t>(yy) * W + x) * 4];
                    b += 255 - theirs[(static_cast<std::size_t>(yy) * W + x) * 4];
                }
            // Summed ink shows strokes that are uniformly too thin or too heavy, even when each
            // pixel stays within the edge limit. It compares totals, so it says nothing about
            // where the ink lies.
            EXPECT_NEAR(a / b, 1.0, 0.05) << "band " << band;
        }
    }
}

TEST(SDrawScene, AMaskCoversWhatAnyOfItsShapesCoversWhateverTheirWinding) {
    // Two shapes wound opposite ways overlapping in 60..90 x 50..80, and one
    // shape whose two fills are wound opposite ways and overlap in 110..130 x
    // 20..40: each mask shape's coverage counts, the overlaps included.
    const BezPath a = rect_path(20, 20, 90, 80);
    // The first x is larger than the second, which reverses the winding while covering 60..130 x
    // 50..100.
    const BezPath b = rect_path(130, 50, 60, 100);  // the other way round
    const BezPath c1 = rect_path(100, 10, 130, 40), c2 = rect_path(150, 20, 110, 60);
    pr::CommandList list;
    Cairo c(W, H);
    backdrop(list, c);
    list.push_mask();
    list.render_shape(shape({{a, color_source(0, 0, 0)}}), transform(translate(0, 0)));
    list.render_shape(shape({{b, color_source(0, 0, 0)}}), transform(translate(0, 0)));
    // The two fills differ in colour on purpose of coverage alone: the expected picture depends on
    // neither colour.
    list.render_shape(shape({{c1, color_source(0, 0, 0)}, {c2, color_source(9, 9, 9)}}), transform(translate(0, 0)));
    list.activate_mask();
    list.draw_rect(kRed, matrix(W, 0, 0, H, 0, 0));
    list.deactivate_mask();
    list.pop_mask();
    c.rgba(kRed);
    // Each path is filled by itself in opaque red, so overlaps are simply painted twice and the
    // result is the union, whatever the winding.
    for (const BezPath* p : {&a, &b, &c1, &c2}) c.fill(*p, Affine::identity());

    const auto ours = draw(std::move(list), W, H);
    auto at = [&](int x, int y) {
        const std::size_t i = (static_cast<std::size_t>(y) * W + x) * 4;
        return swf::Color{ours[i], ours[i + 1], ours[i + 2], ours[i + 3]};
    };
    // The first two points lie in the overlaps, where opposite windings would cancel to zero if
    // they were summed, leaving the backdrop visible. The other two lie in only one shape each,
    // (30, 30) in a and (125, 90) in b.
    for (auto [x, y] : {std::pair{75, 65}, std::pair{120, 30}, std::pair{30, 30}, std::pair{125, 90}})
        EXPECT_EQ(at(x, y), kRed) << x << "," << y;
    // This point is outside all mask shapes and the yellow blob, so the red rectangle must not
    // reach it.
    EXPECT_EQ(at(5, 110), kBlue);
    expect_close(ours, c.pixels(), {2, 64, 6.0}, "mask wound both ways");
}

TEST(SDrawScene, ClipMasksAndAlphaMasks) {
    pr::CommandList list;
    Cairo c(W, H);
    backdrop(list, c);
    // A clip mask: a blob clips a red rectangle; a mask nested in its content
    // clips a green one to the intersection of both outlines.
    const pr::Matrix mm = translate(60, 60);
    list.push_mask();
    list.render_shape(shape({{blob(0, 0, 35), color_source(0, 0, 0)}}), transform(mm));
    list.activate_mask();
    list.render_shape(shape({{rect_path(0, 0, W, H), color_source(kRed.r, kRed.g, kRed.b)}}),
                      transform(translate(0, 0)));
    // Pushed while the blob's mask is active, so the green content is limited by both masks. Its
    // own mask spans 50..110 x 30..60.
    list.push_mask();
    list.draw_rect({0, 0, 0, 255}, matrix(60, 0, 0, 30, 50, 30));
    list.activate_mask();
    list.render_shape(shape({{rect_path(0, 0, W, H), color_source(kGreen.r, kGreen.g, kGreen.b)}}),
                      transform(translate(0, 0)));
    list.deactivate_mask();
    // Mask shapes are listed again between deactivating and popping, here and for the outer blob.
    // The cairo side has no counterpart, so these black shapes must leave no mark on the picture.
    list.draw_rect({0, 0, 0, 255}, matrix(60, 0, 0, 30, 50, 30));
    list.pop_mask();
    list.deactivate_mask();
    list.render_shape(shape({{blob(0, 0, 35), color_source(0, 0, 0)}}), transform(mm));
    list.pop_mask();
    cairo_save(c.cr);
    c.path(blob(0, 0, 35), affine(mm));
    cairo_clip(c.cr);
    c.rgba(kRed);
    c.fill(rect_path(0, 0, W, H), Affine::identity());
    // A cairo clip can only shrink within a saved state, so the second clip intersects the first,
    // and the two restores undo them in reverse order before the alpha mask is drawn.
    cairo_save(c.cr);
    c.path(rect_path(50, 30, 110, 60), Affine::identity());
    cairo_clip(c.cr);
    c.rgba(kGreen);
    c.fill(rect_path(0, 0, W, H), Affine::identity());
    cairo_restore(c.cr);
    cairo_restore(c.cr);

    // An alpha mask: a gradient's alpha masks a solid rectangle.
    pr::CommandList maskee, mask;
    maskee.draw_rect({120, 0, 160, 255}, matrix(50, 0, 0, 90, 105, 15));
    const Affine g = Affine{{50.0 / 32768, 0, 0, 50.0 / 32768, 0, 0}};
    // The mask covers the same 105..155 x 15..105 as the maskee. Its gradient spans 50 px, so
    // alpha falls from full at x = 105 through about half at 130 to none at 155.
    mask.render_shape(
        shape({{rect_path(-25, -45, 25, 45), gradient_source(std::nullopt, {0, 0, 0, 255}, {0, 0, 0, 0}, g)}}),
        transform(translate(130, 60)));
    list.render_alpha_mask(std::move(maskee), std::move(mask));
    cairo_push_group(c.cr);
    c.rgba({120, 0, 160, 255});
    c.fill(rect_path(105, 15, 155, 105), Affine::identity());
    cairo_pop_group_to_source(c.cr);
    cairo_pattern_t* mp = cairo_pattern_create_linear(-16384, 0, 16384, 0);
    cairo_pattern_add_color_stop_rgba(mp, 0, 0, 0, 0, 1);
    cairo_pattern_add_color_stop_rgba(mp, 1, 0, 0, 0, 0);
    cairo_matrix_t m = scene_test::cairo_of(affine(translate(130, 60)) * g);
    // A cairo pattern matrix maps user space to pattern space, the opposite of a placement, so the
    // placement has to be inverted.
    cairo_matrix_invert(&m);
    cairo_pattern_set_matrix(mp, &m);
    // The inverted matrix starts from target pixels, which is only right when user space and
    // target pixels coincide.
    cairo_identity_matrix(c.cr);
    cairo_save(c.cr);
    // A cairo gradient continues with its end colours past both ends, so the clip supplies the
    // outline of the mask shape.
    c.path(rect_path(-25, -45, 25, 45), affine(translate(130, 60)));
    cairo_clip(c.cr);
    cairo_mask(c.cr, mp);
    cairo_restore(c.cr);
    cairo_pattern_destroy(mp);

    expect_close(draw(std::move(list), W, H), c.pixels(), {3, 64, 6.0}, "masks");
}

// Flash's arithmetic for the modes cairo has no operator for, on premultiplied bytes.
void reference_combine(std::vector<std::uint8_t>& back, const std::vector<std::uint8_t>& src, pr::BlendMode mode) {
    // Changes `back` in place and reads `src` at the same offsets, so both must have the same
    // size, a multiple of four bytes.
    for (std::size_t i = 0; i < back.size(); i += 4) {
        std::uint8_t* d = &back[i];
        const std::uint8_t* s = &src[i];
        // Both alphas are read before anything is written, because the result's alpha replaces
        // d[3] while the formulas need the old value.
        const int sa = s[3], da = d[3];
        if (mode == pr::BlendMode::Subtract) {
            // Colour stops at 0 instead of wrapping: 40 - 230 gives 0. Alpha is still joined as in
            // ordinary source-over.
            for (int k = 0; k < 3; ++k) d[k] = static_cast<std::uint8_t>(std::max(0, d[k] - s[k]));
            d[3] = static_cast<std::uint8_t>(sa + (255 - sa) * da / 255);
        } else if (mode == pr::BlendMode::Invert) {
            // The source's colour counts only where the backdrop is not opaque. With da = 255, sa
            // = 200 and d = 40 the sum is 55 * 40 + 215 * 200 + 127 = 45327, and dividing by 255
            // gives 177. Adding 127 rounds to the nearest value.
            for (int k = 0; k < 3; ++k)
                d[k] =
                    static_cast<std::uint8_t>(((255 - da) * s[k] + (255 - sa) * d[k] + (da - d[k]) * sa + 127) / 255);
            d[3] = static_cast<std::uint8_t>(sa + (255 - sa) * da / 255);
        } else {
            // Alpha and Erase arrive here. They use the library's own combine on one pixel at a
            // time, so these scenes check that a drawn group agrees with that function.
            std::vector<std::uint8_t> one(d, d + 4);
            prs::strata::combine(one, std::span<const std::uint8_t>(s, 4), mode);
            std::copy(one.begin(), one.end(), d);
        }
    }
}

// Normal and Layer rely on the default. A mode added to the test needs either a case here or a
// place in the reference_combine branch, otherwise it is compared with plain source-over.
cairo_operator_t cairo_op(pr::BlendMode m) {
    switch (m) {
        case pr::BlendMode::Multiply: return CAIRO_OPERATOR_MULTIPLY;
        case pr::BlendMode::Screen: return CAIRO_OPERATOR_SCREEN;
        case pr::BlendMode::Lighten: return CAIRO_OPERATOR_LIGHTEN;
        case pr::BlendMode::Darken: return CAIRO_OPERATOR_DARKEN;
        case pr::BlendMode::Difference: return CAIRO_OPERATOR_DIFFERENCE;
        case pr::BlendMode::Add: return CAIRO_OPERATOR_ADD;
        case pr::BlendMode::Overlay: return CAIRO_OPERATOR_OVERLAY;
        case pr::BlendMode::HardLight: return CAIRO_OPERATOR_HARD_LIGHT;
        default: return CAIRO_OPERATOR_OVER;
    }
}

// The group's content: a translucent and an opaque shape over the backdrop's edge.
void group_content(pr::CommandList& list, Cairo& c) {
    // The blob reaches from the yellow backdrop blob onto the blue, and the opaque square overlaps
    // the translucent blob, so each mode meets several colour and alpha pairs.
    list.render_shape(shape({{blob(0, 0, 28), color_source(230, 120, 20, 200)}}), transform(translate(80, 60)));
    c.rgba({230, 120, 20, 200});
    c.fill(blob(0, 0, 28), affine(translate(80, 60)));
    list.render_shape(shape({{rect_path(0, 0, 40, 40), color_source(20, 200, 220)}}), transform(translate(100, 20)));
    c.rgba({20, 200, 220, 255});
    c.fill(rect_path(0, 0, 40, 40), affine(translate(100, 20)));
}

TEST(SDrawScene, BlendGroupsOfEveryMode) {
    using M = pr::BlendMode;
    const M modes[] = {M::Normal, M::Layer,    M::Multiply, M::Screen, M::Lighten, M::Darken,  M::Difference,
                       M::Add,    M::Subtract, M::Invert,   M::Alpha,  M::Erase,   M::Overlay, M::HardLight};
    // Runs parallel to `modes` and is read with the same index, so both arrays must change
    // together.
    const char* names[] = {"Normal", "Layer",    "Multiply", "Screen", "Lighten", "Darken",  "Difference",
                           "Add",    "Subtract", "Invert",   "Alpha",  "Erase",   "Overlay", "HardLight"};
    for (std::size_t k = 0; k < std::size(modes); ++k) {
        const M mode = modes[k];
        // A transparent target (a cache entry) so that Alpha and Erase take effect.
        pr::CommandList list, group;
        Cairo c(W, H);
        backdrop(list, c);
        Cairo g(W, H);
        group_content(group, g);
        // The bounds are in twentieths of a pixel, x range first: 160 * 20 = 3200 and 120 * 20 =
        // 2400 span the whole target, so they cut nothing off.
        list.blend(std::move(group), pr::RenderBlendMode{mode, nullptr}, {{0}, {W * 20}, {0}, {H * 20}});
        std::vector<std::uint8_t> theirs;
        if (mode == M::Subtract || mode == M::Invert || mode == M::Alpha || mode == M::Erase) {
            theirs = c.pixels();
            reference_combine(theirs, g.pixels(), mode);
        } else {
            // The group was drawn on a surface as large as the target, so it has to be painted
            // without scale or offset for pixels to line up.
            cairo_identity_matrix(c.cr);
            cairo_set_source_surface(c.cr, g.surf, 0, 0);
            cairo_set_operator(c.cr, cairo_op(mode));
            cairo_paint(c.cr);
            theirs = c.pixels();
        }
        // Overlay and HardLight mix in float; Alpha keeps the backdrop exactly
        // where the group has no coverage, so edges flip between the two.
        const bool float_mix = mode == M::Overlay || mode == M::HardLight;
        // A flipped Alpha edge pixel can be off by the full 255, so there only the interior limit
        // and the mean of 12 constrain the result.
        const Limits lim = mode == M::Alpha ? Limits{1, 255, 12.0} : Limits{float_mix ? 6 : 3, 64, 7.0};
        expect_close(draw(std::move(list), W, H, {.transparent = true}), theirs, lim, std::string("blend_") + names[k]);
    }
}

TEST(SDrawScene, NestedBlendGroups) {
    // A Multiply group holding a Screen group and a Normal group holding a Difference group.
    pr::CommandList list, outer, inner, normal, diff;
    Cairo c(W, H);
    backdrop(list, c);
    cairo_push_group(c.cr);
    outer.render_shape(shape({{blob(0, 0, 30), color_source(200, 80, 200)}}), transform(translate(70, 50)));
    c.rgba({200, 80, 200, 255});
    c.fill(blob(0, 0, 30), affine(translate(70, 50)));
    cairo_push_group(c.cr);
    inner.render_shape(shape({{rect_path(0, 0, 50, 40), color_source(60, 120, 30, 180)}}),
                       transform(translate(60, 40)));
    c.rgba({60, 120, 30, 180});
    c.fill(rect_path(0, 0, 50, 40), affine(translate(60, 40)));
    cairo_pop_group_to_source(c.cr);
    cairo_set_operator(c.cr, CAIRO_OPERATOR_SCREEN);
    cairo_paint(c.cr);
    cairo_set_operator(c.cr, CAIRO_OPERATOR_OVER);
    // The inner group is moved into the outer one before the outer is moved into the list; nothing
    // may be added to a group after its move.
    outer.blend(std::move(inner), pr::RenderBlendMode{pr::BlendMode::Screen, nullptr}, {{0}, {W * 20}, {0}, {H * 20}});
    cairo_pop_group_to_source(c.cr);
    cairo_set_operator(c.cr, CAIRO_OPERATOR_MULTIPLY);
    cairo_paint(c.cr);
    // The operator stays set after painting and a newly pushed cairo group inherits it, so it goes
    // back to source-over before the next shape is drawn.
    cairo_set_operator(c.cr, CAIRO_OPERATOR_OVER);
    list.blend(std::move(outer), pr::RenderBlendMode{pr::BlendMode::Multiply, nullptr}, {{0}, {W * 20}, {0}, {H * 20}});

    diff.render_shape(shape({{blob(0, 0, 25), color_source(255, 255, 255)}}), transform(translate(120, 80)));
    normal.blend(std::move(diff), pr::RenderBlendMode{pr::BlendMode::Difference, nullptr},
                 {{0}, {W * 20}, {0}, {H * 20}});
    list.blend(std::move(normal), pr::RenderBlendMode{pr::BlendMode::Normal, nullptr}, {{0}, {W * 20}, {0}, {H * 20}});
    // Only the Difference group has a cairo counterpart; the Normal group around it has none. The
    // white blob must therefore differ against the real backdrop, giving (215, 165, 55) over plain
    // blue. Were the Normal group composed by itself first, the blob would stay white.
    cairo_push_group(c.cr);
    c.rgba({255, 255, 255, 255});
    c.fill(blob(0, 0, 25), affine(translate(120, 80)));
    cairo_pop_group_to_source(c.cr);
    cairo_set_operator(c.cr, CAIRO_OPERATOR_DIFFERENCE);
    cairo_paint(c.cr);

    expect_close(draw(std::move(list), W, H), c.pixels(), {2, 64, 7.0}, "nested_blends");
}

// Straight colour under a colour transform, as a reference for tinted bitmaps.
std::vector<std::array<std::uint8_t, 4>> tinted(const std::vector<std::array<std::uint8_t, 4>>& px,
                                                const swf::ColorTransform& ct) {
    // Multipliers are in 256ths and additions in byte steps, with the clamp last: 200 * 128 / 256
    // = 100, while 230 * 1 + 40 = 270 becomes 255.
    std::vector<std::array<std::uint8_t, 4>> out;
    const float m[4] = {ct.r_multiply.get() / 256.0f, ct.g_multiply.get() / 256.0f, ct.b_multiply.get() / 256.0f,
                        ct.a_multiply.get() / 256.0f};
    const int a[4] = {ct.r_add, ct.g_add, ct.b_add, ct.a_add};
    for (const auto& p : px) {
        std::array<std::uint8_t, 4> q;
        for (int k = 0; k < 4; ++k)
            q[k] = static_cast<std::uint8_t>(std::clamp(std::lround(p[k] * m[k] + a[k]), 0L, 255L));
        out.push_back(q);
    }
    return out;
}

TEST(SDrawScene, ColourTransformedAndRotatedBitmaps) {
    const auto px = checker(24, 20);
    const auto bm = bitmap(24, 20, px);
    struct Case {
        const char* name;
        pr::Matrix m;
        swf::ColorTransform ct;
        bool smooth;
    };
    const Case cases[] = {
        {"plain", translate(20, 10), {}, false},
        {"halved", translate(60, 10), color_transform({128, 128, 128, 128}, {0, 0, 0, 0}), false},
        {"added_aligned", translate(100, 10), color_transform({256, 200, 256, 256}, {40, 0, -30, 0}), false},
        {"added_rotated", matrix(1.6f, 0.9f, -0.9f, 1.6f, 50, 50), color_transform({200, 256, 256, 256}, {0, 50, 0, 0}),
         true},
        {"rotated_smoothed", matrix(0.7f, -0.7f, 0.7f, 0.7f, 110, 80), {}, true},
        {"scaled_nearest", matrix(2.0f, 0, 0, 1.5f, 10, 80), {}, false},
    };
    for (const Case& k : cases) {
        pr::CommandList list;
        Cairo c(W, H);
        backdrop(list, c);
        // Snapping is off so that the bitmap stays exactly where the matrix puts it, as it does in
        // the reference.
        list.render_bitmap(bm, transform(k.m, k.ct), k.smooth, pr::PixelSnapping::Never,
                           pr::PixelRegion::for_whole_size(24, 20));
        // The reference transforms the texels first and samples them afterwards, so smoothing
        // mixes colours that are already tinted and clamped.
        c.image(24, 20, tinted(px, k.ct), affine(k.m), k.smooth, false);
        c.fill(rect_path(0, 0, 24, 20), affine(k.m));
        // Nearest sampling of a scaled bitmap picks the other texel where a
        // sample falls on a texel edge.
        const int interior = k.m.a == 2.0f ? 6 : k.smooth ? 3 : 1;
        // The looser interior limit of 6 is chosen by the horizontal scale being exactly 2, which
        // only "scaled_nearest" has; changing that matrix would drop the case to 1. Smoothed cases
        // get 3 and the remaining ones 1.
        expect_close(draw(std::move(list), W, H), c.pixels(), {interior, 64, 6.0}, std::string("bitmap_") + k.name);
    }
}

}  // namespace
}  // namespace sdraw_test::sdraw_scene_test
