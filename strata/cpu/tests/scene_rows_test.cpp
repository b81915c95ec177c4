// Row bands drawn by several threads against one whole rasterisation, kept
// strips replayed against a fresh draw, the kept-strip pool, coarse bucketing
// and filter layers.
#include <gtest/gtest.h>

#include <thread>

#include "base/panic.hpp"
#include "scene_both.hpp"
#include "strata/cpu/coarse.hpp"
#include "strata/cpu/filter.hpp"
#include "strata/cpu/keep.hpp"

namespace {

using namespace scene_test;
using sc::curve::Point;
using strata_cpu::ImageRegistry;
using strata_cpu::Rows;

// The stop list is taken by value and moved in, so callers can pass a braced list; the other
// gradient fields keep their defaults.
sc::Gradient grad(sc::Extend e, std::vector<sc::ColorStop> stops) {
    sc::Gradient g;
    g.extend = e;
    g.stops = std::move(stops);
    return g;
}

// Four quadratic curves starting at the left point. The control points at 1.4 r to the right and
// 1.3 r downwards make the shape lopsided, so a mirrored or shifted drawing would not match by
// symmetry.
BezPath blob(double cx, double cy, double r) {
    BezPath p;
    p.move_to({cx - r, cy});
    p.quad_to({cx - r, cy - r}, {cx, cy - r});
    p.quad_to({cx + r * 1.4, cy - r * 0.8}, {cx + r, cy});
    p.quad_to({cx + r, cy + r}, {cx, cy + r});
    p.quad_to({cx - r * 0.6, cy + r * 1.3}, {cx - r, cy});
    p.close_path();
    return p;
}

// A scene with every kind of command: fills, gradients, an image, a clip,
// blend layers and a clipped layer.
void draw_scene(RenderContext& ctx, const std::shared_ptr<sc::Pixmap>& pm, int w, int h) {
    // An opaque ground over the whole picture comes first, so the translucent fills and blend
    // layers that follow have a defined backdrop.
    ctx.paint = std::array<float, 4>{0.1f, 0.2f, 0.3f, 1.0f};
    ctx.fill_rect(0, 0, w, h);
    for (int i = 0; i < 30; ++i) {
        // Every third blob (i = 0, 3, 6 and so on) has alpha 0.6 and the rest are opaque, so both
        // kinds alternate in one stack. The modulo wraps centres into the scene: at w = 203, i = 6
        // gives 222 % 203 = 19, so x = 29.
        ctx.paint = std::array<float, 4>{0.03f * i, 0.5f, 1.0f - 0.03f * i, i % 3 ? 1.0f : 0.6f};
        const BezPath p = blob(10 + (i * 37) % w, 8 + (i * 53) % h, 6 + i % 17);
        ctx.fill_path(p.elements());
    }
    // The start circle has radius 0 and its centre lies about 14 pixels from the end centre, well
    // inside the radius of 50. The middle stop is half transparent, so the gradient also blends
    // with what is below it.
    strata_cpu::GradientPaint g{
        strata_cpu::RadialGeometry{{60, 50}, 0, {70, 60}, 50},
        grad(sc::Extend::Reflect, {{0, {1, 0, 0, 1}}, {0.5f, {0, 1, 0, 0.5f}}, {1, {0, 0, 1, 1}}})};
    ctx.paint = g;
    ctx.fill_path(blob(70, 60, 45).elements());
    strata_cpu::ImagePaint ip;
    // The paint shares ownership of the pixmap, which is why the callers can pass a temporary
    // pixmap and an empty ImageRegistry.
    ip.source = std::shared_ptr<const sc::Pixmap>(pm);
    ip.x_extend = ip.y_extend = sc::Extend::Repeat;
    ctx.paint = ip;
    ctx.paint_transform = Affine::rotate(0.2).then_after(Affine::scale(2.5));
    ctx.fill_path(blob(150, 100, 40).elements());
    ctx.paint_transform = Affine::identity();
    const BezPath clip = blob(100, 80, 60);
    // The clip stays in force for both blend layers below. They nest inside it, so they must be
    // popped before the clip is.
    ctx.dispatcher->push_clip_path(clip.elements(), sc::FillRule::NonZero, Affine::identity(), std::nullopt);
    ctx.push_layer(sc::BlendMode{sc::Mix::Multiply, sc::Compose::SrcOver});
    ctx.paint = std::array<float, 4>{0.9f, 0.8f, 0.1f, 1.0f};
    ctx.fill_rect(40, 20, 180, 140);
    ctx.push_layer(sc::BlendMode{sc::Mix::Difference, sc::Compose::SrcOver});
    ctx.paint = std::array<float, 4>{0.2f, 0.9f, 0.9f, 0.7f};
    ctx.fill_path(blob(110, 90, 30).elements());
    ctx.pop_layer();
    ctx.pop_layer();
    ctx.dispatcher->pop_clip_path();
    // DestOut keeps the backdrop times one minus the source alpha. With alpha 0.5 the covered
    // pixels lose half their opacity, so the finished picture is not opaque everywhere. The bottom
    // edge at h - 3.5 falls in the middle of a pixel row.
    ctx.push_layer(sc::BlendMode{sc::Mix::Normal, sc::Compose::DestOut});
    ctx.paint = std::array<float, 4>{0, 0, 0, 0.5f};
    ctx.fill_rect(5, 120, 60, h - 3.5);
    ctx.pop_layer();
}

// An 8 x 8 ramp: the low byte rises from 0 to 252 while bits 16 to 23 fall from 255 to 3. The top
// byte is 0xff in all 64 pixels, which is what allows may_have_transparency to be false; a
// translucent pixel added here would need the flag changed.
std::shared_ptr<sc::Pixmap> small_pixmap() {
    auto pm = std::make_shared<sc::Pixmap>();
    pm->width = pm->height = 8;
    for (std::uint32_t i = 0; i < 64; ++i) pm->buf.push_back(0xff000000u | (i * 4u) | ((255u - i * 4u) << 16));
    pm->may_have_transparency = false;
    return pm;
}

// Draws the reference picture in one call. The 0x5a fill is the same one the band tests put in
// their buffers, so whole vectors can be compared byte for byte.
std::vector<std::uint8_t> whole(int w, int h, sc::simd::Level level) {
    auto ctx = RenderContext::new_with(static_cast<std::uint16_t>(w), static_cast<std::uint16_t>(h), 1, level);
    draw_scene(ctx, small_pixmap(), w, h);
    std::vector<std::uint8_t> px(static_cast<std::size_t>(w) * h * 4, 0x5a);
    ctx.rasterize(px, ImageRegistry{});
    return px;
}

// into_rows consumes the context, so each call records the scene anew. The context is gone on
// return, and the Rows must hold all they need to draw later.
Rows rows_of(int w, int h, sc::simd::Level level) {
    auto ctx = RenderContext::new_with(static_cast<std::uint16_t>(w), static_cast<std::uint16_t>(h), 1, level);
    draw_scene(ctx, small_pixmap(), w, h);
    return std::move(ctx).into_rows(ImageRegistry{});
}

TEST(SceneRows, ThreadsDrawingBandRangesMatchOneWholeDraw) {
    struct Case {
        int w, h, threads;
    };
    // Heights 157, 10 and 9 are not multiples of 4, so their last band has one or two rows; 160
    // divides evenly. Three bands over two threads give an uneven split.
    const Case cases[] = {{203, 157, 3}, {200, 160, 4}, {6, 10, 2}, {64, 9, 2}};
    for (auto level : sc::simd::supported_levels())
        for (const auto& c : cases) {
            const auto expect = whole(c.w, c.h, level);
            const Rows rows = rows_of(c.w, c.h, level);
            std::vector<std::uint8_t> px(expect.size(), 0x5a);
            // Bands are four rows high and both divisions round up. For 157 rows and 3 threads: 40
            // bands, 14 per thread, so the ranges are 0-14, 14-28 and 28-40.
            const std::size_t bands = (static_cast<std::size_t>(c.h) + 3) / 4;
            const std::size_t per = (bands + c.threads - 1) / c.threads;
            const std::size_t stride = static_cast<std::size_t>(c.w) * 4;
            std::vector<std::thread> pool;
            for (int t = 0; t < c.threads; ++t) {
                const std::size_t b0 = std::min(bands, per * t), b1 = std::min(bands, per * (t + 1));
                // Clamping to the height matters for the last band: band 40 would end at row 160,
                // but the picture stops at 157.
                const std::size_t r0 = std::min<std::size_t>(c.h, 4 * b0), r1 = std::min<std::size_t>(c.h, 4 * b1);
                // The slices do not overlap, so no two threads write the same byte. All threads
                // share one const Rows, whose rasterize must therefore be callable concurrently.
                auto slice = std::span<std::uint8_t>(px).subspan(r0 * stride, (r1 - r0) * stride);
                pool.emplace_back([&rows, b0, b1, slice] { rows.rasterize(b0, b1, slice); });
            }
            // Joining has to come before the comparison, and before rows and px go out of scope,
            // since the threads still use both.
            for (auto& t : pool) t.join();
            EXPECT_EQ(px, expect) << c.w << "x" << c.h << " level " << sc::simd::name(level);
        }
}

TEST(SceneRows, BandsStopBeforeTheFirstThatDoesNotFit) {
    const int w = 20, h = 10;
    const auto expect = whole(w, h, sc::simd::detect());
    const Rows rows = rows_of(w, h, sc::simd::detect());
    const std::size_t stride = w * 4;
    // Bands 0 to 5 of a 10-row scene: three bands, all ten rows.
    std::vector<std::uint8_t> all(expect.size(), 0x5a);
    rows.rasterize(0, 6, all);
    EXPECT_EQ(all, expect);
    // A destination one byte short of the second band: only band 0 is drawn.
    std::vector<std::uint8_t> short_dst(8 * stride - 1, 0x5a);
    // The stride is 80 bytes, so band 1 needs bytes 320 to 639 and the buffer ends at 638. A band
    // that does not fit must be left untouched, not drawn in part.
    rows.rasterize(0, 3, short_dst);
    EXPECT_TRUE(std::equal(short_dst.begin(), short_dst.begin() + 4 * stride, expect.begin()));
    EXPECT_TRUE(std::all_of(short_dst.begin() + 4 * stride, short_dst.end(), [](std::uint8_t v) { return v == 0x5a; }));
    // Bands 1 to 2 into exactly four rows: band 1 only.
    std::vector<std::uint8_t> one(4 * stride, 0x5a);
    // The destination starts at the first band asked for, not at the top of the picture: band 1
    // lands at byte 0 here and is compared with byte 320 of the whole draw.
    rows.rasterize(1, 2, one);
    EXPECT_TRUE(std::equal(one.begin(), one.end(), expect.begin() + 4 * stride));
    // Start at or past the end: nothing.
    std::vector<std::uint8_t> none(4 * stride, 0x5a);
    // Ten rows make bands 0 to 2, so band 3 is already past the end; the call after it has an
    // empty range.
    rows.rasterize(3, 9, none);
    rows.rasterize(2, 2, none);
    EXPECT_TRUE(std::all_of(none.begin(), none.end(), [](std::uint8_t v) { return v == 0x5a; }));
}

TEST(SceneRows, IntoRowsWithALayerOpenStops) {
    auto ctx = RenderContext::new_with(16, 16, 1, sc::simd::Level::Fallback);
    ctx.push_layer(std::nullopt);
    // The layer pushed above is never popped, so the recording is incomplete and into_rows must
    // panic instead of returning Rows.
    EXPECT_THROW((void)std::move(ctx).into_rows(ImageRegistry{}), pennon::Panic);
}

TEST(SceneKeptStrips, ReplayedStripsEqualAFreshDraw) {
    const int w = 96, h = 72;
    for (auto level : sc::simd::supported_levels()) {
        const BezPath shape = blob(40, 30, 25);
        const Affine at = Affine::translate(7.3, 5.6).then_after(Affine::rotate(0.3));
        // Keep the strips of one draw.
        std::vector<sc::Strip> kept_strips;
        std::vector<std::uint8_t> kept_alphas;
        {
            auto ctx = RenderContext::new_with(w, h, 1, level);
            // This fill comes before the marks, so strips_since has to leave its strips out.
            ctx.fill_rect(0, 0, 10, 10);
            ASSERT_TRUE(ctx.dispatcher->strips_keepable());
            const auto marks = ctx.dispatcher->strip_marks();
            ctx.transform = at;
            ctx.fill_path(shape.elements());
            const auto kept = ctx.dispatcher->strips_since(marks);
            // Kept strips count their coverage from the start of the kept alphas.
            for (sc::Strip st : kept.strips) {
                // The index shares its word with the fill-gap flag. Subtracting from the whole
                // word works because the index sits in the low bits and is never below the mark,
                // so nothing is borrowed from the flag. With a mark of 64, index 96 becomes 32.
                st.packed_alpha_idx_fill_gap -= static_cast<std::uint32_t>(marks.alphas);
                kept_strips.push_back(st);
            }
            // The copies must outlive this block, as its context is destroyed before draw uses
            // them.
            kept_alphas.assign(kept.alphas.begin(), kept.alphas.end());
            ASSERT_GT(kept_strips.size(), 2u);
        }
        auto draw = [&](bool replay) {
            auto ctx = RenderContext::new_with(w, h, 1, level);
            ctx.paint = std::array<float, 4>{0.2f, 0.3f, 0.4f, 1.0f};
            ctx.fill_rect(0, 0, w, h);
            ctx.paint = std::array<float, 4>{0.9f, 0.1f, 0.1f, 0.8f};
            ctx.fill_path(blob(60, 40, 20).elements());  // strips before the replay move its alpha indices
            ctx.paint = strata_cpu::GradientPaint{strata_cpu::LinearGeometry{{0, 0}, {w, h}},
                                                  grad(sc::Extend::Pad, {{0, {1, 1, 0, 1}}, {1, {0, 0, 1, 1}}})};
            ctx.transform = at;  // the paint follows the shape's transform either way
            // The kept strips were made under the same transform and are already placed. Here it
            // may move the gradient but must not be applied to the strips again.
            if (replay) ctx.replay_strips(kept_strips, kept_alphas);
            else ctx.fill_path(shape.elements());
            std::vector<std::uint8_t> px(static_cast<std::size_t>(w) * h * 4);
            ctx.rasterize(px, ImageRegistry{});
            return px;
        };
        const auto ra = draw(true), fb = draw(false);
        EXPECT_EQ(ra, fb) << sc::simd::name(level);
    }
}

TEST(SceneKeptStrips, StripsAreNotKeepableInsideAClip) {
    auto ctx = RenderContext::new_with(32, 32, 1, sc::simd::Level::Fallback);
    const BezPath clip = blob(16, 16, 10);
    EXPECT_TRUE(ctx.dispatcher->strips_keepable());
    ctx.dispatcher->push_clip_path(clip.elements(), sc::FillRule::NonZero, Affine::identity(), std::nullopt);
    EXPECT_FALSE(ctx.dispatcher->strips_keepable());
    ctx.dispatcher->pop_clip_path();
    EXPECT_TRUE(ctx.dispatcher->strips_keepable());
    // The single clip is already popped, so the stack is empty and one more pop must panic.
    EXPECT_THROW(ctx.dispatcher->pop_clip_path(), pennon::Panic);
}

TEST(KeptStripPool, BudgetLifoAndRelease) {
    namespace pool = strata_cpu::keep::pool;
    // The pool is shared by the whole process, so what earlier tests left in it has to go before
    // bytes are counted.
    strata_cpu::keep::release();
    // Only capacity is reserved and both lengths stay 0, because the pool budgets by capacity. The
    // exact byte counts below rely on reserve allocating just what is asked.
    auto pair = [](std::size_t strips, std::size_t alphas) {
        std::vector<sc::Strip> s;
        s.reserve(strips);
        std::vector<std::uint8_t> a;
        a.reserve(alphas);
        return std::pair{std::move(s), std::move(a)};
    };
    // Budget 0: nothing is kept.
    pool::set_limit(0);
    auto [s0, a0] = pair(100, 100);
    pool::give(std::move(s0), std::move(a0));
    EXPECT_EQ(pool::bytes(), 0u);
    EXPECT_FALSE(pool::take());
    // Empty buffers are never kept.
    pool::set_limit(1u << 20);
    pool::give({}, {});
    EXPECT_EQ(pool::bytes(), 0u);
    // 24 MiB budget with 20 MiB kept: 5 MiB is refused, 4 MiB kept.
    constexpr std::size_t MiB = 1u << 20;
    pool::set_limit(24 * MiB);
    auto [s1, a1] = pair(0, 20 * MiB);
    pool::give(std::move(s1), std::move(a1));
    auto [s2, a2] = pair(0, 5 * MiB);
    pool::give(std::move(s2), std::move(a2));
    EXPECT_EQ(pool::bytes(), 20 * MiB);
    auto [s3, a3] = pair(MiB / 8, 3 * MiB);  // 1 MiB of strips + 3 MiB of alphas
    // 20 + 1 + 3 MiB is exactly 24 MiB, so a pair that fills the budget to the last byte is still
    // kept. The strip part assumes 8 bytes per strip.
    pool::give(std::move(s3), std::move(a3));
    EXPECT_EQ(pool::bytes(), 24 * MiB);
    // The last given comes back first, with its capacity and length 0.
    const auto takes = pool::takes();
    auto got = pool::take();
    ASSERT_TRUE(got);
    EXPECT_GE(got->strips.capacity(), MiB / 8);
    EXPECT_TRUE(got->strips.empty());
    EXPECT_EQ(pool::takes(), takes + 1);
    // Giving the pair back puts the 4 MiB on top of the 20 MiB again, which the next step depends
    // on.
    pool::give(std::move(got->strips), std::move(got->alphas));
    // Lowering the budget drops the newest first.
    pool::set_limit(22 * MiB);
    // 24 MiB exceeds 22 MiB, so the 4 MiB pair goes and 20 MiB remain. Dropping the oldest first
    // would have left 4 MiB.
    EXPECT_EQ(pool::bytes(), 20 * MiB);
    EXPECT_EQ(strata_cpu::keep::release(), 20 * MiB);
    EXPECT_EQ(pool::bytes(), 0u);
    EXPECT_EQ(strata_cpu::keep::release(), 0u);
    // A limit of 0 stops later tests in this process from filling the pool.
    pool::set_limit(0);
}

TEST(KeptStripPool, ContextsReuseTheBuffersOfDroppedOnes) {
    namespace pool = strata_cpu::keep::pool;
    strata_cpu::keep::release();
    pool::set_limit(64u << 20);
    std::size_t cap = 0;
    {
        auto ctx = RenderContext::new_with(256, 256, 1, sc::simd::Level::Fallback);
        for (int i = 0; i < 50; ++i) ctx.fill_path(blob(10 + 4 * i, 128, 30).elements());
        cap = ctx.dispatcher->strip_marks().alphas;
    }
    // The context gave its buffers back at the end of the block. The pool counts the capacity of
    // strips and alphas together, so the total exceeds the alpha length alone.
    EXPECT_GT(pool::bytes(), cap);
    const auto takes = pool::takes();
    auto ctx = RenderContext::new_with(256, 256, 1, sc::simd::Level::Fallback);
    // The count runs on across tests, so only its increase is checked. One take empties the pool,
    // as a context uses one pair.
    EXPECT_EQ(pool::takes(), takes + 1);
    EXPECT_EQ(pool::bytes(), 0u);
    // Rows give their coverage buffer back when dropped.
    ctx.fill_path(blob(100, 100, 50).elements());
    { Rows rows = std::move(ctx).into_rows(ImageRegistry{}); }
    EXPECT_GT(pool::bytes(), 0u);
    strata_cpu::keep::release();
    pool::set_limit(0);
}

}  // namespace

namespace {

TEST(SceneKernels, FloatKernelDrawsTheScenesOfTheByteKernel) {
    // The float kernel rounds once at the end, the byte kernel at every step:
    // the two pictures differ by a few levels at most, nowhere by more.
    const int w = 203, h = 157;
    for (auto level : sc::simd::supported_levels()) {
        auto draw = [&](bool high) {
            auto ctx = RenderContext::new_with(w, h, 1, level);
            draw_scene(ctx, small_pixmap(), w, h);
            std::vector<std::uint8_t> px(static_cast<std::size_t>(w) * h * 4, 0x5a);
            strata_cpu::RasterOptions o;
            o.high_precision = high;
            ImageRegistry reg;
            // Goes to the dispatcher directly to pass the raster options, so the context's paints
            // must be handed over as well.
            ctx.dispatcher->rasterize({px, static_cast<std::uint16_t>(w), static_cast<std::uint16_t>(h)}, w, h, o,
                                      ctx.paints, reg);
            return px;
        };
        const auto lo = draw(false), hi = draw(true);
        int worst = 0;
        double sum = 0;
        for (std::size_t i = 0; i < lo.size(); ++i) {
            // Both bytes are promoted to int before subtracting, so a negative difference does not
            // wrap.
            const int d = std::abs(lo[i] - hi[i]);
            worst = std::max(worst, d);
            sum += d;
        }
        EXPECT_LE(worst, 4) << sc::simd::name(level);
        // The mean is taken over all 127484 bytes, equal ones included, so it catches a small
        // shift spread widely that the maximum of 4 would let through.
        EXPECT_LE(sum / static_cast<double>(lo.size()), 0.4) << sc::simd::name(level);
    }
}

}  // namespace
