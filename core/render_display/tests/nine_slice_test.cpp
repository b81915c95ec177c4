// Nine-slice scaling: the slice of a clip, shapes cut at the grid and kept,
// children that are not plain shapes drawn whole, and a scaled grid clip
// against cairo drawing its nine pieces.
#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>

#include "core/display/display_object.hpp"
#include "core/display/ops.hpp"
#include "core/render_display/nine_slice.hpp"
#include "core/render_display/render_frame.hpp"
#include "core/render_display/render_object.hpp"
#include "core/timeline/tests/harness.hpp"
#include "render/backend.hpp"
#include "render/software/backend/software_backend.hpp"
#include "swfbuild/swf_builder.hpp"

namespace nine_slice_test {

namespace {

namespace pr = pennon_render;
namespace rd = pennon_render_display;
using pennon_timeline::testing::TimelinePlayer;
using swfbuild::Matrix;

// Registers shapes and remembers their bounds.
class ShapeRecorder final : public pr::NullRenderer {
public:
    ShapeRecorder() : NullRenderer({550, 400, 1.0}) {}
    pr::ShapeHandle register_shape(const pr::DistilledShape& shape, pr::BitmapSource& b) override {
        registered.push_back(shape.shape_bounds);
        return NullRenderer::register_shape(shape, b);
    }
    std::vector<swf::Rectangle<swf::Twips>> registered;
};

// A 100 x 100 px shape: a blue square, a red centre, green triangles in two corners.
void define_grid_shape(swfbuild::MovieBuilder& mb, std::uint16_t id, bool stroke = false) {
    swfbuild::ShapeBuilder s(3, id);
    s.bounds({0, 2000, 0, 2000});
    const auto blue = s.fill(swfbuild::Fill::solid({40, 60, 220, 255}));
    const auto red = s.fill(swfbuild::Fill::solid({220, 40, 40, 255}));
    const auto green = s.fill(swfbuild::Fill::solid({30, 170, 60, 255}));
    s.move_to(0, 0).fill1(blue).line_to(2000, 0).line_to(0, 2000).line_to(-2000, 0).line_to(0, -2000);
    s.move_to(400, 400).fill1(red).line_to(1200, 0).line_to(0, 1200).line_to(-1200, 0).line_to(0, -1200);
    s.move_to(0, 0).fill1(green).line_to(400, 0).line_to(-400, 400).line_to(0, -400);
    s.move_to(2000, 2000).fill1(green).line_to(-400, 0).line_to(400, -400).line_to(0, 400);
    if (stroke) {
        const auto line = s.line(swfbuild::Line{40, {0, 0, 0, 255}});
        s.move_to(1000, 0).line_style(line).line_to(0, 2000);
    }
    mb.define_shape(s);
}

// DefineScalingGrid for a character: the grid's rectangle in twips.
void scaling_grid(swfbuild::MovieBuilder& mb, std::uint16_t id, swfbuild::Rect r) {
    swfbuild::ByteWriter w;
    w.u16(id).rect(r);
    mb.raw(78, w.data());
}

swfbuild::Place place(std::uint16_t depth, std::uint16_t id, Matrix m) {
    swfbuild::Place p;
    p.version = 3;
    p.depth = depth;
    p.id = id;
    p.matrix = m;
    return p;
}

pennon_display::DisplayObject grid_clip(TimelinePlayer& player) {
    pennon_display::DisplayObject out;
    player.run([&](pennon_core::UpdateContext& ctx) {
        const auto stage = pennon_display::stage_of(ctx);
        const auto root = pennon_display::container_of(*stage)->render_list_ref()[0];
        out = pennon_display::container_of(root)->render_list_ref()[0];
    });
    return out;
}

}  // namespace

TEST(NineSlice, SliceOfAClipUnderItsMatrix) {
    swfbuild::MovieBuilder mb(10);
    mb.stage(550, 400);
    define_grid_shape(mb, 1);
    swfbuild::TagStream sprite;
    sprite.place(place(1, 1, Matrix{})).show_frame().end();
    mb.define_sprite(10, sprite);
    scaling_grid(mb, 10, {400, 1600, 400, 1600});
    mb.place(place(1, 10, Matrix::scale(3, 2))).show_frame();
    TimelinePlayer player(mb);
    player.tick();
    const auto clip = grid_clip(player);
    pr::Matrix m;
    m.a = 3, m.d = 2;
    auto s = rd::nine_slice::nine_slice(clip, m);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->x.scale, 3.0);
    EXPECT_EQ(s->y.scale, 2.0);
    EXPECT_EQ(s->x.grid_min, 400.0);
    EXPECT_EQ(s->x.bounds_max, 2000.0);
    pr::Matrix turned;
    turned.a = 0, turned.b = 1, turned.c = -1, turned.d = 0;
    EXPECT_TRUE(rd::nine_slice::nine_slice(clip, turned)) << "a quarter turn doesn't skew";
    pr::Matrix skewed;
    skewed.c = 0.5f;
    EXPECT_FALSE(rd::nine_slice::nine_slice(clip, skewed));
    pr::Matrix flat;
    flat.a = 0;
    flat.b = 0;
    EXPECT_FALSE(rd::nine_slice::nine_slice(clip, flat)) << "no scale on x";
    clip.base_mut().rare_mut().scaling_grid = {swf::Twips{400}, swf::Twips{400}, swf::Twips{400}, swf::Twips{1600}};
    EXPECT_FALSE(rd::nine_slice::nine_slice(clip, m)) << "an empty grid axis";
}

// The cut shape is registered once while the slice and matrix stay and the
// stroke scale moves by less than a factor of two; a filtered child is drawn whole.
TEST(NineSlice, CutShapesAreKeptAndFilteredChildrenDrawnWhole) {
    swfbuild::MovieBuilder mb(10);
    mb.stage(550, 400);
    define_grid_shape(mb, 1);
    swfbuild::TagStream sprite;
    sprite.place(place(1, 1, Matrix{}));
    auto filtered = place(2, 1, Matrix::translate(100, 0));
    filtered.filters.push_back(swfbuild::blur_filter(4, 4, 1));
    sprite.place(filtered).show_frame().end();
    mb.define_sprite(10, sprite);
    scaling_grid(mb, 10, {400, 1600, 400, 1600});
    mb.place(place(1, 10, Matrix::scale(3, 2))).show_frame();
    mb.place([] {
          swfbuild::Place p;
          p.version = 3;
          p.depth = 1;
          p.move = true;
          p.matrix = Matrix::scale(3, 2);
          return p;
      }())
        .show_frame();
    TimelinePlayer player(mb);
    ShapeRecorder renderer;
    auto frame = [&] {
        player.run([&](pennon_core::UpdateContext& ctx) {
            rd::FrameInput input;
            (void)rd::build_frame(*pennon_display::stage_of(ctx), renderer, input);
        });
    };
    player.tick();
    frame();
    ASSERT_EQ(renderer.registered.size(), 2u) << "the cut shape and the whole shape of the filtered child";
    // The cut shape spans the scaled clip in unscaled space: the clip's bounds
    // (2100 twips wide with the second child) times 3, less what the corners keep.
    EXPECT_EQ(renderer.registered[0].x_max.get() - renderer.registered[0].x_min.get(), 6200);
    EXPECT_EQ(renderer.registered[0].y_max.get() - renderer.registered[0].y_min.get(), 4000);
    EXPECT_EQ(renderer.registered[1].x_max.get(), 2000) << "drawn whole";
    frame();
    player.tick();
    frame();
    EXPECT_EQ(renderer.registered.size(), 2u) << "nothing sliced again";
    // A stroke scale 1.9 times larger reuses the cut; 2.1 times cuts again.
    const auto clip = grid_clip(player);
    auto draw_at = [&](float k) {
        player.run([&](pennon_core::UpdateContext& ctx) {
            rd::RenderContext rc(renderer);
            pr::Transform t;
            t.matrix.a = 3 * k, t.matrix.d = 2 * k;
            rc.transform_stack.push(t);
            rc.nine_slice_matrix = pr::Matrix{};
            rc.nine_slice_matrix->a = 3, rc.nine_slice_matrix->d = 2;
            rd::render_self(clip, rc);
        });
    };
    auto cuts = [&] {
        return std::count_if(renderer.registered.begin(), renderer.registered.end(),
                             [](const auto& r) { return r.x_max.get() - r.x_min.get() == 6200; });
    };
    const auto before = cuts();
    draw_at(1.9f);
    EXPECT_EQ(cuts(), before);
    draw_at(2.1f);
    EXPECT_EQ(cuts(), before + 1);
}

namespace {

std::vector<std::uint32_t> cairo_pieces(int w, int h) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_translate(cr, 50, 40);
    // The 100 x 100 px shape scaled 3 x 2 with its grid at 20 and 80 px.
    cairo_set_source_rgb(cr, 40 / 255.0, 60 / 255.0, 220 / 255.0);
    cairo_rectangle(cr, 0, 0, 300, 200);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 220 / 255.0, 40 / 255.0, 40 / 255.0);
    cairo_rectangle(cr, 20, 20, 260, 160);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 30 / 255.0, 170 / 255.0, 60 / 255.0);
    cairo_move_to(cr, 0, 0);
    cairo_line_to(cr, 20, 0);
    cairo_line_to(cr, 0, 20);
    cairo_close_path(cr);
    cairo_fill(cr);
    cairo_move_to(cr, 300, 200);
    cairo_line_to(cr, 280, 200);
    cairo_line_to(cr, 300, 180);
    cairo_close_path(cr);
    cairo_fill(cr);
    cairo_surface_flush(surface);
    std::vector<std::uint32_t> out(static_cast<std::size_t>(w) * h);
    const auto* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const std::uint32_t v = reinterpret_cast<const std::uint32_t*>(data + y * stride)[x];
            // ARGB to the framebuffer's RGBA bytes.
            out[y * w + x] = ((v >> 16) & 255) | (((v >> 8) & 255) << 8) | ((v & 255) << 16) | 0xFF000000u;
        }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    return out;
}

}  // namespace

TEST(NineSlice, ScaledGridClipMatchesCairoDrawingTheNinePieces) {
    constexpr int W = 400, H = 300;
    swfbuild::MovieBuilder mb(10);
    mb.stage(W, H);
    mb.background({255, 255, 255, 255});
    define_grid_shape(mb, 1);
    swfbuild::TagStream sprite;
    sprite.place(place(1, 1, Matrix{})).show_frame().end();
    mb.define_sprite(10, sprite);
    scaling_grid(mb, 10, {400, 1600, 400, 1600});
    mb.place(place(1, 10, Matrix::scale(3, 2, 1000, 800))).show_frame();
    TimelinePlayer player(mb);
    player.tick();
    auto backend = pennon_render_software::SoftwareRenderBackend::with_thread(W, H);
    backend->set_viewport_dimensions({W, H, 1.0});
    player.run([&](pennon_core::UpdateContext& ctx) {
        rd::render_frame(*pennon_display::stage_of(ctx), *backend, {255, 255, 255, 255}, {});
    });
    backend->wait();
    std::vector<std::uint32_t> ours;
    {
        std::lock_guard guard(backend->framebuffer()->lock);
        ours = backend->framebuffer()->pixels;
    }
    const auto theirs = cairo_pieces(W, H);
    int interior = 0;
    std::size_t edge_off = 0, drawn = 0;
    for (int y = 1; y + 1 < H; ++y)
        for (int x = 1; x + 1 < W; ++x) {
            const std::uint32_t v = theirs[y * W + x];
            if ((v & 0xFFFFFF) != 0xFFFFFF) ++drawn;
            bool flat = true;
            int lo[3] = {255, 255, 255}, hi[3] = {0, 0, 0};
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const std::uint32_t n = theirs[(y + dy) * W + x + dx];
                    flat = flat && n == v;
                    for (int k = 0; k < 3; ++k) {
                        lo[k] = std::min(lo[k], int((n >> (8 * k)) & 255));
                        hi[k] = std::max(hi[k], int((n >> (8 * k)) & 255));
                    }
                }
            const std::uint32_t c = ours[y * W + x];
            for (int k = 0; k < 3; ++k) {
                const int ch = int((c >> (8 * k)) & 255);
                if (flat) {
                    interior = std::max(interior, std::abs(ch - int((v >> (8 * k)) & 255)));
                } else if (ch < lo[k] - 2 || ch > hi[k] + 2) {
                    ++edge_off;
                    break;
                }
            }
        }
    EXPECT_EQ(drawn, 300u * 200u);
    EXPECT_LE(interior, 2);
    EXPECT_EQ(edge_off, 0u);
}

// An AVM2 button with a grid slices its state's children as a clip with that
// grid slices its own; a state that changes what its children draw (here a
// filter) is drawn whole under the slice.
TEST(NineSlice, ButtonStatesAreSlicedByTheButtonsGrid) {
    swfbuild::MovieBuilder mb(10);
    mb.stage(550, 400);
    define_grid_shape(mb, 1);
    swfbuild::TagStream sprite;
    sprite.place(place(1, 1, Matrix{})).show_frame().end();
    mb.define_sprite(10, sprite);
    mb.place(place(1, 10, Matrix{})).show_frame();
    TimelinePlayer player(mb);
    player.tick();
    const auto state = grid_clip(player);
    const swf::Rectangle<swf::Twips> grid{swf::Twips{400}, swf::Twips{1600}, swf::Twips{400}, swf::Twips{1600}};
    // What a drawing registers and the shapes it draws, with their matrices.
    struct Drawn {
        std::vector<swf::Rectangle<swf::Twips>> registered;
        std::vector<std::pair<const void*, pr::Matrix>> shapes;
    };
    ShapeRecorder renderer;
    auto draw = [&](const pennon_display::DisplayObject& o) {
        Drawn out;
        renderer.registered.clear();
        player.run([&](pennon_core::UpdateContext&) {
            rd::RenderContext rc(renderer);
            pr::Transform t;
            t.matrix.a = 3, t.matrix.d = 2;
            rc.transform_stack.push(t);
            rc.nine_slice_matrix = t.matrix;
            rd::render_self(o, rc);
            for (const auto& c : rc.commands.commands())
                if (const auto* shape = std::get_if<pr::cmd::RenderShape>(&c))
                    out.shapes.emplace_back(shape->shape.get(), shape->transform.matrix);
        });
        out.registered = renderer.registered;
        return out;
    };
    state.base_mut().rare_mut().scaling_grid = grid;
    const auto as_clip = draw(state);
    ASSERT_EQ(as_clip.registered.size(), 1u);
    ASSERT_EQ(as_clip.registered[0].x_max.get() - as_clip.registered[0].x_min.get(), 6000)
        << "cut across the scaled width";
    ASSERT_EQ(as_clip.shapes.size(), 1u);
    state.base_mut().rare_mut().scaling_grid = pennon_display::invalid_rect();

    pennon_display::DisplayObject button;
    player.run([&](pennon_core::UpdateContext& ctx) {
        button = pennon_display::make_object(ctx.mc, pennon_display::Kind::Avm2Button, state.base().movie);
        button.as<pennon_display::Avm2ButtonRecord>().write(ctx.mc).states[0] = state;
    });
    button.base_mut().rare_mut().scaling_grid = grid;
    const auto as_button = draw(button);
    EXPECT_TRUE(as_button.registered.empty()) << "the cut made for the clip is kept";
    EXPECT_EQ(as_button.shapes, as_clip.shapes) << "the same cut, drawn the same";

    state.base_mut().filters = {pr::Filter{swf::types::BlurFilter{}}};
    const auto whole = draw(button);
    ASSERT_EQ(whole.shapes.size(), 1u);
    EXPECT_NE(whole.shapes[0].first, as_clip.shapes[0].first) << "the filtered state is drawn whole";
    EXPECT_EQ(whole.shapes[0].second.a, 3.0f) << "under the button's scale";
}

}  // namespace nine_slice_test
