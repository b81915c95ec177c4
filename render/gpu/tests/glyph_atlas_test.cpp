// The glyph atlas: where tiles go and when outlines keep their triangles (a
// painter that only records), and every glyph of two DejaVu fonts drawn by
// the GPU from the atlas against the CPU renderer, pixel for pixel, edges
// included.
#include "render/gpu/glyphs/glyph_atlas.hpp"

#include "render/gpu/gpu_backend.hpp"
#include "render/gpu/picture_target.hpp"
#include "render/gpu/tests/gpu_test_support.hpp"
#include "render/software/backend/software_backend.hpp"
#include "swf/container.hpp"
#include "swf/read.hpp"
#include "swf/tag_utils.hpp"
#include "swf/types/font.hpp"
#include "swf/types/shape.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <deque>
#include <fstream>
#include <iterator>

namespace pennon_render_gpu::glyph_atlas_test {
namespace {

using namespace pennon_render;
using pennon_render::DrawCommand;  // not the GPU frame's own
namespace st = swf::types;

// A painter that records what it is asked and paints byte (x * 7 + y * 13) % 251 everywhere.
struct Recorder final : GlyphPainter {
    struct Call {
        std::vector<Matrix> matrices;
        std::uint32_t width, height;
        StageQuality quality;
    };
    std::vector<Call>* calls;
    explicit Recorder(std::vector<Call>* c) : calls(c) {}
    std::optional<std::vector<std::uint8_t>> paint(std::span<const Item> items, std::uint32_t w, std::uint32_t h,
                                                   StageQuality q, PaintAs) override {
        Call call{{}, w, h, q};
        for (const Item& i : items) call.matrices.push_back(i.matrix);
        calls->push_back(call);
        std::vector<std::uint8_t> rows(std::size_t{w} * h * 4);
        for (std::uint32_t y = 0; y < h; ++y)
            for (std::uint32_t x = 0; x < w; ++x)
                for (int k = 0; k < 4; ++k) rows[(std::size_t{y} * w + x) * 4 + k] = (x * 7 + y * 13) % 251;
        return rows;
    }
};

struct Page final : BitmapHandleImpl {};

struct Write {
    const BitmapHandleImpl* page;
    PixelRegion region;
    std::uint8_t first;
    std::uint32_t stride;
};

// A square of `side` twips at the origin, in one solid fill.
struct Square {
    st::FillStyle fill{swf::Color{10, 20, 30, 255}};
    DistilledShape shape;
    explicit Square(std::int32_t side) {
        DistilledPath p;
        p.fill_style = &fill;
        p.commands = {DrawCommand::move_to(0, 0), DrawCommand::line_to(side, 0), DrawCommand::line_to(side, side),
                      DrawCommand::line_to(0, side), DrawCommand::line_to(0, 0)};
        shape.paths.push_back(p);
    }
};

// A target of 1280 x 720 pixels at the origin.
constexpr PixelRegion kScreen{0, 0, 1280, 720};

Matrix at(float a, float d, std::int32_t tx, std::int32_t ty, float b = 0);

// Scaled by `s` and turned a quarter.
Matrix quarter(float s, std::int32_t tx, std::int32_t ty) {
    Matrix m = at(0, 0, tx, ty, s);
    m.c = -s;
    return m;
}

Matrix at(float a, float d, std::int32_t tx, std::int32_t ty, float b) {
    Matrix m;
    m.a = a;
    m.b = b;
    m.d = d;
    m.tx = swf::Twips{tx};
    m.ty = swf::Twips{ty};
    return m;
}

struct Fixture {
    std::vector<Recorder::Call> calls;
    std::vector<Write> writes;
    int uploads = 0;  // the hook's calls: one per page and quality painted
    std::vector<std::shared_ptr<Page>> pages;
    GlyphAtlas atlas;
    Fixture()
        : atlas(GlyphAtlas::Hooks{[this](std::uint32_t, std::uint32_t) -> std::optional<BitmapHandle> {
                                      pages.push_back(std::make_shared<Page>());
                                      return pages.back();
                                  },
                                  [this](const BitmapHandle& page, std::span<const PixelRegion> regions,
                                         PixelRegion area, std::span<const std::uint8_t> rows, std::uint32_t stride) {
                                      ++uploads;
                                      for (const PixelRegion& r : regions) {
                                          const std::size_t from = std::size_t{r.y_min - area.y_min} * stride +
                                                                   std::size_t{r.x_min - area.x_min} * 4;
                                          writes.push_back({page.get(), r, rows[from], stride});
                                      }
                                  }},
                std::make_unique<Recorder>(&calls)) {}
};

TEST(GlyphAtlas, OnlyTilesOfModestSizeArePlaced) {
    Square square(400);  // 20 px at scale 1
    const auto outline = glyph_outline_of(square.shape);
    ASSERT_TRUE(outline);
    struct Case {
        const char* name;
        Matrix m;
        bool placed;
    };
    const Case cases[] = {
        {"upright", at(0.05f, 0.05f, 1007, 2013), true},        {"scaled up", at(3.0f, 2.0f, 0, 0), true},
        {"turned", at(0.05f, 0.05f, 0, 0, 0.01f), true},        {"mirrored", at(-0.05f, 0.05f, 800, 0), true},
        {"flipped", at(0.05f, -0.05f, 0, 800), true},           {"huge", at(10.0f, 1.0f, 0, 0), false},
        {"turned a quarter, huge", quarter(10, 0, 0), false},   {"partly off the left", at(1, 1, -300, 0), true},
        {"right of the target", at(1, 1, 1281 * 20, 0), false}, {"above the target", at(1, 1, 0, -22 * 20), false},
    };
    Fixture f;
    std::uint64_t id = 0;  // a shape each: a tile once placed is drawn wherever it goes
    for (const Case& c : cases)
        EXPECT_EQ(f.atlas.place(++id, outline, c.m, StageQuality::High, kScreen).has_value(), c.placed) << c.name;

    // Too large for a tile and turned, skewed or mirrored: a picture of its own, of its pixels on the
    // target; upright or small enough for a tile, none.
    struct Picture {
        const char* name;
        Matrix m;
        bool placed;
        std::uint32_t w, h;
        std::int32_t x, y;
    };
    Matrix skewed = at(10, 10, 20 * 100, 20 * 700);
    skewed.c = 5;
    const Picture pictures[] = {
        // 200 px a side, left and down of (500, 300), a clear pixel around.
        {"turned", quarter(10, 20 * 500, 20 * 300), true, 202, 202, 299, 299},
        {"upright", at(10, 10, 20 * 100, 20 * 100), false, 0, 0, 0, 0},
        {"mirrored", at(-10, 10, 20 * 600, 20 * 100), true, 202, 202, 399, 99},
        // 300 px wide, 200 high from y 700: the target's rows to its last, 719.
        {"skewed, partly below the target", skewed, true, 302, 21, 99, 699},
        {"turned and small", at(0.05f, 0.05f, 0, 0, 0.01f), false, 0, 0, 0, 0},
    };
    for (const Picture& p : pictures) {
        const auto placed = f.atlas.place_picture(++id, outline, p.m, StageQuality::High, kScreen);
        ASSERT_EQ(placed.has_value(), p.placed) << p.name;
        if (!placed) continue;
        EXPECT_EQ(placed->region.width(), p.w) << p.name;
        EXPECT_EQ(placed->region.height(), p.h) << p.name;
        EXPECT_EQ(placed->x, p.x) << p.name;
        EXPECT_EQ(placed->y, p.y) << p.name;
    }

    // A bitmap fill is no outline of the atlas; gradients, several fills and strokes are.
    Square bitmap(400);
    bitmap.fill = st::FillStyle(st::BitmapFill{});
    EXPECT_FALSE(glyph_outline_of(bitmap.shape));
    Square gradient(400);
    gradient.fill = st::FillStyle(st::LinearGradient{});
    const auto gradient_outline = glyph_outline_of(gradient.shape);
    ASSERT_TRUE(gradient_outline);
    EXPECT_FALSE(gradient_outline->flat);
    Square two(400);
    two.shape.paths.push_back(two.shape.paths[0]);
    const auto two_outline = glyph_outline_of(two.shape);
    ASSERT_TRUE(two_outline);
    EXPECT_FALSE(two_outline->flat);
    EXPECT_TRUE(outline->flat);
    // Its styles are its own.
    EXPECT_EQ(two_outline->shape.paths[1].fill_style, &two_outline->fills[1]);

    // The transforms a tile may be drawn under, painted without them.
    auto ct = [](std::int16_t rm, std::int16_t am, std::int16_t radd, std::int16_t aadd) {
        swf::ColorTransform t;
        t.r_multiply = swf::Fixed8::from_bits(rm);
        t.g_multiply = swf::Fixed8::from_bits(rm);
        t.b_multiply = swf::Fixed8::from_bits(rm);
        t.a_multiply = swf::Fixed8::from_bits(am);
        t.r_add = radd;
        t.a_add = aadd;
        return t;
    };
    struct Takes {
        const char* name;
        swf::ColorTransform ct;
        bool flat, gradient, two;
    };
    const Takes takes[] = {
        {"none", ct(256, 256, 0, 0), true, true, true},
        {"an alpha multiplied", ct(256, 100, 0, 0), true, true, false},
        {"an alpha added", ct(256, 256, 0, 20), false, false, false},
        {"a colour multiplied", ct(128, 256, 0, 0), true, false, false},
        {"a colour added", ct(256, 256, 40, 0), true, false, false},
        {"a colour replaced", ct(0, 256, 40, 0), false, false, false},
    };
    for (const Takes& t : takes) {
        EXPECT_EQ(outline->takes(t.ct), t.flat) << t.name;
        EXPECT_EQ(gradient_outline->takes(t.ct), t.gradient) << t.name;
        EXPECT_EQ(two_outline->takes(t.ct), t.two) << t.name;
    }
}

TEST(GlyphAtlas, ATileIsKeptPerScaleAndSubpixelOffsetAndPaintedOnce) {
    Square square(400);
    const auto outline = glyph_outline_of(square.shape);
    Fixture f;
    const auto first = f.atlas.place(7, outline, at(0.05f, 0.05f, 1007, 2013), StageQuality::High, kScreen);
    ASSERT_TRUE(first);
    // 0.35 px past pixel 50 to 1.35 px past it, a clear pixel either side: 4 pixels from pixel 49.
    EXPECT_EQ(first->x, 49);
    EXPECT_EQ(first->y, 99);  // 2013 twips: 0.65 px past 100, 1.65 past, rounded out
    EXPECT_EQ(first->region.width(), 4u);
    EXPECT_EQ(first->region.height(), 4u);

    struct Again {
        const char* name;
        Matrix m;
        StageQuality q;
        bool same_tile;
        std::int32_t x, y;
    };
    const Again again[] = {
        {"the same place", at(0.05f, 0.05f, 1007, 2013), StageQuality::High, true, 49, 99},
        {"a whole pixel on", at(0.05f, 0.05f, 1027, 1993), StageQuality::High, true, 50, 98},
        {"left of the origin", at(0.05f, 0.05f, -13, -7), StageQuality::High, true, -2, -2},
        {"another subpixel", at(0.05f, 0.05f, 1008, 2013), StageQuality::High, false, 49, 99},
        {"another scale", at(0.06f, 0.05f, 1007, 2013), StageQuality::High, false, 49, 99},
        {"another quality", at(0.05f, 0.05f, 1007, 2013), StageQuality::Low, false, 49, 99},
    };
    PixelRegion low;
    for (const Again& a : again) {
        const auto p = f.atlas.place(7, outline, a.m, a.q, kScreen);
        ASSERT_TRUE(p) << a.name;
        if (a.q == StageQuality::Low) low = p->region;
        EXPECT_EQ(p->region == first->region, a.same_tile) << a.name;
        EXPECT_EQ(p->x, a.x) << a.name;
        EXPECT_EQ(p->y, a.y) << a.name;
    }
    EXPECT_EQ(f.atlas.tiles(), 4u);
    EXPECT_EQ(f.atlas.pages(), 1u);

    // One picture per quality; each tile's outline at its place in it, its pixels written to its region.
    f.atlas.paint_pending();
    ASSERT_EQ(f.calls.size(), 2u);
    std::size_t items = 0;
    for (const auto& call : f.calls) items += call.matrices.size();
    EXPECT_EQ(items, 4u);
    ASSERT_EQ(f.writes.size(), 4u);
    EXPECT_EQ(f.uploads, 2);
    const auto& high = f.calls[0].quality == StageQuality::High ? f.calls[0] : f.calls[1];
    ASSERT_EQ(high.matrices.size(), 3u);
    // The first tile is the picture's corner: its outline at the tile's offset (1 px) plus its 7 and 13 twips.
    EXPECT_EQ(high.matrices[0].tx.get(), 20 + 7);
    EXPECT_EQ(high.matrices[0].ty.get(), 20 + 13);
    EXPECT_EQ(high.matrices[0].a, 0.05f);
    for (const Write& w : f.writes) {
        EXPECT_EQ(w.page, f.pages[0].get());
        EXPECT_EQ(w.stride % 4, 0u);
        // The High picture starts at the page's corner; the Low one is its one tile.
        const std::uint32_t x = w.region == low ? 0 : w.region.x_min, y = w.region == low ? 0 : w.region.y_min;
        EXPECT_EQ(w.first, (x * 7 + y * 13) % 251) << x << "," << y;
    }
    // Nothing new: nothing painted.
    f.atlas.place(7, outline, at(0.05f, 0.05f, 1047, 2013), StageQuality::High, kScreen);
    f.atlas.paint_pending();
    EXPECT_EQ(f.calls.size(), 2u);
}

// A frame paints so many new pixels, then its new outlines keep their triangles; the next frame paints
// more, until the pages are full: then new outlines keep their triangles until the next frame (the
// tiles kept are drawn still), where the page drawn from longest ago starts over on a texture of its own.
TEST(GlyphAtlas, AFramePaintsItsShareAndFullPagesStartOverOneAtATime) {
    Square square(3000);  // 150 px: the largest tiles, 152 px with their clear pixels, 36 a page
    const auto outline = glyph_outline_of(square.shape);
    Fixture f;
    constexpr std::uint64_t kTile = 152 * 152, kShare = GlyphAtlas::kNewPixelsPerFrame / kTile;
    constexpr std::uint64_t kAll = 36 * GlyphAtlas::kMostPages;
    std::uint64_t id = 1;
    auto place = [&](std::uint64_t shape) {
        return f.atlas.place(shape, outline, at(1, 1, 0, 0), StageQuality::High, kScreen);
    };
    std::vector<std::uint64_t> placed_ids;  // in the order placed: a page's 36 after another's
    auto place_all = [&](std::uint64_t n) {
        std::size_t placed = 0;
        for (std::uint64_t i = 0; i < n; ++i, ++id)
            if (place(id)) {
                ++placed;
                placed_ids.push_back(id);
            }
        return placed;
    };
    EXPECT_EQ(place_all(200), kShare);
    EXPECT_TRUE(place(1)) << "a kept tile is drawn";
    f.atlas.begin_frame();
    EXPECT_EQ(f.atlas.tiles(), kShare) << "tiles are kept from frame to frame";
    EXPECT_EQ(place_all(200), kAll - kShare);
    EXPECT_EQ(f.atlas.pages(), GlyphAtlas::kMostPages);
    EXPECT_FALSE(place(id++)) << "full until the frame ends";
    EXPECT_TRUE(place(placed_ids.back())) << "a kept tile is drawn while the pages are full";

    // The first page was drawn from before the others: it starts over, the rest stay.
    f.atlas.begin_frame();
    ASSERT_EQ(placed_ids.size(), kAll);
    for (std::size_t i = 36; i < kAll; ++i) EXPECT_TRUE(place(placed_ids[i])) << placed_ids[i];
    EXPECT_EQ(f.atlas.tiles(), kAll - 36);
    const auto again = place(placed_ids[0]);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->page.get(), f.pages.back().get()) << "the page starting over has a texture of its own";
    EXPECT_EQ(f.pages.size(), GlyphAtlas::kMostPages + 1);
}

// A picture (a mask painted whole) asked for again with the same shapes under the same matrices, size,
// quality and kind is the one painted, in its frame and the next; anything else is painted anew, out
// of the frame's share of pictures' pixels; one not drawn for a frame is let go of.
TEST(GlyphAtlas, APictureOfTheSameShapesIsKeptWhileDrawn) {
    Square square(3000);
    const auto outline = glyph_outline_of(square.shape);
    Fixture f;
    const GlyphPainter::PaintAs mask = GlyphPainter::PaintAs::Mask;
    auto picture = [&](std::uint64_t id, const Matrix& m, std::uint32_t w, std::uint32_t h,
                       StageQuality q = StageQuality::High, GlyphPainter::PaintAs as = GlyphPainter::PaintAs::Mask) {
        const GlyphPainter::Item items[] = {{outline.get(), m, id}, {outline.get(), at(1, 1, 40, 40), 9}};
        return f.atlas.paint_picture(items, w, h, q, as);
    };
    const auto first = picture(7, at(1, 1, 20, 20), 300, 200);
    ASSERT_TRUE(first);
    ASSERT_EQ(f.calls.size(), 1u);
    EXPECT_EQ(f.uploads, 1);
    struct Again {
        const char* name;
        std::uint64_t id;
        Matrix m;
        std::uint32_t w;
        StageQuality q;
        GlyphPainter::PaintAs as;
        bool kept;
    };
    const Again again[] = {
        {"the same", 7, at(1, 1, 20, 20), 300, StageQuality::High, mask, true},
        {"another shape", 8, at(1, 1, 20, 20), 300, StageQuality::High, mask, false},
        {"a twip on", 7, at(1, 1, 21, 20), 300, StageQuality::High, mask, false},
        {"turned a little", 7, at(1, 1, 20, 20, 0.001f), 300, StageQuality::High, mask, false},
        {"another size", 7, at(1, 1, 20, 20), 301, StageQuality::High, mask, false},
        {"another quality", 7, at(1, 1, 20, 20), 300, StageQuality::Low, mask, false},
        {"as outlines", 7, at(1, 1, 20, 20), 300, StageQuality::High, GlyphPainter::PaintAs::Outlines, false},
    };
    std::size_t painted = 1;
    for (const Again& a : again) {
        const auto p = picture(a.id, a.m, a.w, 200, a.q, a.as);
        ASSERT_TRUE(p) << a.name;
        painted += !a.kept;
        EXPECT_EQ(p->get() == first->get(), a.kept) << a.name;
        EXPECT_EQ(f.calls.size(), painted) << a.name;
    }
    // The next frame draws it again without painting; the frame after that does not draw it, and
    // the one after paints it anew.
    f.atlas.begin_frame();
    EXPECT_EQ(picture(7, at(1, 1, 20, 20), 300, 200)->get(), first->get());
    EXPECT_EQ(f.calls.size(), painted);
    f.atlas.begin_frame();
    f.atlas.begin_frame();
    EXPECT_EQ(f.atlas.kept_pictures(), 0u);
    EXPECT_NE(picture(7, at(1, 1, 20, 20), 300, 200)->get(), first->get());
    EXPECT_EQ(f.calls.size(), painted + 1);

    // New pictures paint at most the frame's share; kept ones cost none of it.
    f.atlas.begin_frame();
    constexpr std::uint32_t kSide = 1024;
    constexpr std::uint64_t kFit = GlyphAtlas::kPicturePixelsPerFrame / (kSide * kSide);
    for (std::uint64_t i = 0; i < kFit; ++i) EXPECT_TRUE(picture(100 + i, at(1, 1, 0, 0), kSide, kSide)) << i;
    EXPECT_FALSE(picture(100 + kFit, at(1, 1, 0, 0), kSide, kSide)) << "past the share";
    EXPECT_TRUE(picture(100, at(1, 1, 0, 0), kSide, kSide)) << "kept";
    f.atlas.begin_frame();
    for (std::uint64_t i = 0; i <= kFit; ++i) EXPECT_TRUE(picture(100 + i, at(1, 1, 0, 0), kSide, kSide)) << i;
}

// Filled glyph outlines of the two DejaVu fonts haxe embedded, black.
struct Glyphs {
    std::deque<st::Shape> sources;
    std::vector<DistilledShape> shapes;
};

Glyphs read_glyphs() {
    Glyphs out;
    std::ifstream in(std::string(GPU_FIXTURES) + "/glyphs.swf", std::ios::binary);
    EXPECT_TRUE(in) << "missing fixture glyphs.swf";
    const std::vector<std::uint8_t> file{std::istreambuf_iterator<char>(in), {}};
    auto buf = swf::read::decompress_swf(file);
    if (!buf) return out;
    swf::read::Reader r(buf->data, buf->header.header.version);
    (void)swf::tag_utils::decode_tags(r, [&](swf::read::Reader& body, swf::TagCode code, std::uint32_t) {
        using swf::tag_utils::ControlFlow;
        if (code == swf::TagCode::DefineFont3)
            if (auto font = body.read_define_font_2_inner(3, true))
                for (auto& g : font->glyphs) {
                    st::Shape& s = out.sources.emplace_back();
                    s.id = static_cast<std::uint16_t>(out.sources.size());
                    s.styles.fill_styles = {st::FillStyle(swf::Color{0, 0, 0, 255})};
                    s.shape = std::move(g.shape_records);
                    s.shape_bounds = s.edge_bounds = calculate_shape_bounds(s.shape);
                }
        return swf::tag_utils::HandlerResult(code == swf::TagCode::End ? ControlFlow::Exit : ControlFlow::Continue);
    });
    for (const auto& s : out.sources)
        if (!s.shape.empty()) out.shapes.push_back(DistilledShape::from(s));
    return out;
}

struct Placement {
    const char* name;
    float scale;             // of the 1024-pixel em
    std::int32_t fx, fy;     // twips past each cell's whole pixel
    swf::ColorTransform ct;  // of every glyph
    float turn = 0;          // radians
    std::size_t every = 1;   // one glyph of so many
};

constexpr int kCell = 40, kColumns = 32;

// Every glyph on white, one a cell, RGBA.
std::vector<std::uint8_t> draw(RenderBackend& backend, const Glyphs& glyphs, const Placement& p, std::uint32_t w,
                               std::uint32_t h) {
    NullBitmapSource none;
    std::vector<ShapeHandle> shapes;
    CommandList commands;
    Matrix page;
    page.a = static_cast<float>(w);
    page.d = static_cast<float>(h);
    commands.draw_rect(swf::Color{255, 255, 255, 255}, page);
    for (std::size_t n = 0; n < glyphs.shapes.size(); n += p.every) {
        shapes.push_back(backend.register_shape(glyphs.shapes[n], none));
        Transform t;
        t.matrix = at(p.scale * std::cos(p.turn), p.scale * std::cos(p.turn),
                      static_cast<std::int32_t>((n % kColumns) * kCell + 8) * 20 + p.fx,
                      static_cast<std::int32_t>((n / kColumns) * kCell + 30) * 20 + p.fy, p.scale * std::sin(p.turn));
        t.matrix.c = -t.matrix.b;
        t.color_transform = p.ct;
        commands.render_shape(shapes.back(), t);
    }
    auto target = backend.create_empty_texture(w, h);
    EXPECT_TRUE(target.has_value());
    if (!target) return {};
    auto sync = backend.render_offscreen(*target, std::move(commands), StageQuality::High, {0, 0, w, h});
    std::vector<std::uint8_t> out;
    auto done =
        backend.resolve_sync_handle(std::move(sync), [&](std::span<const std::uint8_t> rows, std::uint32_t row) {
            for (std::uint32_t y = 0; y < h; ++y)
                out.insert(out.end(), rows.begin() + std::ptrdiff_t(std::size_t{y} * row),
                           rows.begin() + std::ptrdiff_t(std::size_t{y} * row + std::size_t{w} * 4));
        });
    EXPECT_TRUE(done.has_value());
    return out;
}

// Black glyphs made coloured by added red, green and blue, their alpha multiplied.
swf::ColorTransform tint(std::int16_t r, std::int16_t g, std::int16_t b, std::int16_t alpha) {
    swf::ColorTransform ct;
    ct.a_multiply = swf::Fixed8::from_bits(alpha);
    ct.r_add = r;
    ct.g_add = g;
    ct.b_add = b;
    return ct;
}

// Text as the CPU draws it: every pixel of every glyph within 2 a channel, at several sizes, subpixel
// offsets, turns and colour transforms; the same glyphs from their triangles differ far more.
TEST(GlyphAtlasFrames, GlyphsOnTheGpuAreTheCpusPixelForPixel) {
    const Glyphs glyphs = read_glyphs();
    ASSERT_GT(glyphs.shapes.size(), 300u);
    const std::uint32_t w = kColumns * kCell,
                        h = static_cast<std::uint32_t>((glyphs.shapes.size() + kColumns - 1) / kColumns) * kCell;
    auto d = testing::open_descriptors();
    ASSERT_TRUE(d);
    using Backend = GpuRenderBackend<PictureTarget>;
    auto gpu = Backend::create(d, PictureTarget(w, h, pennon_webgpu::TextureFormat::Rgba8Unorm), testing::fake_env({}));
    ASSERT_TRUE(gpu);
    auto triangles = Backend::create(d, PictureTarget(w, h, pennon_webgpu::TextureFormat::Rgba8Unorm),
                                     testing::fake_env({{"PENNON_GLYPH_ATLAS", "0"}}));
    ASSERT_TRUE(triangles);
    auto cpu = pennon_render_software::SoftwareRenderBackend::with_thread(w, h);

    const Placement placements[] = {
        {"12 px black", 12.0f / 1024, 0, 0, swf::ColorTransform::identity()},
        {"12 px at 7, 13 twips in red", 12.0f / 1024, 7, 13, tint(200, 0, 0, 256)},
        {"17 px at 19, 1 twips in translucent blue", 17.0f / 1024, 19, 1, tint(0, 40, 220, 150)},
        {"30 px at 10, 10 twips, half transparent", 30.0f / 1024, 10, 10, tint(0, 0, 0, 128)},
        {"14 px turned at 3, 11 twips", 14.0f / 1024, 3, 11, swf::ColorTransform::identity(), 0.4f},
        {"20 px turned back and tinted", 20.0f / 1024, 0, 5, tint(0, 120, 0, 200), -1.1f},
        // Too large for a tile: a picture of its own each.
        {"250 px turned, one glyph in 9", 250.0f / 1024, 9, 2, swf::ColorTransform::identity(), 0.7f, 9},
    };
    auto over = [](const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b, int by, int& worst) {
        std::size_t n = 0;
        worst = 0;
        for (std::size_t i = 0; i < a.size(); i += 4) {
            int largest = 0;
            for (int k = 0; k < 4; ++k) largest = std::max(largest, std::abs(int{a[i + k]} - int{b[i + k]}));
            worst = std::max(worst, largest);
            n += largest > by;
        }
        return n;
    };
    for (const Placement& p : placements) {
        SCOPED_TRACE(p.name);
        const auto c = draw(*cpu, glyphs, p, w, h);
        const auto g = draw(**gpu, glyphs, p, w, h);
        const auto t = draw(**triangles, glyphs, p, w, h);
        ASSERT_EQ(c.size(), std::size_t{w} * h * 4);
        ASSERT_EQ(g.size(), c.size());
        ASSERT_EQ(t.size(), c.size());
        int worst_atlas = 0, worst_triangles = 0;
        const std::size_t atlas_off = over(g, c, 2, worst_atlas), triangles_off = over(t, c, 2, worst_triangles);
        std::printf("%s: from the atlas %zu pixels over 2 (largest %d), from triangles %zu (largest %d)\n", p.name,
                    atlas_off, worst_atlas, triangles_off, worst_triangles);
        EXPECT_EQ(atlas_off, 0u);
        EXPECT_GT(triangles_off, 1000u) << "the comparison no longer sees edges";
    }
}

}  // namespace
}  // namespace pennon_render_gpu::glyph_atlas_test
