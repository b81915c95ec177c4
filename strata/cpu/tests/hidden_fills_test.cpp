// Fills wholly under later opaque fills are never stripped: every scene here
// is drawn twice, once as recorded and once with strip marks taken first (which
// makes the dispatcher strip every fill at once), and the pixels must be the
// same bytes at every SIMD level, in both kernels and in row bands.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <thread>

#include "scene_both.hpp"
#include "strata/cpu/filter.hpp"

namespace {

using namespace scene_test;
using strata_cpu::ImageRegistry;
using strata_cpu::SingleThreadedDispatcher;

// The height is 23 strips of four rows, an odd number, so the row-band test below cannot split it
// evenly.
constexpr int W = 120, H = 92;

// A closed band with curved long edges. It starts and ends 3 pixels outside the canvas, so its
// vertical sides are out of sight. The middle of each edge moves by half the bulge: with 9, the
// top sinks and the bottom rises by 4.5, and a negative bulge widens the band.
BezPath band(double y0, double y1, double bulge) {
    BezPath p;
    p.move_to({-3, y0});
    p.quad_to({W / 2.0, y0 + bulge}, {W + 3, y0});
    p.line_to({W + 3, y1});
    p.quad_to({W / 2.0, y1 - bulge}, {-3, y1});
    p.close_path();
    return p;
}

// Four quadratic arcs with uneven control points, so the outline is lopsided and mirrored
// coordinates would show up in the pixels.
BezPath blob(double cx, double cy, double r) {
    BezPath p;
    p.move_to({cx - r, cy});
    p.quad_to({cx - r, cy - r}, {cx, cy - r});
    p.quad_to({cx + r * 1.3, cy - r * 0.9}, {cx + r, cy});
    p.quad_to({cx + r, cy + r}, {cx, cy + r});
    p.quad_to({cx - r * 0.7, cy + r * 1.2}, {cx - r, cy});
    p.close_path();
    return p;
}

// Fills under which the later covering fill hides everything.
void under(RenderContext& c) {
    // Opaque, translucent, multiplied and stroked shapes in turn, since being hidden depends on
    // the cover and not on how the lower fill is painted.
    solid(c, 0.9f, 0.1f, 0.1f);
    c.fill_path(blob(40, 40, 20).elements());
    solid(c, 0.1f, 0.9f, 0.1f, 0.5f);
    c.fill_path(blob(70, 50, 15).elements());
    c.blend_mode = sc::BlendMode{sc::Mix::Multiply, sc::Compose::SrcOver};
    c.fill_path(blob(60, 30, 12).elements());
    // The blend mode is reset so that a cover drawn by the caller starts out plain. The
    // translucent green and the stroke width stay set, so callers choose their own paint.
    c.blend_mode = {};
    c.stroke.width = 3;
    c.stroke_path(blob(50, 45, 25).elements());
}

// One scene with its expected outcome. draw runs again for each level, kernel and stripping mode,
// so it must record the same commands each time.
struct Case {
    std::string name;
    std::function<void(RenderContext&)> draw;
    // Checked in both directions: a scene marked false fails if even one fill is skipped.
    bool hides;  // some fill is expected to be skipped
};

// Built once on first use. The row-band test takes entry 0, so a scene put in front of it changes
// what that test draws.
const std::vector<Case>& cases() {
    static const std::vector<Case> all = {
        {"stacked opaque bands",
         [](RenderContext& c) {
             for (int i = 0; i < 24; ++i) {
                 solid(c, 0.04f * i, 0.5f, 1 - 0.04f * i);
                 // The strides scatter the bands: i = 1 gives rows 21 to 54, i = 2 gives 50 to 96.
                 // Some early bands end up wholly beneath later ones and others stay partly
                 // visible.
                 const double y0 = (i * 29) % 70 - 8, y1 = y0 + 20 + (i * 13) % 60;
                 c.fill_path(band(y0, y1, i % 2 ? 9 : -9).elements());
             }
         },
         true},
        {"translucent, blended and stroked fills under an opaque cover",
         [](RenderContext& c) {
             under(c);
             solid(c, 0.2f, 0.3f, 0.4f);
             c.fill_rect(0, 0, W, H);
         },
         true},
        {"under a translucent cover",
         [](RenderContext& c) {
             under(c);
             // At alpha 0.99 a trace of the lower fills still shows, so none may be dropped.
             solid(c, 0.2f, 0.3f, 0.4f, 0.99f);
             c.fill_rect(0, 0, W, H);
         },
         false},
        {"cover with a mix or compose of its own",
         [](RenderContext& c) {
             under(c);
             solid(c, 0.2f, 0.3f, 0.4f);
             // Screen and Xor both work with what is already there, so even an opaque, full-size
             // cover depends on the fills below it.
             c.blend_mode = sc::BlendMode{sc::Mix::Screen, sc::Compose::SrcOver};
             c.fill_rect(0, 0, W, H);
             c.blend_mode = sc::BlendMode{sc::Mix::Normal, sc::Compose::Xor};
             c.fill_rect(0, 0, W, H);
             c.blend_mode = {};
         },
         false},
        {"opaque gradient cover",
         [](RenderContext& c) {
             under(c);
             sc::Gradient g;
             // Both stops are opaque and the rectangle fills the canvas, yet the expected count is
             // zero: a gradient does not act as a hiding cover.
             g.stops = {{0, {1, 0, 0, 1}}, {1, {0, 0, 1, 1}}};
             c.paint = strata_cpu::GradientPaint{strata_cpu::LinearGeometry{{0, 0}, {W, H}}, g};
             c.fill_rect(0, 0, W, H);
         },
         false},
        {"covers that meet inside a tile row",
         [](RenderContext& c) {
             under(c);
             solid(c, 0.2f, 0.3f, 0.4f);
             // 37 is not a multiple of 4, so the strip of rows 36 to 39 is split between the two
             // rectangles and neither covers it alone.
             c.fill_rect(0, 0, W, 37);
             c.fill_rect(0, 37, W, H);
         },
         false},
        {"covers that meet inside a tile column",
         [](RenderContext& c) {
             under(c);
             solid(c, 0.2f, 0.3f, 0.4f);
             // 62 falls inside columns 60 to 63, the same situation sideways.
             c.fill_rect(0, 0, 62, H);
             c.fill_path(box(62, 0, W, H).elements());
         },
         false},
        {"cover with a hole",
         [](RenderContext& c) {
             under(c);
             solid(c, 0.2f, 0.3f, 0.4f);
             // With the even-odd rule the inner box becomes a hole whichever way it winds. The
             // hole lies over the lower blobs, so they show through.
             c.fill_rule = sc::FillRule::EvenOdd;
             BezPath ring = box(0, 0, W, H);
             const BezPath hole = box(58, 30, 62, 34);
             for (const auto& el : hole.elements()) ring.push(el);
             c.fill_path(ring.elements());
             c.fill_rule = sc::FillRule::NonZero;
         },
         false},
        {"covers that meet on a tile column",
         [](RenderContext& c) {
             under(c);
             solid(c, 0.2f, 0.3f, 0.4f);
             // 64 is a multiple of 4, so the two covers meet without a shared tile. Neither spans
             // the blobs alone, but together they hide them.
             c.fill_rect(0, 0, 64, H);
             c.fill_path(box(64, 0, W, H).elements());
         },
         true},
        {"clip pushed over the hidden fills and the cover",
         [](RenderContext& c) {
             // The clip is pushed before both the lower fills and the cover, so it limits them
             // alike and hiding still holds within it.
             c.dispatcher->push_clip_path(blob(60, 46, 70).elements(), sc::FillRule::NonZero, Affine::identity(),
                                          std::nullopt);
             under(c);
             solid(c, 0.2f, 0.3f, 0.4f);
             c.fill_rect(0, 0, W, H);
             c.dispatcher->pop_clip_path();
         },
         true},
        {"cover under a clip, hidden fills outside it",
         [](RenderContext& c) {
             under(c);
             // The shapes would fit inside this box, but they were recorded without the clip. A
             // cover under a narrower clip is not taken to hide them.
             c.dispatcher->push_clip_path(box(10, 10, 100, 80).elements(), sc::FillRule::NonZero, Affine::identity(),
                                          std::nullopt);
             solid(c, 0.2f, 0.3f, 0.4f);
             c.fill_rect(0, 0, W, H);
             c.dispatcher->pop_clip_path();
         },
         false},
        {"cover in a blended layer over root fills",
         [](RenderContext& c) {
             under(c);
             // The cover replaces nothing in the root: Difference combines it with the pixels
             // below, so the root fills still matter.
             c.push_layer(sc::BlendMode{sc::Mix::Difference, sc::Compose::SrcOver});
             solid(c, 0.2f, 0.3f, 0.4f);
             c.fill_rect(0, 0, W, H);
             c.pop_layer();
         },
         false},
        {"hidden fills and cover inside blended and destination-in layers",
         [](RenderContext& c) {
             solid(c, 0.5f, 0.5f, 0.1f);
             c.fill_rect(0, 0, W, H);
             // Hiding is decided among fills of the same layer, so it works whatever blend the
             // layer itself uses later.
             for (auto blend : {sc::BlendMode{sc::Mix::Multiply, sc::Compose::SrcOver},
                                sc::BlendMode{sc::Mix::Normal, sc::Compose::DestIn}}) {
                 c.push_layer(blend);
                 under(c);
                 solid(c, 0.2f, 0.3f, 0.9f);
                 c.fill_path(blob(50, 45, 45).elements());
                 c.pop_layer();
             }
         },
         true},
        {"hidden fills in a filter layer",
         [](RenderContext& c) {
             auto g = std::make_shared<strata_cpu::filter::FilterGraph>();
             g->primitives.push_back(strata_cpu::filter::GaussianBlur{2.0f, strata_cpu::filter::EdgeMode::None});
             c.push_layer(std::nullopt, nullptr, g);
             under(c);
             solid(c, 0.2f, 0.3f, 0.9f);
             // The box edges are multiples of 4, so it covers whole tiles. The fills it hides sit
             // in the same layer and would not reach the blur in any case.
             c.fill_path(box(8, 4, 112, 88).elements());
             c.pop_layer();
         },
         true},
        {"more short lines than the waiting list keeps, then a cover over half",
         [](RenderContext& c) {
             // 72 rings of 4,000 chords: the fills before the last few are
             // stripped early, the last ones still meet the cover.
             for (int i = 0; i < 72; ++i) {
                 // Every third ring is translucent, starting with the first, so early and late
                 // stripping meet both kinds of paint.
                 solid(c, 0.013f * i, 0.4f, 1 - 0.013f * i, i % 3 ? 1.0f : 0.6f);
                 const double cx = (i * 37) % W, cy = (i * 23) % H, r = 6 + i % 19;
                 BezPath p;
                 for (int k = 0; k < 4000; ++k) {
                     // The radius swings by a fifth over seven lobes, which keeps the outline from
                     // being a plain circle. The 72 rings add up to 288,000 lines.
                     const double a = 2 * M_PI * k / 4000, rr = r * (1 + 0.2 * std::sin(7 * a));
                     const sc::curve::Point q{cx + rr * std::cos(a), cy + rr * std::sin(a)};
                     if (k == 0) p.move_to(q);
                     else p.line_to(q);
                 }
                 p.close_path();
                 c.fill_path(p.elements());
             }
             solid(c, 0.2f, 0.3f, 0.4f);
             // Covers columns 0 to 59, so rings that reach into the right half must survive.
             c.fill_rect(0, 0, 60, H);
         },
         true},
        {"fill that holds NaN under a cover",
         [](RenderContext& c) {
             solid(c, 0.9f, 0.1f, 0.1f);
             // One edge has no usable position. The case expects no fill to be skipped and the
             // same pixels as with immediate stripping.
             c.fill_path(box(10, 10, NAN, 30).elements());
             c.fill_rect(0, 0, W, H);
         },
         false},
    };
    return all;
}

// Renders one case and returns its pixels, handing back the number of skipped fills and the drawn
// bounds through the pointers. at_once selects the reference mode, in which nothing is held back.
std::vector<std::uint8_t> draw(const Case& k, sc::simd::Level level, bool at_once, bool high, std::size_t* hidden,
                               std::optional<sc::RectU16>* drawn) {
    auto ctx = RenderContext::new_with(W, H, 1, level);
    // Has to come before the scene is recorded, as it affects the fills that follow. The marks
    // themselves are not needed.
    if (at_once) (void)ctx.dispatcher->strip_marks();
    ctx.dispatcher->track_drawn();
    k.draw(ctx);
    *drawn = ctx.dispatcher->drawn();
    *hidden = static_cast<SingleThreadedDispatcher&>(*ctx.dispatcher).hidden_fills();
    std::vector<std::uint8_t> px(std::size_t{W} * H * 4);
    strata_cpu::RasterOptions o;
    o.high_precision = high;
    ImageRegistry reg;
    ctx.dispatcher->rasterize({px, W, H}, W, H, o, ctx.paints, reg);
    return px;
}

TEST(HiddenFills, SameBytesAsStrippingEveryFill) {
    for (const Case& k : cases()) {
        for (auto level : sc::simd::supported_levels()) {
            for (bool high : {false, true}) {
                std::size_t hidden = 0, none = 0;
                std::optional<sc::RectU16> drawn, drawn_ref;
                const auto got = draw(k, level, false, high, &hidden, &drawn);
                const auto want = draw(k, level, true, high, &none, &drawn_ref);
                const std::string what = k.name + " at " + std::string(sc::simd::name(level)) + (high ? " float" : "");
                // Confirms that the reference really stripped everything. Otherwise the pixel
                // comparison could set two skipping draws against each other.
                EXPECT_EQ(none, 0u) << what;
                EXPECT_EQ(hidden > 0, k.hides) << what << ": " << hidden;
                // Compared as a plain condition, so a mismatch prints the case name and not 44,160
                // bytes.
                EXPECT_TRUE(got == want) << what;
                // Stops the test here if either is empty, since both are dereferenced next. The
                // bounds must match although hidden fills were skipped: skipping must not shrink
                // the reported area.
                ASSERT_TRUE(drawn && drawn_ref);
                EXPECT_EQ(drawn->x0, drawn_ref->x0) << what;
                EXPECT_EQ(drawn->y0, drawn_ref->y0) << what;
                EXPECT_EQ(drawn->x1, drawn_ref->x1) << what;
                EXPECT_EQ(drawn->y1, drawn_ref->y1) << what;
            }
        }
    }
}

TEST(HiddenFills, RowBandsOnThreadsMatchAWholeDraw) {
    const Case& k = cases()[0];
    for (auto level : sc::simd::supported_levels()) {
        std::size_t hidden = 0;
        std::optional<sc::RectU16> drawn;
        // The reference strips each fill at once, while the context below holds fills back, so
        // this covers late stripping as well as the split into bands.
        const auto whole = draw(k, level, true, false, &hidden, &drawn);
        auto ctx = RenderContext::new_with(W, H, 1, level);
        k.draw(ctx);
        // Moves the recorded scene out of the context, which is not used again. The result is
        // const and is read by both threads.
        const strata_cpu::Rows rows = std::move(ctx).into_rows(ImageRegistry{});
        std::vector<std::uint8_t> px(whole.size());
        // 23 bands split into 11 and 12. The cut lies at 11 * 4 * 120 * 4 = 21,120 bytes, so the
        // threads write to separate parts of the buffer and need no lock.
        const std::size_t bands = (H + 3) / 4, half = bands / 2, cut = half * 4 * W * 4;
        std::thread a([&] { rows.rasterize(0, half, std::span<std::uint8_t>(px).first(cut)); });
        std::thread b([&] { rows.rasterize(half, bands, std::span<std::uint8_t>(px).subspan(cut)); });
        // Both threads have to finish before the pixels are compared, and before rows and px go
        // out of scope.
        a.join();
        b.join();
        EXPECT_TRUE(px == whole) << sc::simd::name(level);
    }
}

TEST(HiddenFills, KeptStripsOfAFillAreTakenEvenWhenALaterFillWouldHideIt) {
    // Strip marks make the fill between them strip at once, so what the strip
    // cache keeps is the whole fill; fills before the marks settle first.
    auto ctx = RenderContext::new_with(W, H, 1, sc::simd::Level::Fallback);
    solid(ctx, 1, 0, 0);
    ctx.fill_path(blob(40, 40, 20).elements());
    // Taking the marks forces the waiting first blob to be stripped, which is why strips are
    // already present.
    const auto marks = ctx.dispatcher->strip_marks();
    EXPECT_GT(marks.strips, 2u);
    ctx.fill_path(blob(60, 40, 20).elements());
    // Returns the strips added after the marks, here those of the second blob.
    const auto made = ctx.dispatcher->strips_since(marks);
    EXPECT_GT(made.strips.size(), 2u);
    // An opaque cover over the full canvas, which would hide both blobs had they still been
    // waiting.
    ctx.fill_rect(0, 0, W, H);
    std::vector<std::uint8_t> px(std::size_t{W} * H * 4);
    ctx.rasterize(px, ImageRegistry{});
    // Zero shows that fills already stripped are not dropped afterwards, so strips handed out
    // earlier remain those of a complete fill.
    EXPECT_EQ(static_cast<SingleThreadedDispatcher&>(*ctx.dispatcher).hidden_fills(), 0u);
}

}  // namespace
