// A movie written with the SWF builder (fills of every kind, a clip-depth mask,
// nested sprites) drawn by the CPU renderer through the stage's command list,
// against cairo drawing the same shapes under the same matrices.
#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/render_display/render_frame.hpp"
#include "core/timeline/tests/harness.hpp"
#include "render/software/backend/software_backend.hpp"
#include "strata/cpu/tests/scene_both.hpp"

namespace cairo_compare_test {

namespace {

using pennon_timeline::testing::TimelinePlayer;
namespace pr = pennon_render;
namespace rd = pennon_render_display;

// Both pictures are 240 by 180 pixels; at 20 twips a pixel that is 4800 by 3600 twips, the range
// the placements below have to fit in.
constexpr int W = 240, H = 180;
constexpr std::uint16_t kBitmapId = 10;
constexpr int kChecker = 4;

// An outline in twips: straight and quadratic edges from a start point.
struct Outline {
    // Points are absolute, so a reader of the list needs the end of the previous edge to get a
    // delta. Straight edges leave cx and cy at 0, which shape() can still take into its maxima
    // because those start at 0.
    struct Edge {
        bool curve;
        std::int32_t cx, cy, x, y;  // absolute; cx, cy only for curves
    };
    std::int32_t x0, y0;
    std::vector<Edge> edges;
};

// The last edge returns to the start, so the outline closes itself without help from the shape
// builder.
Outline rect(std::int32_t w, std::int32_t h) {
    return {0, 0, {{false, 0, 0, w, 0}, {false, 0, 0, w, h}, {false, 0, 0, 0, h}, {false, 0, 0, 0, 0}}};
}

// A rounded diamond of "radius" r around (r, r).
Outline blob(std::int32_t r) {
    const std::int32_t c = r;
    // Starts at the rightmost point and runs through the bottom, left and top, with each control
    // point on a corner of the enclosing square. For r = 600 the first curve goes from (1200, 600)
    // by control (1200, 1200) to (600, 1200).
    return {c + r,
            c,
            {{true, c + r, c + r, c, c + r},
             {true, c - r, c + r, c - r, c},
             {true, c - r, c - r, c, c - r},
             {true, c + r, c - r, c + r, c}}};
}

// Turns absolute points into the builder's deltas. The outline must close itself and stay at or
// above zero on both axes, since the lower bounds are written as 0.
swfbuild::ShapeBuilder shape(std::uint16_t id, const Outline& o, const swfbuild::Fill& fill) {
    swfbuild::ShapeBuilder s(4, id);
    std::int32_t x_max = 0, y_max = 0;
    for (const auto& e : o.edges) {
        // Control points count too: a quadratic curve stays within the hull of its points, so the
        // bounds enclose it without solving for its extremes. blob(600) gives 0 to 1200 both ways.
        x_max = std::max({x_max, e.x, e.cx});
        y_max = std::max({y_max, e.y, e.cy});
    }
    s.bounds({0, x_max, 0, y_max});
    const auto f = s.fill(fill);
    s.move_to(o.x0, o.y0).fill1(f);
    std::int32_t px = o.x0, py = o.y0;
    for (const auto& e : o.edges) {
        // The control point is relative to the pen, the end point to the control point. The first
        // curve of blob(600) becomes (0, 600) and then (-600, 0).
        if (e.curve) s.curve_to(e.cx - px, e.cy - py, e.x - e.cx, e.y - e.cy);
        else s.line_to(e.x - px, e.y - py);
        px = e.x;
        py = e.y;
    }
    return s;
}

cairo_matrix_t cairo_of(const swfbuild::Matrix& m) {
    cairo_matrix_t out;
    // The four factors are 16.16 fixed point, hence the division. The translation stays in twips
    // because the cairo scene is scaled to twips as a whole.
    cairo_matrix_init(&out, m.a / 65536.0, m.b / 65536.0, m.c / 65536.0, m.d / 65536.0, m.tx, m.ty);
    return out;
}

swfbuild::Matrix rotate_scale(double degrees, double s, std::int32_t x, std::int32_t y) {
    const double r = degrees * 3.14159265358979323846 / 180.0;
    swfbuild::Matrix m;
    m.a = static_cast<std::int32_t>(std::lround(std::cos(r) * s * 65536.0));
    m.b = static_cast<std::int32_t>(std::lround(std::sin(r) * s * 65536.0));
    // Taken from the rounded b and a, so both axes keep exactly the same length and stay at right
    // angles after rounding.
    m.c = -m.b;
    m.d = m.a;
    m.tx = x;
    m.ty = y;
    return m;
}

std::vector<std::uint8_t> checker_rgba() {
    std::vector<std::uint8_t> px;
    for (int y = 0; y < kChecker; ++y)
        for (int x = 0; x < kChecker; ++x) {
            // The top left pixel is a light one. Alpha is 255 throughout, so the same bytes serve
            // as straight and as premultiplied colour.
            const bool dark = (x + y) % 2 != 0;
            const std::uint8_t c[4] = {static_cast<std::uint8_t>(dark ? 30 : 240),
                                       static_cast<std::uint8_t>(dark ? 60 : 200),
                                       static_cast<std::uint8_t>(dark ? 160 : 40), 255};
            px.insert(px.end(), c, c + 4);
        }
    return px;
}

// The movie's one bitmap, for its bitmap fill.
class CheckerBitmaps final : public pr::BitmapSource {
public:
    std::optional<pr::BitmapExtent> bitmap_size(std::uint16_t id) override {
        if (id != kBitmapId) return std::nullopt;
        return pr::BitmapExtent{kChecker, kChecker};
    }
    // Registers the checker on the first request and hands out the same handle afterwards,
    // whichever backend is passed. One object therefore belongs to one backend.
    std::optional<pr::BitmapHandle> bitmap_handle(std::uint16_t id, pr::BitmapBackend& backend) override {
        if (id != kBitmapId) return std::nullopt;
        if (!handle_) {
            auto made =
                backend.register_bitmap(pr::Bitmap::make(kChecker, kChecker, pr::BitmapFormat::Rgba, checker_rgba()));
            // handle_ stays empty after a failure, so the next request tries to register again.
            if (!made) return std::nullopt;
            handle_ = *made;
        }
        return handle_;
    }

private:
    pr::BitmapHandle handle_;
};

// Cairo in twips over the same picture.
class CairoScene {
public:
    CairoScene() : surface_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, W, H)), cr_(cairo_create(surface_)) {
        // White matches the background given to render_frame. It also makes the surface opaque, so
        // the colours read back at the end need no division by alpha.
        cairo_set_source_rgb(cr_, 1, 1, 1);
        cairo_paint(cr_);
        cairo_scale(cr_, 1.0 / 20.0, 1.0 / 20.0);
    }
    ~CairoScene() {
        cairo_destroy(cr_);
        cairo_surface_destroy(surface_);
    }
    cairo_t* cr() { return cr_; }

    // Only sets the current path. Cairo converts points to device space as they are added, so the
    // path keeps its place when the matrix is restored afterwards; the mask depends on that.
    void path(const Outline& o) {
        cairo_new_path(cr_);
        cairo_move_to(cr_, o.x0, o.y0);
        double px = o.x0, py = o.y0;
        for (const auto& e : o.edges) {
            if (e.curve) {
                // Cairo has only cubic curves. A quadratic one becomes the same curve as a cubic
                // with controls two thirds of the way from each end to the quadratic control. From
                // (600, 300) by (600, 600) to (300, 600), these are (600, 500) and (500, 600).
                cairo_curve_to(cr_, px + (e.cx - px) * 2.0 / 3.0, py + (e.cy - py) * 2.0 / 3.0,
                               e.x + (e.cx - e.x) * 2.0 / 3.0, e.y + (e.cy - e.y) * 2.0 / 3.0, e.x, e.y);
            } else {
                cairo_line_to(cr_, e.x, e.y);
            }
            px = e.x;
            py = e.y;
        }
        cairo_close_path(cr_);
    }

    // Fills the outline under the current matrix with the fill as the builder wrote it.
    void fill(const Outline& o, const swfbuild::Fill& f) {
        cairo_pattern_t* p = nullptr;
        if (f.type == 0x00) {
            p = cairo_pattern_create_rgba(f.color.r / 255.0, f.color.g / 255.0, f.color.b / 255.0, f.color.a / 255.0);
        } else if (f.type == 0x40 || f.type == 0x42) {
            const auto px = checker_rgba();
            cairo_surface_t* img = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kChecker, kChecker);
            // Direct writes to the pixels have to sit between this flush and the mark_dirty call,
            // or cairo may work from stale contents.
            cairo_surface_flush(img);
            auto* d = cairo_image_surface_get_data(img);
            const int stride = cairo_image_surface_get_stride(img);
            for (int y = 0; y < kChecker; ++y)
                for (int x = 0; x < kChecker; ++x) {
                    const auto* s = &px[static_cast<std::size_t>(y * kChecker + x) * 4];
                    // ARGB32 is a native-endian word with alpha on top, so a dark pixel (30, 60,
                    // 160) is stored as 0xFF1E3CA0. The stride is in bytes and is added before the
                    // cast.
                    reinterpret_cast<std::uint32_t*>(d + y * stride)[x] =
                        std::uint32_t{s[3]} << 24 | std::uint32_t{s[0]} << 16 | std::uint32_t{s[1]} << 8 | s[2];
                }
            cairo_surface_mark_dirty(img);
            p = cairo_pattern_create_for_surface(img);
            // The pattern holds its own reference to the image, so this one can be dropped at
            // once.
            cairo_surface_destroy(img);
            cairo_pattern_set_extend(p, CAIRO_EXTEND_REPEAT);
            cairo_pattern_set_filter(p, f.type == 0x42 ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_BILINEAR);
        } else {
            // Gradients are laid out in their own square, 16384 each way from the centre, and the
            // fill matrix brings that to the shape. A focal value of 0.5 starts the radial at x =
            // 8192.
            if (f.type == 0x10) p = cairo_pattern_create_linear(-16384, 0, 16384, 0);
            else if (f.type == 0x12) p = cairo_pattern_create_radial(0, 0, 0, 0, 0, 16384);
            else p = cairo_pattern_create_radial(f.focal * 16384.0, 0, 0, 0, 0, 16384);
            for (const auto& s : f.stops)
                cairo_pattern_add_color_stop_rgba(p, s.ratio / 255.0, s.color.r / 255.0, s.color.g / 255.0,
                                                  s.color.b / 255.0, s.color.a / 255.0);
            cairo_pattern_set_extend(p, CAIRO_EXTEND_PAD);
        }
        if (f.type != 0x00) {
            cairo_matrix_t m = cairo_of(f.matrix);
            // The fill matrix leads from pattern to shape, while cairo wants the way from shape to
            // pattern. With fit_box, shape x = 0 inverts to (0 - 800) * 32768 / 1600 = -16384, the
            // start of the linear gradient.
            cairo_matrix_invert(&m);
            cairo_pattern_set_matrix(p, &m);
        }
        // Cairo fixes the pattern to the matrix in force at this call, so the source must be set
        // while the shape's placement is applied.
        cairo_set_source(cr_, p);
        path(o);
        cairo_fill(cr_);
        cairo_pattern_destroy(p);
    }

    // Bytes r, g, b, a per pixel.
    std::vector<std::uint8_t> pixels() {
        cairo_surface_flush(surface_);
        const auto* d = cairo_image_surface_get_data(surface_);
        const int stride = cairo_image_surface_get_stride(surface_);
        std::vector<std::uint8_t> out;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                const std::uint32_t v = reinterpret_cast<const std::uint32_t*>(d + y * stride)[x];
                // Red is at bit 16 in cairo's word but at bit 0 in the renderer's framebuffer;
                // both are unpacked to r, g, b, a for the comparison.
                out.push_back(static_cast<std::uint8_t>(v >> 16));
                out.push_back(static_cast<std::uint8_t>(v >> 8));
                out.push_back(static_cast<std::uint8_t>(v));
                out.push_back(static_cast<std::uint8_t>(v >> 24));
            }
        return out;
    }

private:
    // Declared before cr_ because members are initialised in this order and the context is created
    // from the surface.
    cairo_surface_t* surface_;
    cairo_t* cr_;
};

swfbuild::Place place(std::uint16_t depth, std::uint16_t id, const swfbuild::Matrix& m) {
    swfbuild::Place p;
    p.depth = depth;
    p.id = id;
    p.matrix = m;
    return p;
}

// Both sides take the same outlines, fills and named matrices, so what differs is the drawing. A
// change to a placement or its depth must be matched in the cairo calls further down.
TEST(CairoCompare, FillsMasksAndNestedSpritesMatchCairo) {
    const swfbuild::Rgba red{210, 30, 40, 255}, green{30, 170, 80, 255}, yellow{250, 220, 30, 255};
    const Outline box = rect(1600, 1200), round = blob(600), small = blob(300);
    struct Piece {
        // Ids run from 1 in list order, so the cairo side finds id n at pieces[n - 1].
        std::uint16_t id;
        Outline outline;
        swfbuild::Fill fill;
    };
    // Gradient squares of 32768 twips fitted to the shapes.
    const auto fit_box = swfbuild::Matrix::scale(1600.0 / 32768, 1200.0 / 32768, 800, 600);
    // Brings the gradient's 16384 to 600 twips around the blob's centre. The factor is 2400 in
    // fixed point, so 20 degrees gives a = d = 2255, b = 821 and c = -821.
    const auto fit_round = rotate_scale(20, 1200.0 / 32768, 600, 600);
    const std::vector<Piece> pieces{
        {1, box, swfbuild::Fill::solid({200, 30, 40, 180})},
        {2, box, swfbuild::Fill::linear({{0, red}, {128, yellow}, {255, green}}, fit_box)},
        {3, round, swfbuild::Fill::radial({{0, yellow}, {255, red}}, fit_round)},
        {4, round, swfbuild::Fill::focal_gradient({{0, green}, {255, {40, 90, 200, 255}}}, 0.5, fit_round)},
        // Two pixels per bitmap pixel, repeating, not smoothed; then smoothed.
        {5, box, swfbuild::Fill::bitmap(kBitmapId, swfbuild::Matrix::scale(40, 40), 0x42)},
        {6, small, swfbuild::Fill::bitmap(kBitmapId, rotate_scale(30, 60, 0, 0), 0x40)},
        {7, small, swfbuild::Fill::solid({20, 20, 20, 255})},
    };

    swfbuild::MovieBuilder mb(10);
    mb.stage(W, H);
    mb.background({255, 255, 255, 255});
    for (const auto& p : pieces) mb.define_shape(shape(p.id, p.outline, p.fill));
    // Nested sprites: 21 holds a gradient blob and a solid box; 20 holds 21 turned and the bitmap blob.
    const auto inner_box = swfbuild::Matrix::scale(0.5, 0.5, 100, 100);
    const auto inner_turn = rotate_scale(-25, 0.8, 400, 0);
    const auto outer_blob = swfbuild::Matrix::translate(0, 700);
    swfbuild::TagStream inner;
    // The translucent box lies above the gradient blob, so blending inside a nested sprite is
    // covered as well.
    inner.place(place(1, 3, swfbuild::Matrix{})).place(place(2, 1, inner_box)).show_frame().end();
    mb.define_sprite(21, inner);
    swfbuild::TagStream outer;
    outer.place(place(1, 21, inner_turn)).place(place(2, 6, outer_blob)).show_frame().end();
    mb.define_sprite(20, outer);

    const auto at_solid = swfbuild::Matrix::translate(200, 200);
    const auto at_linear = swfbuild::Matrix::translate(2000, 200);
    const auto at_radial = swfbuild::Matrix::translate(3400, 100);
    const auto at_focal = swfbuild::Matrix::translate(200, 1700);
    const auto at_bitmap = swfbuild::Matrix::translate(1400, 1600);
    const auto at_mask = rotate_scale(15, 2.2, 3300, 1500);
    const auto at_masked = swfbuild::Matrix::translate(3000, 1500);
    const auto at_nested = rotate_scale(10, 1.1, 200, 1900);
    auto mask = place(6, 7, at_mask);
    // The mask at depth 6 clips depth 7 and nothing above it, so the second copy of sprite 20 at
    // depth 8 shows whole. The mask's own dark fill is not painted.
    mask.clip_depth = 7;
    mb.place(place(1, 1, at_solid))
        .place(place(2, 2, at_linear))
        .place(place(3, 3, at_radial))
        .place(place(4, 4, at_focal))
        .place(place(5, 5, at_bitmap))
        .place(mask)
        .place(place(7, 20, at_masked))
        .place(place(8, 20, at_nested))
        .show_frame();
    TimelinePlayer player(mb);
    // Runs the first frame, which puts the placed objects on the stage before it is rendered.
    player.tick();

    auto backend = pennon_render_software::SoftwareRenderBackend::with_thread(W, H);
    backend->set_viewport_dimensions({W, H, 1.0});
    CheckerBitmaps bitmaps;
    rd::FrameInput input;
    input.bitmaps = &bitmaps;
    player.run([&](pennon_core::UpdateContext& ctx) {
        rd::render_frame(*pennon_display::stage_of(ctx), *backend, {255, 255, 255, 255}, input);
    });
    // Drawing happens on the backend's thread, so the pixels may be read only after this.
    backend->wait();
    std::vector<std::uint8_t> ours;
    {
        std::lock_guard guard(backend->framebuffer()->lock);
        for (const std::uint32_t v : backend->framebuffer()->pixels)
            for (int k = 0; k < 4; ++k) ours.push_back(static_cast<std::uint8_t>(v >> (8 * k)));
    }
    // Stops the test here on a mismatch, because the comparison treats both buffers as 240 * 180 *
    // 4 = 172800 bytes.
    ASSERT_EQ(ours.size(), std::size_t{W} * H * 4);

    CairoScene c;
    cairo_t* cr = c.cr();
    // The new matrix applies before the ones already in force, so nested calls compose like nested
    // sprites. The restore also drops any clip set inside draw.
    auto under = [&](const swfbuild::Matrix& m, auto&& draw) {
        cairo_save(cr);
        const cairo_matrix_t cm = cairo_of(m);
        cairo_transform(cr, &cm);
        draw();
        cairo_restore(cr);
    };
    auto sprite20 = [&] {
        under(inner_turn, [&] {
            c.fill(round, pieces[2].fill);
            under(inner_box, [&] { c.fill(box, pieces[0].fill); });
        });
        under(outer_blob, [&] { c.fill(small, pieces[5].fill); });
    };
    under(at_solid, [&] { c.fill(box, pieces[0].fill); });
    under(at_linear, [&] { c.fill(box, pieces[1].fill); });
    under(at_radial, [&] { c.fill(round, pieces[2].fill); });
    under(at_focal, [&] { c.fill(round, pieces[3].fill); });
    under(at_bitmap, [&] { c.fill(box, pieces[4].fill); });
    // The clip needs a save level of its own. Set inside under() it would be lost at that call's
    // restore; without this pair it would also cut the last sprite.
    cairo_save(cr);
    under(at_mask, [&] { c.path(small); });
    cairo_clip(cr);
    under(at_masked, sprite20);
    cairo_restore(cr);
    under(at_nested, sprite20);
    const auto theirs = c.pixels();

    // The rasterizer's known tolerances against cairo for fills of every kind.
    const auto s = scene_test::compare(ours, theirs, W, H);
    if (const char* dir = std::getenv("SCENE_DUMP")) {
        scene_test::dump_png(ours, W, H, (std::string(dir) + "/stage_ours.png").c_str());
        scene_test::dump_png(theirs, W, H, (std::string(dir) + "/stage_cairo.png").c_str());
    }
    if (std::getenv("SCENE_STATS"))
        std::printf("interior max %d (%zu px) edge max %d mean %.2f (%zu px)\n", s.max_interior, s.interior_pixels,
                    s.max_edge, s.mean_edge, s.edge_pixels);
    // Interiors may differ by rounding only, while edges get more room because two rasterizers
    // weigh partly covered pixels differently.
    EXPECT_LE(s.max_interior, 2) << "worst interior pixel at " << s.worst_x << "," << s.worst_y;
    EXPECT_LE(s.max_edge, 64);
    EXPECT_LE(s.mean_edge, 6.0);
    // Asks for more than 21600 interior pixels, so the strict limit above cannot pass on a handful
    // of them.
    EXPECT_GT(s.interior_pixels, std::size_t{W} * H / 2);
}

}  // namespace

}  // namespace cairo_compare_test
