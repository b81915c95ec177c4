// Fitted glyph rasters: the coverage rasteriser against FreeType's on the
// same outlines of system fonts, the grid fitting's edge cases, the sampled
// method, size limits, the per-glyph cache policy and `unscaled`.
#include "core/font/fitted.hpp"

#include <ft2build.h>
#include <gtest/gtest.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <cmath>
#include <set>

#include "core/font/glyph.hpp"
#include "core/font/tests/font_files.hpp"
#include "render/bitmap_atlas.hpp"

namespace pennon_font::fitted_test {
namespace {

namespace f = fitted;
using pennon_render::DrawCommand;

// A rectangle in outline units (y down), drawn clockwise on screen.
std::vector<DrawCommand> rect(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1) {
    return {DrawCommand::move_to(x0, y0), DrawCommand::line_to(x1, y0), DrawCommand::line_to(x1, y1),
            DrawCommand::line_to(x0, y1), DrawCommand::line_to(x0, y0)};
}

f::Contour rect_px(float x0, float y0, float x1, float y1) {
    f::Contour c;
    c.start = {x0, y0};
    for (f::P p : {f::P{x1, y0}, f::P{x1, y1}, f::P{x0, y1}, f::P{x0, y0}}) c.segs.push_back({f::Seg::Kind::Line, {p}});
    return c;
}

std::uint32_t key_scale(double ppem, double em) {
    return static_cast<std::uint32_t>(std::lround(ppem * 20 / em * 1048576));
}

struct Pixels {
    std::uint32_t w = 0, h = 0;
    std::vector<std::uint8_t> alpha;
    std::int32_t x0 = 0, y0 = 0;
};

// The raster's alpha read back from its atlas page.
Pixels read(const f::Raster& r) {
    Pixels p;
    if (r.kind != f::Raster::Kind::Glyph) return p;
    const auto& reg = r.glyph->atlas_region;
    const auto& page = r.glyph->atlas->page();
    p.w = reg.width();
    p.h = reg.height();
    p.x0 = r.glyph->tx / 20;
    p.y0 = r.glyph->ty / 20;
    for (std::uint32_t y = reg.y_min; y < reg.y_max; ++y)
        for (std::uint32_t x = reg.x_min; x < reg.x_max; ++x)
            p.alpha.push_back(page.data[(y * page.width + x) * 4 + 3]);
    return p;
}

// Outlines of a font file's glyphs, in pixels at `ppem` with y down.
struct FtGlyphs {
    FT_Library lib = nullptr;
    FT_Face face = nullptr;
    explicit FtGlyphs(const char* path) {
        FT_Init_FreeType(&lib);
        FT_New_Face(lib, path, 0, &face);
    }
    ~FtGlyphs() {
        if (face) FT_Done_Face(face);
        FT_Done_FreeType(lib);
    }
    FT_Outline* load(char32_t c, double ppem) {
        FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(std::lround(ppem * 64)), 72, 72);
        if (FT_Load_Char(face, c, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP)) return nullptr;
        return &face->glyph->outline;
    }
};

std::vector<f::Contour> contours_of(FT_Outline* o, float dx) {
    std::vector<f::Contour> out;
    struct Ctx {
        std::vector<f::Contour>* out;
        float dx;
        f::P at(const FT_Vector* v) const { return {v->x / 64.0f + dx, -v->y / 64.0f}; }
    } ctx{&out, dx};
    FT_Outline_Funcs funcs{};
    funcs.move_to = [](const FT_Vector* to, void* u) {
        auto* c = static_cast<Ctx*>(u);
        c->out->push_back({c->at(to), {}});
        return 0;
    };
    funcs.line_to = [](const FT_Vector* to, void* u) {
        auto* c = static_cast<Ctx*>(u);
        c->out->back().segs.push_back({f::Seg::Kind::Line, {c->at(to)}});
        return 0;
    };
    funcs.conic_to = [](const FT_Vector* k, const FT_Vector* to, void* u) {
        auto* c = static_cast<Ctx*>(u);
        c->out->back().segs.push_back({f::Seg::Kind::Quad, {c->at(k), c->at(to)}});
        return 0;
    };
    funcs.cubic_to = [](const FT_Vector* k1, const FT_Vector* k2, const FT_Vector* to, void* u) {
        auto* c = static_cast<Ctx*>(u);
        c->out->back().segs.push_back({f::Seg::Kind::Cubic, {c->at(k1), c->at(k2), c->at(to)}});
        return 0;
    };
    FT_Outline_Decompose(o, &funcs, &ctx);
    for (auto& c : out) c.segs.push_back({f::Seg::Kind::Line, {c.start}});
    return out;
}

// The coverage method without its contrast term equals FreeType's anti-aliased
// renderer on the same outlines, curves and all, within a few levels.
TEST(FittedRaster, CoverageMatchesFreeType) {
    for (const auto& file : {testing::DEJAVU_SANS, testing::LIBERATION_SANS}) {
        FtGlyphs ft(file.path);
        ASSERT_TRUE(ft.face) << file.path;
        for (double ppem : {9.0, 12.0, 17.5, 40.0}) {
            for (char32_t ch : U"HkZXaegQ&@S%8") {
                if (!ch) continue;
                // Glyphs of straight lines only (in both files) compare exactly; curves are flattened their own way by
                // each side.
                const bool straight = std::u32string_view(U"HkZX").find(ch) != std::u32string_view::npos;
                SCOPED_TRACE(std::string(file.name) + " U+" + std::to_string(std::uint32_t(ch)) + " at " +
                             std::to_string(ppem));
                FT_Outline* o = ft.load(ch, ppem);
                ASSERT_TRUE(o);
                const float dx = 0.25f;
                const auto contours = contours_of(o, dx);
                FT_BBox box;
                FT_Outline_Get_CBox(o, &box);
                const int x0 = int(std::floor(box.xMin / 64.0 + dx)), y0 = int(std::floor(-box.yMax / 64.0));
                const int w = int(std::ceil(box.xMax / 64.0 + dx)) - x0, h = int(std::ceil(-box.yMin / 64.0)) - y0;
                ASSERT_GT(w, 0);
                ASSERT_GT(h, 0);
                // Ours with the dark contrast term of 10 px per em (-0.02), FreeType's through the same step.
                const auto ours = f::area_coverage(contours, float(x0), float(y0), w, h, 10, false);
                std::vector<unsigned char> buffer(std::size_t(w) * h, 0);
                FT_Bitmap bm{};
                bm.rows = h;
                bm.width = w;
                bm.pitch = w;
                bm.buffer = buffer.data();
                bm.num_grays = 256;
                bm.pixel_mode = FT_PIXEL_MODE_GRAY;
                FT_Outline_Translate(o, static_cast<FT_Pos>(std::lround((dx - x0) * 64)), (h + y0) * 64);
                ASSERT_EQ(FT_Outline_Get_Bitmap(ft.lib, o, &bm), 0);
                int worst = 0;
                double total = 0, inked = 0;
                for (std::size_t i = 0; i < buffer.size(); ++i) {
                    // FreeType's coverage through the same contrast step.
                    const double c = buffer[i] / 255.0;
                    const int expected = c < 0.5 / 255      ? 0
                                         : c >= 254.5 / 255 ? 255
                                                            : int(std::lround(std::clamp(c - 0.01, 0.0, 1.0) * 255));
                    const int d = std::abs(int(ours[i]) - expected);
                    worst = std::max(worst, d);
                    total += d;
                    inked += expected;
                }
                EXPECT_LE(worst, straight ? 4 : 20);
                EXPECT_LE(total, inked * (straight ? 0.002 : 0.025) + 255);
            }
        }
    }
}

TEST(FittedRaster, ContrastTermByPpemAndLightness) {
    EXPECT_FLOAT_EQ(f::contrast(8, false), -0.02f);
    EXPECT_FLOAT_EQ(f::contrast(11, false), -0.08f);
    EXPECT_NEAR(f::contrast(20, false), -0.155f, 1e-6);
    EXPECT_FLOAT_EQ(f::contrast(40, false), -0.17f);
    EXPECT_FLOAT_EQ(f::contrast(13, true), 0.24f);
    EXPECT_FLOAT_EQ(f::contrast(5, true), 0.28f);
    EXPECT_FLOAT_EQ(f::contrast(22, true), -0.04f);
}

// The top of a glyph moves onto a pixel row only when it rises enough.
TEST(FittedRaster, VerticalFitOfTheTop) {
    struct Case {
        float top, ppem, expected;
    };
    for (const Case& c : {Case{-3.0f, 16, -3.0f}, Case{-3.5f, 16, -3.5f}, Case{-4.5f, 16, -5.0f},
                          Case{-7.1f, 16, -7.0f}, Case{-7.2f, 16, -8.0f}, Case{-0.9f, 2, -0.9f}}) {
        SCOPED_TRACE(c.top);
        std::vector<f::Contour> glyph{rect_px(1, c.top, 6, 0)};
        f::fit(glyph, f::Axis::Y, c.ppem);
        EXPECT_NEAR(glyph[0].start.y, c.expected, 1e-5);
        // The baseline stays.
        EXPECT_NEAR(glyph[0].segs[1].p[0].y, 0, 1e-5);
    }
}

// In pixel mode at 12 px per em, stems of 1.3 and 1.6 px become 1 and 2 whole
// pixels; at 13.5 px per em stems are left alone.
TEST(FittedRaster, StemsBecomeWholePixels) {
    constexpr double em = 20480;
    struct Case {
        double ppem, width_px;
        int columns;  // fully inked columns; -1: not fitted
    };
    for (const Case& c : {Case{12, 1.3, 1}, Case{12, 1.6, 2}, Case{12, 2.6, 3}, Case{13.5, 1.3, -1}}) {
        SCOPED_TRACE(std::to_string(c.ppem) + " " + std::to_string(c.width_px));
        const double unit = em / c.ppem;
        const auto x0 = std::int32_t(std::lround(3.37 * unit)),
                   x1 = std::int32_t(std::lround((3.37 + c.width_px) * unit));
        FontAtlas atlas;
        FittedKey key{key_scale(c.ppem, em), key_scale(c.ppem, em), 1, 0, false};
        const auto r = f::rasterize({rect(x0, std::int32_t(-7.6 * unit), x1, 0)}, key, atlas, float(em));
        ASSERT_EQ(r.kind, f::Raster::Kind::Glyph);
        const Pixels p = read(r);
        // The top went from -7.6 to row -8 either way.
        EXPECT_EQ(p.y0, -8);
        EXPECT_EQ(p.h, 8u);
        int full = 0, partial = 0;
        for (std::uint32_t x = 0; x < p.w; ++x) {
            const auto a = p.alpha[x + 3 * p.w];
            full += a == 255;
            partial += a > 0 && a < 255;
        }
        if (c.columns > 0) {
            EXPECT_EQ(full, c.columns);
            EXPECT_EQ(partial, 0);
        } else {
            EXPECT_GT(partial, 0);
        }
    }
}

TEST(FittedRaster, SampledMethodStepsBySamples) {
    // A triangle: slanted edges give partly covered pixels.
    f::Contour tri;
    tri.start = {0, 0};
    tri.segs = {
        {f::Seg::Kind::Line, {{9.3f, 0.4f}}}, {f::Seg::Kind::Line, {{2.2f, 7.7f}}}, {f::Seg::Kind::Line, {{0, 0}}}};
    for (std::uint32_t n : {1u, 2u, 4u}) {
        const auto a = f::sampled_coverage({tri}, 0, 0, 10, 8, n);
        std::set<int> levels(a.begin(), a.end());
        const int nn = int(n * n);
        for (int v : levels) EXPECT_EQ(((v * nn + 127) / 255 * 255 + nn / 2) / nn, v) << n;
        if (n == 1) EXPECT_EQ(levels, (std::set<int>{0, 255}));
        else EXPECT_GT(levels.size(), 2u);
    }
    // One sample at each pixel centre.
    const auto sq = f::sampled_coverage({rect_px(0.4f, 0.4f, 2.6f, 2.6f)}, 0, 0, 3, 3, 1);
    EXPECT_EQ(sq, (std::vector<std::uint8_t>{255, 255, 255, 255, 255, 255, 255, 255, 255}));
    const auto sq2 = f::sampled_coverage({rect_px(0.6f, 0.6f, 2.4f, 2.4f)}, 0, 0, 3, 3, 1);
    EXPECT_EQ(sq2, (std::vector<std::uint8_t>{0, 0, 0, 0, 255, 0, 0, 0, 0}));
}

TEST(FittedRaster, SizeLimitsAndEmptyGlyphs) {
    FontAtlas atlas;
    // One unit is one device twip: 384 px fits, 385 px is drawn as a shape.
    const FittedKey unit{1u << 20, 1u << 20, 0, 0, false};
    EXPECT_EQ(f::rasterize({rect(0, 0, 200, 384 * 20)}, unit, atlas, 1024).kind, f::Raster::Kind::Glyph);
    EXPECT_EQ(f::rasterize({rect(0, 0, 200, 385 * 20)}, unit, atlas, 1024).kind, f::Raster::Kind::Outline);
    EXPECT_EQ(f::rasterize({}, unit, atlas, 1024).kind, f::Raster::Kind::Empty);
    EXPECT_EQ(f::rasterize({rect(0, 0, 200, 0)}, unit, atlas, 1024).kind, f::Raster::Kind::Empty);
    // Sampled at one sample a pixel, a sliver between pixel centres has no ink.
    const FittedKey sampled{1u << 20, 1u << 20, 252, 0, false};
    EXPECT_EQ(f::rasterize({rect(0, 0, 4, 200)}, sampled, atlas, 1024).kind, f::Raster::Kind::Empty);
    // The phase moves the raster by quarter pixels inside it.
    const FittedKey phased{1u << 20, 1u << 20, 0, 2, false};
    const Pixels p = read(f::rasterize({rect(0, 0, 20, 20)}, phased, atlas, 1024));
    ASSERT_EQ(p.w, 2u);
    EXPECT_EQ(p.x0, 0);
    // Half covered, less the contrast term of 51.2 px per em: (0.5 - 0.17 / 2) * 255.
    EXPECT_NEAR(p.alpha[0], 106, 2);
    EXPECT_NEAR(p.alpha[1], 106, 2);
}

// A hostile glyph of 100,000 segments is not fitted or sampled edge by edge.
TEST(FittedRaster, ManySegmentsDrawAsAShape) {
    std::vector<DrawCommand> zigzag{DrawCommand::move_to(0, 0)};
    for (int i = 0; i < 100000; ++i) zigzag.push_back(DrawCommand::line_to(i % 200, (i % 2) * 2000 - 4000));
    FontAtlas atlas;
    for (std::uint8_t mode : {1, 255}) {
        const FittedKey key{key_scale(12, 1024), key_scale(12, 1024), mode, 0, false};
        EXPECT_EQ(f::rasterize({zigzag}, key, atlas, 1024).kind, f::Raster::Kind::Outline);
    }
    // Just under the limit it is rasterised.
    zigzag.resize(f::kMaxFlattenedPoints - 1);
    const FittedKey key{key_scale(12, 1024), key_scale(12, 1024), 1, 0, false};
    EXPECT_NE(f::rasterize({zigzag}, key, atlas, 1024).kind, f::Raster::Kind::Outline);
}

TEST(FittedRaster, UnscaledUndoesTheDeviceScale) {
    pennon_render::Matrix m;
    m.a = 0.5f;
    m.b = 0.25f;
    m.c = -0.5f;
    m.d = 2.0f;
    m.tx = swf::Twips{1234};
    m.ty = swf::Twips{-77};
    const auto same = f::unscaled(m, 1, 1);
    EXPECT_TRUE(same.a == m.a && same.b == m.b && same.c == m.c && same.d == m.d && same.tx == m.tx && same.ty == m.ty);
    const auto u = f::unscaled(m, 2, 1.5f);
    EXPECT_FLOAT_EQ(u.a, 0.25f);
    EXPECT_FLOAT_EQ(u.c, -0.25f);
    EXPECT_FLOAT_EQ(u.b, 0.25f / 1.5f);
    EXPECT_FLOAT_EQ(u.d, 2.0f / 1.5f);
    EXPECT_EQ(u.tx.get(), 617);
    // -77 / 1.5 = -51.3: -51 gives -76.5, to even -76; -52 gives -78. Four
    // moves back and forth end on -51.
    EXPECT_EQ(u.ty.get(), -51);
    const auto v = f::unscaled(m, 4, 4);
    EXPECT_EQ(v.tx.get(), 308);  // 308.5 to even; 308 * 4 = 1232, one move up gives 1236: back and forth
    const auto w = f::unscaled(m, 0.5f, 0.5f);
    EXPECT_EQ(w.tx.get(), 2468);
    EXPECT_EQ(w.ty.get(), -154);
}

TEST(FittedSwitch, OnUnlessExactlyZero) {
    EXPECT_TRUE(fitted_testing::switch_on(nullptr));
    EXPECT_TRUE(fitted_testing::switch_on(""));
    EXPECT_TRUE(fitted_testing::switch_on("1"));
    EXPECT_TRUE(fitted_testing::switch_on("00"));
    EXPECT_TRUE(fitted_testing::switch_on("off"));
    EXPECT_FALSE(fitted_testing::switch_on("0"));
    fitted_testing::override_enabled(false);
    EXPECT_FALSE(fitted_text_enabled());
    fitted_testing::override_enabled(std::nullopt);
}

// --- the per-glyph cache ---

struct CacheFixture {
    FontAtlas atlas;
    FittedGlyphs cache;
    int outlines = 0;
    FittedAnswer ask(std::uint32_t scale, std::uint32_t generation) {
        return cache.get(FittedKey{scale, scale, 0, 0, false}, generation, atlas, 1024, [&] {
            ++outlines;
            return std::optional<f::Outline>(f::Outline{rect(0, -700, 500, 0)});
        });
    }
};

std::uint32_t sc(int i) { return key_scale(10, 1024) + std::uint32_t(i) * 4096; }

TEST(FittedCache, EntriesDrawnThisGenerationAreNeverEvicted) {
    CacheFixture f;
    for (int i = 0; i < 64; ++i) ASSERT_EQ(f.ask(sc(i), 1).kind, FittedAnswer::Kind::Raster);
    ASSERT_EQ(f.cache.sizes()->entries.size(), 64u);
    // All drawn in generation 1: the 65th is added without eviction.
    ASSERT_EQ(f.ask(sc(64), 1).kind, FittedAnswer::Kind::Raster);
    EXPECT_EQ(f.cache.sizes()->entries.size(), 65u);
    // A hit rasterises nothing.
    const int before = f.outlines;
    EXPECT_EQ(f.ask(sc(3), 2).kind, FittedAnswer::Kind::Raster);
    EXPECT_EQ(f.outlines, before);
    // In generation 2 a new key evicts one not drawn in it: the latest of the
    // least useful, never the one just drawn.
    ASSERT_EQ(f.ask(sc(65), 2).kind, FittedAnswer::Kind::Raster);
    const auto& e = f.cache.sizes()->entries;
    EXPECT_EQ(e.size(), 65u);
    EXPECT_EQ(std::count_if(e.begin(), e.end(), [](const FittedEntry& x) { return x.key.scale_x == sc(64); }), 0);
    EXPECT_EQ(std::count_if(e.begin(), e.end(), [](const FittedEntry& x) { return x.key.scale_x == sc(3); }), 1);

    // The release keeps what was used since, and then goes entirely.
    f.cache.release_unused();
    ASSERT_TRUE(f.cache.sizes());
    EXPECT_EQ(f.cache.sizes()->made, 0);
    f.cache.release_unused();
    EXPECT_FALSE(f.cache.sizes());
}

TEST(FittedCache, AfterManyRastersANewKeyWaitsForASecondGeneration) {
    CacheFixture f;
    for (int i = 0; i < 256; ++i) ASSERT_EQ(f.ask(sc(i), std::uint32_t(i)).kind, FittedAnswer::Kind::Raster);
    EXPECT_EQ(f.cache.sizes()->made, 256);
    const int before = f.outlines;
    for (int i = 300; i < 304; ++i) EXPECT_EQ(f.ask(sc(i), 1000).kind, FittedAnswer::Kind::Shape);
    // Asked again in the same generation: still refused.
    EXPECT_EQ(f.ask(sc(300), 1000).kind, FittedAnswer::Kind::Shape);
    EXPECT_EQ(f.outlines, before);
    EXPECT_EQ(f.cache.sizes()->denied.size(), 4u);
    for (int i = 300; i < 304; ++i) EXPECT_EQ(f.ask(sc(i), 1001).kind, FittedAnswer::Kind::Raster);
    EXPECT_EQ(f.outlines, before + 4);
    EXPECT_TRUE(f.cache.sizes()->denied.empty());
    // The denied list holds 32 at most.
    for (int i = 400; i < 440; ++i) f.ask(sc(i), 1002);
    EXPECT_EQ(f.cache.sizes()->denied.size(), 32u);
}

TEST(FittedCache, FullAtlasAndEmptyGlyphs) {
    CacheFixture f;
    f.atlas.full = true;
    EXPECT_EQ(f.ask(sc(0), 1).kind, FittedAnswer::Kind::Shape);
    EXPECT_EQ(f.outlines, 0);
    f.atlas.full = false;
    f.atlas.max_pages = 0;
    // A placement that fails marks the atlas full and stores nothing.
    EXPECT_EQ(f.ask(sc(0), 1).kind, FittedAnswer::Kind::Shape);
    EXPECT_TRUE(f.atlas.full);
    EXPECT_TRUE(f.cache.sizes()->entries.empty());
    // No ink at this size: nothing is drawn, and the answer is kept.
    FittedGlyphs flat;
    FontAtlas atlas;
    auto none = [] { return std::optional<f::Outline>(f::Outline{rect(0, 0, 500, 0)}); };
    EXPECT_EQ(flat.get(FittedKey{sc(0), sc(0), 0, 0, false}, 1, atlas, 1024, none).kind, FittedAnswer::Kind::Nothing);
    EXPECT_EQ(flat.sizes()->entries.size(), 1u);
    // After a full atlas, entries not drawn in the generation go.
    flat.drop_not_drawn(2);
    EXPECT_TRUE(flat.sizes()->entries.empty());
    // Gone entirely once nothing was made since the last release.
    flat.release_unused();
    EXPECT_FALSE(flat.sizes());
}

}  // namespace
}  // namespace pennon_font::fitted_test
