// Paints of the path rasteriser: colour-transformed pixels and colours,
// gradient stops and geometry, degenerate placements, stroke settings and
// pattern opacity, checked against values worked out by hand.
#include "render/software/tests/draw_support.hpp"

namespace draw_test::draw_paint_test {
namespace {

using raster::Brush;

TEST(DrawPaint, ColourTransformedPixels) {
    const struct {
        std::array<std::uint8_t, 4> in;
        std::array<float, 4> mult, add;
        std::array<std::uint8_t, 4> want;
    } cases[] = {
        {{255, 0, 0, 255}, {0.5f, 1, 1, 1}, {0, 0, 0, 0}, {128, 0, 0, 255}},
        {{0, 0, 0, 0}, {1, 1, 1, 1}, {1, 0, 0, 1}, {255, 0, 0, 255}},
        {{64, 0, 0, 128}, {1, 1, 1, 1}, {0, 0, 0, 0}, {64, 0, 0, 128}},
        // Straight (0.6, 0.3, 0.15) at alpha 200: (0.5, 0.3, 0.2) at alpha 0.442.
        {{120, 60, 30, 200}, {0.5f, 1, 2, 0.5f}, {0.2f, 0, -0.1f, 0.05f}, {56, 34, 23, 113}},
        // Colour above alpha (not a valid premultiplied pixel) is capped at 1.
        {{255, 255, 255, 51}, {1, 1, 1, 1}, {0, 0, 0, 0}, {51, 51, 51, 51}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(raster::color_transform_pixel(c.in, c.mult, c.add), c.want);
        // The whole-surface copy gives the same pixel and leaves the source alone.
        auto s = *raster::Surface::from_bytes(
            2, 1, std::vector<std::uint8_t>{c.in[0], c.in[1], c.in[2], c.in[3], c.in[0], c.in[1], c.in[2], c.in[3]});
        const auto copy = raster::color_transformed(s, c.mult, c.add);
        ASSERT_TRUE(copy);
        EXPECT_TRUE(std::equal(c.want.begin(), c.want.end(), copy->data().begin() + 4));
        EXPECT_TRUE(std::equal(c.in.begin(), c.in.end(), s.data().begin()));
    }
}

TEST(DrawPaint, ColourTransformedSurfacesFollowThePixelRule) {
    // Every alpha with a spread of colours (valid and not), under transforms
    // that clamp, invert, fade and add.
    std::vector<std::uint8_t> bytes;
    for (int a = 0; a < 256; ++a)
        for (int c = 0; c < 256; c += 5)
            bytes.insert(bytes.end(), {std::uint8_t(c), std::uint8_t(a / 2), std::uint8_t(255 - c), std::uint8_t(a)});
    const auto src = *raster::Surface::from_bytes(static_cast<std::uint32_t>(bytes.size() / 4), 1, bytes);
    const std::array<float, 4> mults[] = {{1, 1, 1, 1}, {-1, 0.5f, 2, 0.7f}, {0, 0, 0, 1.5f}};
    const std::array<float, 4> adds[] = {{0, 0, 0, 0}, {1, 0.1f, -0.3f, 0.2f}, {0.5f, 0.5f, 0.5f, -1}};
    for (const auto& m : mults)
        for (const auto& a : adds) {
            const auto out = raster::color_transformed(src, m, a);
            ASSERT_TRUE(out);
            for (std::size_t i = 0; i < bytes.size(); i += 4) {
                const auto want =
                    raster::color_transform_pixel({bytes[i], bytes[i + 1], bytes[i + 2], bytes[i + 3]}, m, a);
                ASSERT_TRUE(std::equal(want.begin(), want.end(), out->data().begin() + static_cast<std::ptrdiff_t>(i)))
                    << "pixel " << i / 4;
            }
        }
}

// The brush a source prepares under a colour transform.
template <class B>
std::optional<B> brush_of(const prs::PaintSource& src, const swf::ColorTransform& ct,
                          std::vector<prs::GradientStop>* stops = nullptr) {
    std::optional<B> out;
    raster::with_source(src, ct, true, [&](const Brush& b) {
        if (const B* v = std::get_if<B>(&b.value)) {
            out = *v;
            if constexpr (!std::is_same_v<B, Brush::Solid> && !std::is_same_v<B, Brush::Pattern>)
                if (stops) stops->assign(v->stops.begin(), v->stops.end());
        }
    });
    return out;
}

TEST(DrawPaint, SolidColoursUnderColourTransforms) {
    const struct {
        swf::Color in;
        swf::ColorTransform ct;
        swf::Color want;
    } cases[] = {
        {{200, 0, 0, 255}, color_transform({-256, 256, 256, 256}, {255, 0, 0, 0}), {55, 0, 0, 255}},
        // Transparent colours are transformed too.
        {{10, 20, 30, 0}, color_transform({256, 256, 256, 256}, {0, 0, 0, 128}), {10, 20, 30, 128}},
        // Floor of the product for negative multipliers, then the clamp.
        {{3, 255, 100, 255}, color_transform({-1, 512, 128, 64}, {0, 0, 0, 0}), {0, 255, 50, 63}},
    };
    for (const auto& c : cases) {
        const auto b = brush_of<Brush::Solid>(prs::PaintSource{c.in}, c.ct);
        ASSERT_TRUE(b);
        EXPECT_EQ(b->color, c.want);
    }
}

TEST(DrawPaint, GradientBrushes) {
    const Affine g = Affine{{0.01, 0, 0, 0.01, 5, 6}};
    // A focal gradient is the two-point radial from (16384 f, 0) to the centre.
    std::vector<prs::GradientStop> stops;
    auto focal = gradient_source(0.5f, {255, 0, 0, 255}, {0, 0, 255, 128}, g, prs::raster::Spread::Reflect);
    const auto r = brush_of<Brush::Radial>(focal, color_transform({256, 256, 256, 256}, {0, 10, 0, 0}), &stops);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->radius, 16384.0f);
    EXPECT_EQ(r->start, (prs::raster::Point{8192.0f, 0.0f}));
    EXPECT_EQ(r->end, (prs::raster::Point{0.0f, 0.0f}));
    EXPECT_EQ(r->spread, prs::raster::Spread::Reflect);
    EXPECT_EQ(r->transform, std::get<prs::GradientData>(focal.value).transform);
    // Stop colours are transformed, positions kept.
    ASSERT_EQ(stops.size(), 2u);
    EXPECT_EQ(stops[0].color, (swf::Color{255, 10, 0, 255}));
    EXPECT_EQ(stops[1].color, (swf::Color{0, 10, 255, 128}));
    EXPECT_EQ(stops[1].position, 1.0f);
    // A linear one runs along x over the gradient square.
    const auto l = brush_of<Brush::Linear>(gradient_source(std::nullopt, {}, {}, g), {});
    ASSERT_TRUE(l);
    EXPECT_EQ(l->start, (prs::raster::Point{-16384.0f, 0.0f}));
    EXPECT_EQ(l->end, (prs::raster::Point{16384.0f, 0.0f}));
    // No stops: the action doesn't run.
    auto none = gradient_source(std::nullopt, {}, {}, g);
    std::get<prs::GradientData>(none.value).stops.clear();
    bool ran = false;
    raster::with_source(none, {}, true, [&](const Brush&) { ran = true; });
    EXPECT_FALSE(ran);
}

TEST(DrawPaint, GradientStopsAreClamped) {
    const std::vector<prs::GradientStop> in{
        {-0.2f, {255, 0, 0, 255}}, {std::nanf(""), {0, 0, 0, 0}}, {1.3f, {0, 51, 255, 102}}};
    const auto out = raster::gradient_stops(in);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0].position, 0.0f);
    EXPECT_EQ(out[1].position, 0.0f);
    EXPECT_EQ(out[2].position, 1.0f);
    const float want[] = {0.0f, 0.2f, 1.0f, 0.4f};
    for (int c = 0; c < 4; ++c) EXPECT_FLOAT_EQ(out[2].rgba[c], want[c]);
}

// Fills a w × h surface (transparent) with the brush under `draw` (identity paint transform).
std::vector<std::uint8_t> fill_with(const Brush& b, int w, int h, const raster::Affine& draw = raster::IDENTITY,
                                    const raster::Affine& given = raster::IDENTITY) {
    auto s = *raster::Surface::zeroed(static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h));
    {
        raster::Canvas c(s);
        const auto p = raster::paint(b, given, true);
        const auto rect = raster::rect_path(0, 0, static_cast<float>(w), static_cast<float>(h));
        if (p) c.fill_path(*rect, *p, raster::FillRule::NonZero, draw, nullptr);
    }
    return {s.data().begin(), s.data().end()};
}

TEST(DrawPaint, GradientPaintsByHand) {
    const std::vector<prs::GradientStop> one{{0.3f, {40, 80, 120, 255}}};
    Brush::Linear l;
    l.start = {0, 0};
    l.end = {8, 0};
    l.transform = raster::IDENTITY;
    l.stops = one;
    // One stop paints its colour everywhere.
    const auto p1 = fill_with(Brush{l}, 8, 2);
    for (int x = 0; x < 8; ++x) EXPECT_TRUE(near_px(p1, 8, x, 1, {40, 80, 120, 255}));
    // Black to white over 0..8 at pixel centres; red and blue stay in place.
    const std::vector<prs::GradientStop> two{{0, {255, 0, 0, 255}}, {1, {0, 0, 255, 255}}};
    l.stops = two;
    for (auto spread : {prs::raster::Spread::Pad, prs::raster::Spread::Reflect, prs::raster::Spread::Repeat}) {
        l.spread = spread;
        const auto p = fill_with(Brush{l}, 24, 1);
        for (int x = 0; x < 24; ++x) {
            double t = (x + 0.5) / 8.0;
            if (spread == prs::raster::Spread::Pad) t = std::min(t, 1.0);
            if (spread == prs::raster::Spread::Repeat) t = t - std::floor(t);
            if (spread == prs::raster::Spread::Reflect)
                t = std::fmod(t, 2.0) > 1 ? 2 - std::fmod(t, 2.0) : std::fmod(t, 2.0);
            const int r = static_cast<int>(std::lround(255 * (1 - t))), b = 255 - r;
            EXPECT_TRUE(near_px(p, 24, x, 0, {r, 0, b, 255}, 3)) << "spread " << static_cast<int>(spread);
        }
    }
    // A degenerate brush transform draws with the identity, also ignoring the given transform.
    l.spread = prs::raster::Spread::Pad;
    l.start = {-16384, 0};
    l.end = {16384, 0};
    l.transform = {0, 0, 0, 0, 7, 7};
    const auto pd = fill_with(Brush{l}, 4, 1, raster::IDENTITY, {0.001f, 0, 0, 0.001f, 0, 0});
    EXPECT_TRUE(near_px(pd, 4, 0, 0, {128, 0, 127, 255}, 2));
    // A singular shader transform gives no paint; so does a gradient without stops.
    l.transform = {1, 1, 1, 1, 0, 0};
    EXPECT_FALSE(raster::paint(Brush{l}, raster::IDENTITY, true));
    l.transform = raster::IDENTITY;
    l.stops = {};
    EXPECT_FALSE(raster::paint(Brush{l}, raster::IDENTITY, true));
}

TEST(DrawPaint, PatternOpacity) {
    auto pixels = *raster::Surface::from_bytes(1, 1, std::vector<std::uint8_t>{200, 100, 50, 255});
    Brush::Pattern p;
    p.transform = raster::IDENTITY;
    p.pixels = &pixels;
    p.spread = prs::raster::Spread::Repeat;
    const struct {
        float opacity;
        std::array<int, 4> want;
    } cases[] = {
        {std::nanf(""), {0, 0, 0, 0}}, {1.7f, {200, 100, 50, 255}}, {0.5f, {100, 50, 25, 128}}, {-2.0f, {0, 0, 0, 0}}};
    for (const auto& c : cases) {
        p.opacity = c.opacity;
        const auto out = fill_with(Brush{p}, 3, 3);
        EXPECT_TRUE(near_px(out, 3, 1, 1, c.want, 1)) << c.opacity;
    }
}

// Pixels of a stroke of a sharp corner with the join given.
std::vector<std::uint8_t> corner(prs::raster::Join join, float limit) {
    auto s = *raster::Surface::zeroed(40, 40);
    raster::Canvas c(s);
    prs::raster::PathBuilder b;
    b.move_to({5, 35});
    b.line_to({20, 8});
    b.line_to({35, 35});
    const auto path = *std::move(b).finish();
    raster::stroke_path(c, path, Brush{Brush::Solid{{0, 0, 0, 255}}}, prs::raster::Cap::Butt, join, raster::IDENTITY, 6,
                        limit, nullptr, true);
    c = raster::Canvas();
    return {s.data().begin(), s.data().end()};
}

TEST(DrawPaint, MiterLimitsBelowOneAreOne) {
    using prs::raster::Join;
    // The corner is about 58°: its miter is about 2 widths long.
    const auto long_miter = corner(Join::miter(10), 10);
    const auto one = corner(Join::miter(1), 1);
    EXPECT_EQ(corner(Join::miter(0.5f), 0.5f), one);
    EXPECT_EQ(corner(Join::miter(std::nanf("")), std::nanf("")), one);
    EXPECT_NE(long_miter, one);
    // Limit 1 cuts every miter: it is drawn as a bevel.
    EXPECT_EQ(corner(Join::bevel(), 0), one);
    // The tip above the corner point belongs to the long miter only.
    EXPECT_GT(px(long_miter, 40, 20, 3)[3], 200);
    EXPECT_EQ(px(one, 40, 20, 3)[3], 0);
}

TEST(DrawPaint, TransformedPaths) {
    const auto r = *raster::rect_path(0, 0, 2, 1);
    const auto t = raster::transformed(r, {2, 0, 0, 3, 10, 20});
    ASSERT_TRUE(t);
    EXPECT_EQ(t->bounds(), (prs::raster::Rect{10, 20, 14, 23}));
    EXPECT_EQ(t->len(), r.len());
    EXPECT_FALSE(raster::transformed(r, {INFINITY, 0, 0, 1, 0, 0}));
    EXPECT_FALSE(raster::rect_path(0, 0, std::nanf(""), 1));
}

TEST(DrawPaint, ShortNameIgnoresCase) {
    EXPECT_TRUE(raster::selects_path_raster("cairo"));
    EXPECT_TRUE(raster::selects_path_raster("CaIRo"));
    EXPECT_FALSE(raster::selects_path_raster("cairo "));
    EXPECT_FALSE(raster::selects_path_raster(""));
    EXPECT_FALSE(raster::selects_path_raster("strata"));
}

}  // namespace
}  // namespace draw_test::draw_paint_test
