// Every glyph of two DejaVu fonts embedded by haxe, filled and stroked, drawn by
// the GPU (lavapipe), the CPU renderer and cairo, glyph by glyph in a grid.
#include "render/gpu/gpu_backend.hpp"
#include "render/gpu/picture_target.hpp"
#include "render/gpu/tests/gpu_test_support.hpp"
#include "render/shape_distill.hpp"
#include "render/software/backend/software_backend.hpp"
#include "swf/container.hpp"
#include "swf/read.hpp"
#include "swf/tag_utils.hpp"
#include "swf/types/font.hpp"
#include "swf/types/shape.hpp"

#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <deque>
#include <fstream>
#include <iterator>

namespace pennon_render_gpu {
namespace {

using namespace pennon_render;
using Backend = GpuRenderBackend<PictureTarget>;
namespace st = swf::types;

// Glyph outlines are 1024 pixels to the em; drawn at 32.
constexpr float kScale = 1.0f / 32;
// 56-pixel cells in 28 columns make the picture 1568 pixels wide. The column count is even, so a
// glyph's filled cell and its stroked cell sit side by side on the same row.
constexpr int kCell = 56, kColumns = 28;
// Offset of the glyph's origin from the cell's top-left corner, in pixels. It leaves 12 pixels to
// the left, 42 above the baseline and 14 below it; ink that ran past the cell would be counted in
// a neighbour's.
constexpr int kOriginX = 12, kBaseline = 42;    // in the cell
// In the glyph's own units, before scaling: 960 twips / 20 = 48 pixels, and 48 / 32 = 1.5.
constexpr std::int32_t kStrokeTwips = 48 * 20;  // 1.5 pixels once scaled

// One glyph as two shapes: its outline filled, and each contour stroked.
struct Glyph {
    // Owns the style tables that the paths of `fill` and `stroke` refer to, so it must stay in
    // place, with its styles unchanged, as long as either shape is in use.
    st::Shape source;
    DistilledShape fill, stroke;
};

struct Glyphs {
    // Growing a deque at the end leaves its elements where they are, and moving it keeps their
    // addresses. A copy would not do: its strokes would still point at the line styles of the
    // original.
    std::deque<Glyph> all;  // the shapes borrow their styles from `source`
    std::size_t fonts = 0;
};

// Works in two passes: the tag walk collects the outlines and gives them styles, then the loop
// below derives the fill and stroke shapes. Failures are recorded with EXPECT, since gtest's
// ASSERT macros need a function returning void; the caller's counts of fonts and glyphs stop the
// test when little or nothing was read.
Glyphs read_glyphs() {
    Glyphs out;
    std::ifstream in(std::string(GPU_FIXTURES) + "/glyphs.swf", std::ios::binary);
    EXPECT_TRUE(in) << "missing fixture glyphs.swf";
    const std::vector<std::uint8_t> file{std::istreambuf_iterator<char>(in), {}};
    auto buf = swf::read::decompress_swf(file);
    EXPECT_TRUE(buf);
    if (!buf) return out;
    swf::read::Reader r(buf->data, buf->header.header.version);
    (void)swf::tag_utils::decode_tags(r, [&](swf::read::Reader& body, swf::TagCode code, std::uint32_t) {
        using swf::tag_utils::ControlFlow;
        if (code == swf::TagCode::DefineFont3) {
            auto font = body.read_define_font_2_inner(3, true);
            EXPECT_TRUE(font);
            if (font) {
                ++out.fonts;
                for (auto& g : font->glyphs) {
                    Glyph& glyph = out.all.emplace_back();
                    // Taken after the append, so ids start at 1. The fill and the stroke of one
                    // glyph share this id.
                    glyph.source.id = static_cast<std::uint16_t>(out.all.size());
                    // The glyph records come without style tables, so one opaque black fill is
                    // supplied for them.
                    glyph.source.styles.fill_styles = {st::FillStyle(swf::Color{0, 0, 0, 255})};
                    st::LineStyle line;  // round caps and joins
                    line.width = swf::Twips{kStrokeTwips};
                    line.fill_style = st::FillStyle(swf::Color{0, 0, 0, 255});
                    // Only the stroke paths built in the second pass use this entry, by address.
                    glyph.source.styles.line_styles = {line};
                    glyph.source.shape = std::move(g.shape_records);
                }
            }
        }
        // Other tags are passed over, and the walk ends at the End tag.
        return swf::tag_utils::HandlerResult(code == swf::TagCode::End ? ControlFlow::Exit : ControlFlow::Continue);
    });
    // Runs once the styles are all in place, because the paths made here keep pointers into each
    // glyph's `source`.
    for (auto& g : out.all) {
        const auto bounds = calculate_shape_bounds(g.source.shape);
        g.source.shape_bounds = g.source.edge_bounds = bounds;
        g.fill = DistilledShape::from(g.source);
        g.fill.shape_bounds = g.fill.edge_bounds = bounds;
        g.stroke.id = g.fill.id;
        // With round caps and joins a stroke reaches at most half its width from the outline, so
        // growing the bounds by 480 twips (0.75 pixels on screen) is enough. Mitred joins could
        // reach further.
        const std::int32_t half = kStrokeTwips / 2;
        g.stroke.shape_bounds =
            g.stroke.edge_bounds = {swf::Twips{bounds.x_min.get() - half}, swf::Twips{bounds.x_max.get() + half},
                                    swf::Twips{bounds.y_min.get() - half}, swf::Twips{bounds.y_max.get() + half}};
        // A fill path can hold several contours, as a letter with a hole does. Each is cut out as
        // a stroke path of its own, running from one MoveTo up to the next.
        for (const auto& p : g.fill.paths)
            for (std::size_t i = 0; i < p.commands.size();) {
                // Starting at i + 1 steps over the contour's own MoveTo and guarantees progress.
                // For M L L M L L the ranges are [0, 3) and [3, 6).
                std::size_t j = i + 1;
                while (j < p.commands.size() && p.commands[j].tag != DrawCommand::Tag::MoveTo) ++j;
                DistilledPath k;
                k.kind = DistilledPath::Kind::Stroke;
                k.line_style = &g.source.styles.line_styles[0];
                k.commands.assign(p.commands.begin() + std::ptrdiff_t(i), p.commands.begin() + std::ptrdiff_t(j));
                // Closed means that the last command ends exactly on the point the contour began
                // with. The range is never empty, so front() and back() are valid.
                k.is_closed = k.commands.front().p[0] == k.commands.back().end();
                g.stroke.paths.push_back(std::move(k));
                i = j;
            }
    }
    return out;
}

// Cell n's top-left corner in the picture.
std::pair<int, int> cell(std::size_t n) {
    // Cells run left to right, then down: n = 30 is column 2 of row 1, at (112, 56).
    return {static_cast<int>(n % kColumns) * kCell, static_cast<int>(n / kColumns) * kCell};
}

// Scales the glyph about its origin and puts that origin on the cell's baseline. Translation is in
// twips, 20 to the pixel: cell 1 gives tx = (56 + 12) * 20 = 1360 and ty = 42 * 20 = 840.
Transform placed(std::size_t n) {
    const auto [x, y] = cell(n);
    Transform t;
    t.matrix.a = t.matrix.d = kScale;
    t.matrix.tx = swf::Twips{(x + kOriginX) * 20};
    t.matrix.ty = swf::Twips{(y + kBaseline) * 20};
    return t;
}

// Glyph i filled in cell 2i, stroked in cell 2i + 1, black on transparent: alpha is coverage.
std::vector<std::uint8_t> draw(RenderBackend& backend, const Glyphs& glyphs, std::uint32_t w, std::uint32_t h) {
    NullBitmapSource none;
    std::vector<ShapeHandle> shapes;
    CommandList commands;
    // Counts every shape, even one without paths, so that cell numbers stay in step with
    // draw_with_cairo and with the n / 2 and n % 2 of the test.
    std::size_t n = 0;
    for (const auto& g : glyphs.all)
        for (const DistilledShape* s : {&g.fill, &g.stroke}) {
            shapes.push_back(backend.register_shape(*s, none));
            commands.render_shape(shapes.back(), placed(n++));
        }
    auto target = backend.create_empty_texture(w, h);
    EXPECT_TRUE(target.has_value());
    // An empty result fails the caller's size check before any pixel is indexed.
    if (!target) return {};
    auto sync = backend.render_offscreen(*target, std::move(commands), StageQuality::High, {0, 0, w, h});
    std::vector<std::uint8_t> alpha;
    auto done =
        backend.resolve_sync_handle(std::move(sync), [&](std::span<const std::uint8_t> rows, std::uint32_t row) {
            // `row` is the distance in bytes between rows and may exceed w * 4, so rows are
            // stepped by it and repacked tightly. Offset 3 picks alpha out of the four bytes of a
            // pixel.
            for (std::uint32_t y = 0; y < h; ++y)
                for (std::uint32_t x = 0; x < w; ++x) alpha.push_back(rows[std::size_t{y} * row + x * 4 + 3]);
        });
    EXPECT_TRUE(done.has_value());
    return alpha;
}

// Adds the commands to cairo's current path in the glyph's own units; the caller's matrix turns
// them into pixels. The caller must clear the path first.
void cairo_path(cairo_t* cr, const std::vector<DrawCommand>& commands, bool close) {
    double cx = 0, cy = 0;
    for (const auto& c : commands) {
        switch (c.tag) {
            case DrawCommand::Tag::MoveTo: cairo_move_to(cr, c.p[0].x, c.p[0].y); break;
            case DrawCommand::Tag::LineTo: cairo_line_to(cr, c.p[0].x, c.p[0].y); break;
            case DrawCommand::Tag::QuadraticCurveTo:
                // Cairo has only cubic curves. A quadratic becomes the same curve as a cubic when
                // each control point lies two thirds of the way from an end to the quadratic's
                // control: from 0 to 60 with control 30, the controls are 20 and 40.
                cairo_curve_to(cr, cx + (c.p[0].x - cx) * 2 / 3.0, cy + (c.p[0].y - cy) * 2 / 3.0,
                               c.p[1].x + (c.p[0].x - c.p[1].x) * 2 / 3.0, c.p[1].y + (c.p[0].y - c.p[1].y) * 2 / 3.0,
                               c.p[1].x, c.p[1].y);
                break;
            case DrawCommand::Tag::CubicCurveTo:
                cairo_curve_to(cr, c.p[0].x, c.p[0].y, c.p[1].x, c.p[1].y, c.p[2].x, c.p[2].y);
                break;
        }
        // The next quadratic needs this point as its start.
        cx = c.end().x;
        cy = c.end().y;
    }
    // Closing joins the last segment to the first, where an open contour would get a cap at each
    // end. Fills pass false, because cairo closes subpaths itself when filling.
    if (close) cairo_close_path(cr);
}

std::vector<std::uint8_t> draw_with_cairo(const Glyphs& glyphs, int w, int h) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgba(cr, 0, 0, 0, 1);
    // Cairo applies the matrix in force at the time of the stroke, so this width in glyph units
    // can be set once, ahead of the scaling: 960 / 640 = 1.5 pixels.
    cairo_set_line_width(cr, kStrokeTwips);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    std::size_t n = 0;
    for (const auto& g : glyphs.all)
        for (const DistilledShape* s : {&g.fill, &g.stroke}) {
            const auto [x, y] = cell(n++);
            // Transforms accumulate, so each shape starts afresh. The translation comes before the
            // scale to keep the offset in whole pixels.
            cairo_identity_matrix(cr);
            cairo_translate(cr, x + kOriginX, y + kBaseline);
            cairo_scale(cr, kScale / 20, kScale / 20);  // twips of the glyph to pixels
            for (const auto& p : s->paths) {
                cairo_new_path(cr);
                // All contours of a fill path go into a single cairo_fill, which lets the winding
                // rule cut out the holes.
                cairo_path(cr, p.commands, p.kind == DistilledPath::Kind::Stroke && p.is_closed);
                if (p.kind == DistilledPath::Kind::Fill) {
                    cairo_set_fill_rule(
                        cr, p.winding_rule == FillRule::EvenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
                    cairo_fill(cr);
                } else {
                    cairo_stroke(cr);
                }
            }
        }
    // Cairo requires pending drawing to be flushed before the pixels are read directly.
    cairo_surface_flush(surface);
    std::vector<std::uint8_t> alpha;
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint32_t px;
            // ARGB32 pixels are 32-bit words in native byte order with alpha in the top eight
            // bits, so reading a whole word and shifting works on either endianness.
            std::memcpy(&px, data + std::size_t(y) * stride + std::size_t(x) * 4, 4);
            alpha.push_back(static_cast<std::uint8_t>(px >> 24));
        }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    return alpha;
}

struct Box {
    // The starting values lie beyond the picture on the opposite sides, so the first add() sets
    // all four edges.
    int x0 = 1 << 20, y0 = 1 << 20, x1 = -1, y1 = -1;  // inclusive; empty while x1 < x0
    bool empty() const { return x1 < x0; }
    void add(int x, int y) { x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y); }
    // The largest shift of any one edge. Two empty boxes agree; one empty against one with ink
    // gives 1 << 20, which fails any limit used here.
    int distance(const Box& o) const {
        if (empty() || o.empty()) return empty() == o.empty() ? 0 : 1 << 20;
        return std::max({std::abs(x0 - o.x0), std::abs(y0 - o.y0), std::abs(x1 - o.x1), std::abs(y1 - o.y1)});
    }
};

// Within cell n: the box of pixels at least `at` covered.
Box box(const std::vector<std::uint8_t>& alpha, int w, std::size_t n, int at) {
    Box b;
    const auto [cx, cy] = cell(n);
    for (int y = cy; y < cy + kCell; ++y)
        for (int x = cx; x < cx + kCell; ++x)
            if (alpha[std::size_t(y) * w + x] >= at) b.add(x, y);
    return b;
}

// Within cell n: the ink (coverage summed) of `a` against that of `b`, as a fraction of b's.
double ink_difference(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b, int w, std::size_t n) {
    const auto [cx, cy] = cell(n);
    double ink_a = 0, ink_b = 0;
    for (int y = cy; y < cy + kCell; ++y)
        for (int x = cx; x < cx + kCell; ++x) {
            ink_a += a[std::size_t(y) * w + x];
            ink_b += b[std::size_t(y) * w + x];
        }
    return ink_b == 0 ? (ink_a == 0 ? 0 : 1) : std::abs(ink_a - ink_b) / ink_b;
}

TEST(GlyphCompare, EveryGlyphFilledAndStrokedMatchesTheCpuRendererAndCairo) {
    const Glyphs glyphs = read_glyphs();
    ASSERT_EQ(glyphs.fonts, 2u);
    ASSERT_GT(glyphs.all.size(), 300u);
    const std::size_t cells = glyphs.all.size() * 2;
    // Rounds up to whole rows: 57 cells would need (57 + 27) / 28 = 3 rows, 168 pixels.
    const int w = kColumns * kCell, h = static_cast<int>((cells + kColumns - 1) / kColumns) * kCell;

    auto d = testing::open_descriptors();
    ASSERT_TRUE(d);
    auto made =
        Backend::create(d, PictureTarget(w, h, pennon_webgpu::TextureFormat::Rgba8Unorm), testing::fake_env({}));
    ASSERT_TRUE(made);
    auto cpu = pennon_render_software::SoftwareRenderBackend::with_thread(w, h);
    const auto g = draw(**made, glyphs, w, h);
    const auto c = draw(*cpu, glyphs, w, h);
    const auto k = draw_with_cairo(glyphs, w, h);
    // The loops below index all three pictures by w and h, so the sizes must agree first.
    ASSERT_EQ(g.size(), std::size_t(w) * h);
    ASSERT_EQ(c.size(), g.size());
    ASSERT_EQ(k.size(), g.size());
    // The variable's value is a prefix joined directly to the name: "out/" writes out/gpu.pgm,
    // out/cpu.pgm and out/cairo.pgm, as 8-bit grey images of the coverage.
    if (const char* dump = std::getenv("GLYPH_DUMP")) {
        for (auto [name, px] : {std::pair{"gpu", &g}, std::pair{"cpu", &c}, std::pair{"cairo", &k}}) {
            std::FILE* f = std::fopen((std::string(dump) + name + ".pgm").c_str(), "wb");
            std::fprintf(f, "P5\n%d %d\n255\n", w, h);
            std::fwrite(px->data(), 1, px->size(), f);
            std::fclose(f);
        }
    }

    // The worst values only feed the summary printed at the end; the limits are checked cell by
    // cell.
    int worst_gpu_cpu = 0, worst_gpu_cairo = 0, worst_cpu_cairo = 0;
    double sum_ink_gpu_cpu = 0, sum_ink_gpu_cairo = 0;
    double worst_ink_gpu_cpu = 0, worst_ink_gpu_cairo = 0, worst_ink_cpu_cairo = 0;
    std::size_t outlined = 0;
    for (std::size_t n = 0; n < cells; ++n) {
        const Glyph& glyph = glyphs.all[n / 2];
        const char* kind = n % 2 ? "stroked" : "filled";
        // Half-covered pixels: the same box in all three, give or take a pixel.
        const Box bg = box(g, w, n, 128), bc = box(c, w, n, 128), bk = box(k, w, n, 128);
        worst_gpu_cpu = std::max(worst_gpu_cpu, bg.distance(bc));
        worst_gpu_cairo = std::max(worst_gpu_cairo, bg.distance(bk));
        worst_cpu_cairo = std::max(worst_cpu_cairo, bc.distance(bk));
        // EXPECT rather than ASSERT, so one run reports every glyph that differs.
        EXPECT_LE(bg.distance(bc), 1) << "glyph " << n / 2 << " " << kind;
        EXPECT_LE(bg.distance(bk), 1) << "glyph " << n / 2 << " " << kind;
        EXPECT_LE(bc.distance(bk), 1) << "glyph " << n / 2 << " " << kind;
        // haxe adds two glyphs without outlines; every other one shows.
        if (!glyph.fill.paths.empty()) {
            EXPECT_FALSE(bg.empty()) << "glyph " << n / 2 << " " << kind;
            // Counts cells, not glyphs: a glyph with an outline adds two.
            ++outlined;
        }
        // Any coverage at all stays inside the shape's own bounds, rounded out.
        const auto& r = n % 2 ? glyph.stroke.shape_bounds : glyph.fill.shape_bounds;
        const auto [cx, cy] = cell(n);
        // Box edges are inclusive, hence the - 1 after rounding up. In cell 0, a shape from 1 to
        // 20.1 pixels spans 13 to 32.1 in the picture, so pixels 13 to 32 may hold ink.
        const Box bounds{static_cast<int>(std::floor(cx + kOriginX + r.x_min.get() * kScale / 20)),
                         static_cast<int>(std::floor(cy + kBaseline + r.y_min.get() * kScale / 20)),
                         static_cast<int>(std::ceil(cx + kOriginX + r.x_max.get() * kScale / 20)) - 1,
                         static_cast<int>(std::ceil(cy + kBaseline + r.y_max.get() * kScale / 20)) - 1};
        // Cairo is left out: this checks the two renderers against the bounds, with a threshold of
        // 1 to catch the faintest coverage.
        for (const auto* alpha : {&g, &c}) {
            const Box any = box(*alpha, w, n, 1);
            if (any.empty()) continue;
            EXPECT_TRUE(any.x0 >= bounds.x0 && any.y0 >= bounds.y0 && any.x1 <= bounds.x1 && any.y1 <= bounds.y1)
                << "glyph " << n / 2 << " " << kind << (alpha == &g ? " on the GPU" : " on the CPU");
        }
        // The difference between CPU and cairo is reported but has no limit of its own; their
        // boxes are still compared above.
        const double igc = ink_difference(g, c, w, n), igk = ink_difference(g, k, w, n),
                     ick = ink_difference(c, k, w, n);
        worst_ink_gpu_cpu = std::max(worst_ink_gpu_cpu, igc);
        worst_ink_gpu_cairo = std::max(worst_ink_gpu_cairo, igk);
        worst_ink_cpu_cairo = std::max(worst_ink_cpu_cairo, ick);
        sum_ink_gpu_cpu += igc;
        sum_ink_gpu_cairo += igk;
        // Small glyphs (a dot, an accent) differ most: a few edge pixels are much of their ink.
        EXPECT_LT(igc, 0.15) << "glyph " << n / 2 << " " << kind;
        EXPECT_LT(igk, 0.15) << "glyph " << n / 2 << " " << kind;
    }
    // Two glyphs, times two fonts, times two cells each, makes the 8.
    EXPECT_GE(outlined, cells - 8);  // two glyphs without outlines in each font
    // A plain mean over cells, so a dot weighs as much as a large letter, and a cell blank in both
    // pictures adds 0. The tighter 2% limit catches a small bias across all glyphs that the 15%
    // limit per cell would let through.
    const double mean_gpu_cpu = sum_ink_gpu_cpu / double(cells), mean_gpu_cairo = sum_ink_gpu_cairo / double(cells);
    EXPECT_LT(mean_gpu_cpu, 0.02);
    EXPECT_LT(mean_gpu_cairo, 0.02);
    std::printf(
        "%zu glyphs, each filled and stroked. Largest box difference (px): GPU-CPU %d, GPU-cairo %d, "
        "CPU-cairo %d; largest ink difference in a cell: GPU-CPU %.2f%%, GPU-cairo %.2f%%, CPU-cairo %.2f%%; mean: "
        "GPU-CPU %.2f%%, "
        "GPU-cairo %.2f%%\n",
        glyphs.all.size(), worst_gpu_cpu, worst_gpu_cairo, worst_cpu_cairo, 100 * worst_ink_gpu_cpu,
        100 * worst_ink_gpu_cairo, 100 * worst_ink_cpu_cairo, 100 * mean_gpu_cpu, 100 * mean_gpu_cairo);
}

}  // namespace
}  // namespace pennon_render_gpu
