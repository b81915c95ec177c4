// Coarse bucketing, recording, regions, area rasterising and the CPU filter
// effects, case by case.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "base/panic.hpp"
#include "strata/cpu/coarse.hpp"
#include "strata/cpu/filter.hpp"
#include "strata/cpu/region.hpp"
#include "strata/cpu/render_context.hpp"

namespace scene_units_test {

namespace {

namespace sc = strata_common;
using strata_cpu::ImageRegistry;
using strata_cpu::RenderContext;
using strata_cpu::coarse::CommandBucketer;
using strata_cpu::coarse::RenderCmd;
using Kind = RenderCmd::Kind;

// Scope guard for the process-wide bucket width. The destructor writes 128 back rather than the
// value found at construction, so nested guards would not restore an outer width.
struct BucketWidth {
    explicit BucketWidth(std::uint16_t w) { strata_cpu::coarse::depth::set_bucket_width(w); }
    ~BucketWidth() { strata_cpu::coarse::depth::set_bucket_width(128); }
};

TEST(CoarseBucketing, OpaqueRootFillsSplitAtBuckets) {
    BucketWidth bw(8);
    struct Case {
        std::uint16_t x, w;
        std::vector<std::pair<std::uint16_t, std::uint16_t>> spans;    // paint spans
        std::optional<std::pair<std::uint16_t, std::uint16_t>> depth;  // bucket range
    };
    // The other cases: 4..24 ends on a bucket border and has no right edge, 16..20 fills no whole
    // bucket and so makes no depth command, and 0..32 is buckets 0..4 with nothing left to paint.
    const Case cases[] = {
        {4, 22, {{4, 4}, {24, 4}}, std::pair<std::uint16_t, std::uint16_t>{1, 3}},
        {4, 20, {{4, 4}}, std::pair<std::uint16_t, std::uint16_t>{1, 3}},
        {16, 4, {{16, 4}}, std::nullopt},  // within one bucket
        {0, 32, {}, std::pair<std::uint16_t, std::uint16_t>{0, 4}},
    };
    for (const auto& c : cases) {
        CommandBucketer b;
        b.reset({0, 0, 64, 8});
        // Only row 1 is looked at below; the 7 comes back as the row's max_draw_id when a depth
        // command was made.
        b.push_fill(1, c.x, c.w, 0, true, 7);
        const auto& row = b.rows.inner[1];
        std::vector<std::pair<std::uint16_t, std::uint16_t>> spans;
        for (const auto& cmd : row.render_cmds) {
            ASSERT_EQ(cmd.kind, Kind::PaintFill);
            EXPECT_EQ(cmd.alpha_idx, 0u);
            spans.emplace_back(cmd.span.x, cmd.span.width);
        }
        EXPECT_EQ(spans, c.spans) << c.x << "+" << c.w;
        if (c.depth) {
            // The ASSERT stops the test before depth_cmds[0] is read from an empty list.
            ASSERT_EQ(row.depth_cmds.size(), 1u);
            EXPECT_EQ(row.depth_cmds[0].bucket_range.start, c.depth->first);
            EXPECT_EQ(row.depth_cmds[0].bucket_range.end, c.depth->second);
            EXPECT_EQ(row.depth.max_draw_id, 7u);
        } else {
            EXPECT_TRUE(row.depth_cmds.empty());
        }
        // Not opaque, or inside a layer: always one paint span.
        CommandBucketer t;
        t.reset({0, 0, 64, 8});
        t.push_fill(0, c.x, c.w, 0, false, 0);
        ASSERT_EQ(t.rows.inner[0].render_cmds.size(), 1u);
        // The unsplit span keeps its exact width, 22 in the first case, where the split right edge
        // was widened to four pixels.
        EXPECT_EQ(t.rows.inner[0].render_cmds[0].span.width, c.w);
    }
}

TEST(CoarseBucketing, ResetRoundsTheViewportAndRows) {
    CommandBucketer b;
    // The low corner rounds down and the high corner up to multiples of 4: 5, 6 become 4, 4 and
    // 13, 15 become 16, 16. The height of 12 then gives three rows of four pixels.
    b.reset({5, 6, 13, 15});
    EXPECT_EQ(b.viewport, (sc::RectU16{4, 4, 16, 16}));
    EXPECT_EQ(b.rows.len, 3u);
    EXPECT_EQ(b.clip_bboxes.size(), 1u);
    // The first clip box is relative to the viewport's corner, so it starts at 0, 0 and not at 4,
    // 4.
    EXPECT_EQ(b.clip_bboxes[0], (sc::RectU16{0, 0, 12, 12}));
    // Zero width is enough to empty the viewport: both corners collapse to the rounded-down origin
    // 8, 8 and the height of 21 is dropped. Calling reset again on a used bucketer also discards
    // its three rows.
    b.reset({9, 9, 9, 30});  // empty: no rows
    EXPECT_EQ(b.rows.len, 0u);
    EXPECT_EQ(b.viewport, (sc::RectU16{8, 8, 8, 8}));
}

// Buckets the recording of a context over its whole size.
const CommandBucketer& bucket(RenderContext& ctx) {
    // The cast is unchecked, so the context must really hold a SingleThreadedDispatcher. The
    // returned reference points at that dispatcher's own bucketer: it lives no longer than the
    // context, and a second call on the same context overwrites it.
    auto& d = static_cast<strata_cpu::SingleThreadedDispatcher&>(*ctx.dispatcher);
    // The reset has to come first, as it sizes the rows that bucket_commands fills.
    d.bucketer->reset({0, 0, ctx.width, ctx.height});
    d.bucketer->bucket_commands(
        d.recorder.nodes,
        CommandBucketer::Scene{d.recorder.draws, d.recorder.layers, d.strip_storage.storage.strips, ctx.paints, {}});
    return *d.bucketer;
}

// Reduces a row to its command kinds, in recorded order, so a test can check the nesting without
// looking at spans.
std::vector<Kind> kinds(const strata_cpu::coarse::RowState& r) {
    std::vector<Kind> k;
    for (const auto& c : r.render_cmds) k.push_back(c.kind);
    return k;
}

// Rows are four pixels high, so y = 12..16 is row 3 and y = 20..24 is row 5. Row 4 lies between
// the two fills, inside the layer's bounds, yet must get no buffer.
TEST(CoarseBucketing, LayerBuffersOpenOnlyWhereTheLayerDraws) {
    auto ctx = RenderContext::new_with(32, 32, 1, sc::simd::Level::Fallback);
    ctx.push_layer(sc::BlendMode{sc::Mix::Multiply, sc::Compose::SrcOver});
    ctx.fill_rect(0, 12, 16, 16);  // row 3
    ctx.fill_rect(0, 20, 16, 24);  // row 5
    ctx.pop_layer();
    const auto& b = bucket(ctx);
    for (std::size_t r : {3u, 5u}) {
        const auto k = kinds(b.rows.inner[r]);
        // The shortest valid row is PushBuf, one PaintFill, LayerFill and PopBuf. The check also
        // keeps k.size() - 2 from wrapping round on a short list.
        ASSERT_GE(k.size(), 4u);
        EXPECT_EQ(k.front(), Kind::PushBuf);
        EXPECT_EQ(k[k.size() - 2], Kind::LayerFill);
        EXPECT_EQ(k.back(), Kind::PopBuf);
        // Stops before the last two commands, which are the LayerFill and PopBuf checked above.
        for (std::size_t i = 1; i + 2 < k.size(); ++i) EXPECT_EQ(k[i], Kind::PaintFill);
        // The push carries the span drawn into the buffer.
        EXPECT_TRUE(b.rows.inner[r].render_cmds[0].has_span);
        // A lower bound only, since the recorded span may be wider than the 16 pixels of the
        // rectangle.
        EXPECT_GE(b.rows.inner[r].render_cmds[0].span.width, 16);
    }
    EXPECT_TRUE(b.rows.inner[4].render_cmds.empty());
    EXPECT_TRUE(b.rows.inner[0].render_cmds.empty());
    // Each push must be matched by a pop in the same row, or the depth would stay above zero.
    for (const auto& r : b.rows.live()) EXPECT_EQ(r.layer_depth, 0u);
}

// DestIn erases the backdrop wherever the layer is empty, so a layer without draws still changes
// the picture. Its buffers must therefore open in each row the clip touches, unlike the
// SrcOver-composed layer of the test before.
TEST(CoarseBucketing, UnboundedComposeOpensEveryRowOfItsClip) {
    auto ctx = RenderContext::new_with(32, 32, 1, sc::simd::Level::Fallback);
    sc::curve::BezPath clip;
    clip.move_to({0, 8});
    clip.line_to({24, 8});
    clip.line_to({24, 24});
    clip.line_to({0, 24});
    clip.close_path();
    // Goes to the dispatcher directly to pass a clip and a blend mode together; the pop follows
    // with no draw between.
    ctx.dispatcher->push_layer(std::optional(clip.elements()), sc::FillRule::NonZero, {},
                               sc::BlendMode{sc::Mix::Normal, sc::Compose::DestIn}, 1.0f, std::nullopt, nullptr,
                               nullptr);
    ctx.dispatcher->pop_layer();
    const auto& b = bucket(ctx);
    for (std::size_t r = 0; r < b.rows.len; ++r) {
        // The clip runs from y = 8 to y = 24, which is rows 2 to 5.
        const bool inside = r >= 2 && r < 6;
        EXPECT_EQ(!b.rows.inner[r].render_cmds.empty(), inside) << r;
        if (inside) {
            EXPECT_EQ(b.rows.inner[r].render_cmds.front().kind, Kind::PushBuf);
        }
    }
}

// A node pairs a run of draws with an optional layer after it, and consecutive fills extend the
// same run. Here the root gets two nodes: an empty run followed by layer 0, then the two fills
// made after the pop.
TEST(Recording, FillsShareNodesUntilALayerComes) {
    auto ctx = RenderContext::new_with(32, 32, 1, sc::simd::Level::Fallback);
    // The dispatcher is reached by an unchecked cast, to read its recorder.
    auto& d = static_cast<strata_cpu::SingleThreadedDispatcher&>(*ctx.dispatcher);
    ctx.push_layer(std::nullopt);  // first thing at the root: a node with no draws
    ctx.fill_rect(0, 0, 4, 4);
    ctx.fill_rect(4, 4, 8, 8);
    ctx.pop_layer();
    ctx.fill_rect(0, 0, 4, 4);
    ctx.fill_rect(0, 0, 4, 4);
    ASSERT_EQ(d.recorder.nodes.size(), 2u);
    EXPECT_EQ(d.recorder.nodes[0].draws.start, d.recorder.nodes[0].draws.end);
    EXPECT_EQ(d.recorder.nodes[0].layer, 0u);
    // The draw list is shared by root and layers: the layer's two fills took indices 0 and 1, so
    // the root's later run is 2..4.
    EXPECT_EQ(d.recorder.nodes[1].draws.start, 2u);
    EXPECT_EQ(d.recorder.nodes[1].draws.end, 4u);
    ASSERT_EQ(d.recorder.layers[0].nodes.size(), 1u);
    // Both fills inside the layer fall into its single node.
    EXPECT_EQ(d.recorder.layers[0].nodes[0].draws.end - d.recorder.layers[0].nodes[0].draws.start, 2u);
    // The box is the union of 0..4 and 4..8. Its right edge is tested as a lower bound because it
    // may be rounded outwards.
    const auto box = d.recorder.layers[0].bbox;
    EXPECT_EQ(box.x0, 0);
    EXPECT_EQ(box.y1, 8);
    EXPECT_GE(box.x1, 8);
}

TEST(Recording, DrawnBoxTracksFillsOutsideLayers) {
    auto ctx = RenderContext::new_with(64, 64, 1, sc::simd::Level::Fallback);
    // Tracking is switched on before the first fill, so the box starts out empty.
    ctx.dispatcher->track_drawn();
    // The empty box is inverted, with its low corner at the maximum and its high corner at 0, so
    // that taking minima and maxima with the first rectangle gives just that rectangle.
    EXPECT_EQ(ctx.dispatcher->drawn(), (sc::RectU16{65535, 65535, 0, 0}));
    ctx.fill_rect(10, 10, 20, 20);
    ctx.push_layer(std::nullopt);
    ctx.fill_rect(40, 40, 50, 50);
    ctx.pop_layer();
    ctx.push_layer(std::nullopt);  // draws nothing: leaves the box alone
    ctx.pop_layer();
    // Both the root fill and the fill in the popped layer count: their union 10..50 is rounded
    // outwards to multiples of 4, giving 8..52.
    EXPECT_EQ(ctx.dispatcher->drawn(), (sc::RectU16{8, 8, 52, 52}));
    // fill_rect_fast with its corners swapped draws the normalised rectangle.
    auto a = RenderContext::new_with(16, 16, 1, sc::simd::Level::Fallback);
    auto b = RenderContext::new_with(16, 16, 1, sc::simd::Level::Fallback);
    a.dispatcher->fill_rect_fast(12, 11, 3, 2, sc::PremulColor::from_straight({1, 0, 0, 1}), {}, nullptr);
    b.dispatcher->fill_rect_fast(3, 2, 12, 11, sc::PremulColor::from_straight({1, 0, 0, 1}), {}, nullptr);
    std::vector<std::uint8_t> pa(16 * 16 * 4), pb(16 * 16 * 4);
    a.rasterize(pa, ImageRegistry{});
    b.rasterize(pb, ImageRegistry{});
    EXPECT_EQ(pa, pb);
    // Pixel (5, 5) lies inside the rectangle; its full red byte shows that the two pictures are
    // not equal merely by being blank.
    EXPECT_EQ(pa[(5 * 16 + 5) * 4], 255);
}

// A height of 9 splits into bands of 4, 4 and 1. The last band keeps its true height, and a row is
// 10 pixels of 4 bytes, 40 in all.
TEST(Regions, BandsOfFourRowsWithinTheTarget) {
    std::vector<std::uint8_t> px(10 * 9 * 4);
    const strata_cpu::region::Target t{px, 10, 9};
    const auto r = strata_cpu::region::make_regions(t, 10, 9, 0, 0, 100);
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[0].height, 4);
    EXPECT_EQ(r[2].height, 1);
    EXPECT_EQ(r[2].rows[0].size(), 40u);
    // An offset equal to the width or height leaves no pixel inside the target, so there are no
    // bands at all.
    EXPECT_TRUE(strata_cpu::region::make_regions(t, 10, 9, 10, 0, 100).empty());
    EXPECT_TRUE(strata_cpu::region::make_regions(t, 10, 9, 0, 9, 100).empty());
    // The last argument caps the number of bands: 2 stops after two, where 100 allowed all three.
    EXPECT_EQ(strata_cpu::region::make_regions(t, 10, 9, 0, 0, 2).size(), 2u);
}

TEST(Regions, AreaRasterisingWritesOnlyTheArea) {
    auto ctx = RenderContext::new_with(16, 8, 1, sc::simd::Level::Fallback);
    // The paint is set before the fill, which picks it up when recorded.
    ctx.paint = std::array<float, 4>{0, 1, 0, 1};
    ctx.fill_rect(0, 0, 16, 8);
    // Filling with 7 makes any byte written outside the area show up.
    std::vector<std::uint8_t> px(16 * 8 * 4, 7);
    ImageRegistry reg;
    // The area covers columns 5 to 8, so neither side lies on a multiple of 4 and the limit must
    // hold to the pixel.
    EXPECT_TRUE(ctx.dispatcher->rasterize_area({px, 16, 8}, 16, 8, {}, ctx.paints, reg, {5, 0, 9, 8}));
    // Offset 1 is the green byte: 255 from the fill inside the area, the untouched 7 elsewhere.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x) EXPECT_EQ(px[(y * 16 + x) * 4 + 1], x >= 5 && x < 9 ? 255 : 7) << x << "," << y;
    // An area below the last band writes nothing.
    std::vector<std::uint8_t> untouched(16 * 8 * 4, 7);
    ctx.dispatcher->rasterize_area({untouched, 16, 8}, 16, 8, {}, ctx.paints, reg, {0, 20, 16, 30});
    EXPECT_TRUE(std::all_of(untouched.begin(), untouched.end(), [](std::uint8_t v) { return v == 7; }));
    // No fills: the target is cleared to transparent.
    auto empty = RenderContext::new_with(16, 8, 1, sc::simd::Level::Fallback);
    // Starts at 7 as well, so the zeros found below must have been written by rasterize.
    std::vector<std::uint8_t> cleared(16 * 8 * 4, 7);
    empty.rasterize(cleared, reg);
    EXPECT_TRUE(std::all_of(cleared.begin(), cleared.end(), [](std::uint8_t v) { return v == 0; }));
}

// Pixels are packed with red in the lowest byte and alpha in the highest, premultiplied:
// 0x80000080 is half-transparent red. The width is widened before the product, so the size is not
// computed in int.
sc::Pixmap pixmap(int w, int h, std::uint32_t fill) {
    sc::Pixmap p;
    p.width = static_cast<std::uint16_t>(w);
    p.height = static_cast<std::uint16_t>(h);
    p.buf.assign(static_cast<std::size_t>(w) * h, fill);
    return p;
}

namespace fl = strata_cpu::filter;

// Wraps one primitive in a graph and prepares it under the transform, identity by default. Panics
// from make pass through to the caller.
fl::PreparedFilter prepared(fl::FilterPrimitive p, const sc::curve::Affine& t = {}) {
    fl::FilterGraph g;
    g.primitives.push_back(p);
    return fl::PreparedFilter::make(g, t);
}

TEST(Filters, BlurPreparation) {
    struct Case {
        float sd;
        std::uint64_t n;
        int size;
    };
    // Sizes follow 2 * ceil(3 * sd) + 1: deviation 1 gives 7 and 2 gives 13. Deviation 3 would
    // need 19, but one decimation brings it down to 11. Zero and negative deviations give the
    // single-entry kernel that changes nothing.
    const Case cases[] = {{1, 0, 7}, {2, 0, 13}, {3, 1, 11}, {0, 0, 1}, {-1, 0, 1}};
    for (const auto& c : cases) {
        const auto b = std::get<fl::PreparedBlur>(prepared(fl::GaussianBlur{c.sd, fl::EdgeMode::None}).v).blur;
        EXPECT_EQ(b.n_decimations, c.n) << c.sd;
        EXPECT_EQ(b.kernel_size, c.size) << c.sd;
        float sum = 0;
        // A sum of 1 keeps flat areas at their level, and the mirror symmetry keeps the blur from
        // shifting the image.
        for (int i = 0; i < b.kernel_size; ++i) {
            sum += b.kernel[i];
            EXPECT_FLOAT_EQ(b.kernel[i], b.kernel[b.kernel_size - 1 - i]);
        }
        EXPECT_NEAR(sum, 1.0f, 1e-6f);
    }
    // Scale is the mean of the singular values: 2 and 0.5 give 1.25.
    const auto s = std::get<fl::PreparedBlur>(
        prepared(fl::GaussianBlur{1, fl::EdgeMode::None}, sc::curve::Affine::scale_xy(2, 0.5)).v);
    EXPECT_FLOAT_EQ(s.blur.std_dev, 1.25f);
    // Shadow offsets turn with the transform and ignore its translation.
    const auto sh = std::get<fl::PreparedShadow>(
        prepared(fl::DropShadow{3, 0, 0, {0, 0, 0, 1}, fl::EdgeMode::None},
                 sc::curve::Affine::translate(50, 50).then_after(sc::curve::Affine::rotate(std::numbers::pi / 2)))
            .v);
    // The quarter turn takes the offset (3, 0) to (0, 3); the translation by 50 leaves no trace.
    EXPECT_NEAR(sh.offset[0], 0.0f, 1e-6f);
    EXPECT_NEAR(sh.offset[1], 3.0f, 1e-6f);
    // A singular map whose second singular value rounds below zero, a NaN and
    // an infinite deviation: finite parameters, NaN leaves the image alone.
    const auto sing = std::get<fl::PreparedBlur>(
        prepared(
            fl::GaussianBlur{1, fl::EdgeMode::None},
            sc::curve::Affine{{2.9831087589263916, 2.595344066619873, -6.656071662902832, -5.790870189666748, 0, 0}})
            .v);
    EXPECT_TRUE(std::isfinite(sing.blur.std_dev));
    for (int i = 0; i < sing.blur.kernel_size; ++i) EXPECT_TRUE(std::isfinite(sing.blur.kernel[i]));
    const auto nan = std::get<fl::PreparedBlur>(prepared(fl::GaussianBlur{NAN, fl::EdgeMode::None}).v).blur;
    EXPECT_EQ(nan.kernel_size, 1);
    EXPECT_EQ(nan.kernel[0], 1.0f);
    // An infinite deviation must end in bounded work: at most 16 decimations and 13 kernel
    // entries.
    const auto inf = std::get<fl::PreparedBlur>(prepared(fl::GaussianBlur{INFINITY, fl::EdgeMode::None}).v).blur;
    EXPECT_LE(inf.n_decimations, 16u);
    EXPECT_LE(inf.kernel_size, 13);
    auto unchanged = pixmap(8, 8, 0x80402010u);
    std::optional<sc::Pixmap> scratch;
    fl::apply(prepared(fl::GaussianBlur{NAN, fl::EdgeMode::None}), unchanged, scratch);
    EXPECT_EQ(unchanged.buf, pixmap(8, 8, 0x80402010u).buf);
    auto huge = pixmap(8, 8, 0xff000000u);
    fl::apply(prepared(fl::GaussianBlur{INFINITY, fl::EdgeMode::Duplicate}), huge, scratch);
    // With Duplicate edges a uniform image stays uniform under any blur width, so even the
    // infinite deviation must return the same pixels.
    EXPECT_EQ(huge.buf, pixmap(8, 8, 0xff000000u).buf);
    // A graph must hold a single supported primitive; make panics on two, even when each is valid
    // alone.
    fl::FilterGraph two;
    two.primitives = {fl::Offset{1, 1}, fl::Offset{1, 1}};
    EXPECT_THROW(fl::PreparedFilter::make(two, {}), pennon::Panic);
    EXPECT_THROW(prepared(fl::Unsupported{}), pennon::Panic);
}

TEST(Filters, FloodAndOffset) {
    auto p = pixmap(4, 4, 0xffffffffu);
    std::optional<sc::Pixmap> scratch;
    // Flood replaces the image instead of blending over it: blending half red over the white would
    // leave green and blue in the result. The stored red is premultiplied, 0.5 * 255 rounded to
    // 128.
    fl::apply(prepared(fl::Flood{{1, 0, 0, 0.5f}}), p, scratch);
    EXPECT_EQ(p.buf[5], 0x80000080u);  // (128, 0, 0, 128)

    auto q = pixmap(4, 4, 0);
    // Index 5 is y * 4 + x with both at 1.
    q.buf[5] = 0xff0000ffu;  // (1, 1)
    // Offsets round to whole pixels, so 0.4 either way moves nothing.
    fl::offset_pixels(q, 0.4f, -0.4f);
    EXPECT_EQ(q.buf[5], 0xff0000ffu);
    fl::offset_pixels(q, 0.5f, -0.5f);  // halves away from zero: (+1, -1)
    // The pixel went from (1, 1) to (2, 0), and the place it left is cleared.
    EXPECT_EQ(q.buf[0 * 4 + 2], 0xff0000ffu);
    EXPECT_EQ(q.buf[5], 0u);
    fl::offset_pixels(q, -4.0f, 0.0f);  // as large as the pixmap: empty
    EXPECT_TRUE(std::all_of(q.buf.begin(), q.buf.end(), [](std::uint32_t v) { return v == 0; }));
}

TEST(Filters, BlurEdgesAndShadows) {
    // An opaque square touching the borders: transparent outside (None) darkens
    // the border, Duplicate does not.
    std::optional<sc::Pixmap> scratch;
    // The colour 0x20 stays below the alpha 0xff, as premultiplied pixels require.
    auto none = pixmap(16, 16, 0xff202020u);
    auto dup = none;
    fl::apply(prepared(fl::GaussianBlur{1.5f, fl::EdgeMode::None}), none, scratch);
    fl::apply(prepared(fl::GaussianBlur{1.5f, fl::EdgeMode::Duplicate}), dup, scratch);
    // At the corner the kernel reaches past two borders, so transparent samples pull the alpha
    // down from both sides.
    EXPECT_LT(none.buf[0] >> 24, 200u);
    EXPECT_EQ(dup.buf[0], 0xff202020u);
    // By the size rule, deviation 1.5 gives 11 entries, a reach of five pixels. Pixel (8, 8) is
    // farther than that from the borders and must keep its exact value.
    EXPECT_EQ(none.buf[8 * 16 + 8], 0xff202020u);
    // Deviation 0 changes nothing.
    auto same = pixmap(8, 8, 0x80402010u);
    fl::apply(prepared(fl::GaussianBlur{0, fl::EdgeMode::None}), same, scratch);
    // The scratch pixmap is handed on from the 16 x 16 images to this 8 x 8 one and later to 64
    // and 12, so results must not depend on its earlier size or content.
    EXPECT_EQ(same.buf, pixmap(8, 8, 0x80402010u).buf);
    // A large blur decimates and keeps the total roughly.
    auto big = pixmap(64, 64, 0);
    for (int y = 24; y < 40; ++y)
        for (int x = 24; x < 40; ++x) big.buf[y * 64 + x] = 0xffffffffu;
    fl::apply(prepared(fl::GaussianBlur{6, fl::EdgeMode::None}), big, scratch);
    std::uint64_t total = 0;
    for (auto v : big.buf) total += v >> 24;
    // The square has 16 * 16 = 256 opaque pixels, hence 256 * 255. It stands 24 pixels, four
    // deviations, from the borders, so hardly any alpha is lost outside; the 5% allows for
    // decimation and rounding.
    EXPECT_NEAR(static_cast<double>(total), 256.0 * 255, 256.0 * 255 * 0.05);
    // Compares the square's centre with a pixel four columns left of its edge.
    EXPECT_GT(big.buf[32 * 64 + 32] >> 24, big.buf[32 * 64 + 20] >> 24);
    // Shadow only of an opaque black square with an opaque white shadow,
    // moved by (2, 2) without blur: white where the moved square lies.
    auto sq = pixmap(12, 12, 0);
    for (int y = 2; y < 6; ++y)
        for (int x = 2; x < 6; ++x) sq.buf[y * 12 + x] = 0xff000000u;
    // Copied before the first call, because apply works in place and both filters need the same
    // source.
    auto drop = sq;
    fl::apply(prepared(fl::DropShadowOnly{{2, 2, 0, {1, 1, 1, 1}, fl::EdgeMode::None}}), sq, scratch);
    // The square covers 2..6 and its shadow 4..8, so (7, 7) lies in the shadow alone and (2, 2) in
    // the source alone.
    EXPECT_EQ(sq.buf[7 * 12 + 7], 0xffffffffu);
    EXPECT_EQ(sq.buf[2 * 12 + 2], 0u);
    fl::apply(prepared(fl::DropShadow{2, 2, 0, {1, 1, 1, 1}, fl::EdgeMode::None}), drop, scratch);
    EXPECT_EQ(drop.buf[2 * 12 + 2], 0xff000000u);  // the source stays on top
    EXPECT_EQ(drop.buf[7 * 12 + 7], 0xffffffffu);
}

TEST(Filters, FilterLayerInAScene) {
    // A black square drawn with a shadow-only filter: the picture holds the
    // white shadow moved by (8, 4) and none of the square.
    fl::FilterGraph g;
    g.primitives.push_back(fl::DropShadowOnly{{8, 4, 0, {1, 1, 1, 1}, fl::EdgeMode::None}});
    auto ctx = RenderContext::new_with(48, 32, 1, sc::simd::detect());
    // The filter is set before fill_rect, so that the fill is drawn through it.
    ctx.filter = std::make_shared<const fl::FilterGraph>(g);
    ctx.paint = std::array<float, 4>{0, 0, 0, 1};
    ctx.fill_rect(8, 8, 20, 16);
    // The filtered fill leaves no layer in this dispatcher; root_transforms holds one entry for
    // it.
    EXPECT_FALSE(ctx.dispatcher->has_layers());
    ASSERT_EQ(ctx.root_transforms.size(), 1u);
    std::vector<std::uint8_t> px(48 * 32 * 4);
    ctx.rasterize(px, ImageRegistry{});
    // Reads a pixel as four channel values; px is captured by reference and has already been
    // rasterised here.
    auto at = [&](int x, int y) {
        const auto* p = &px[(y * 48 + x) * 4];
        return std::array<int, 4>{p[0], p[1], p[2], p[3]};
    };
    EXPECT_EQ(at(10, 10), (std::array<int, 4>{0, 0, 0, 0}));
    // The square 8..20 by 8..16 moves to 16..28 by 12..20. So (20, 14) is inside, (27, 19) is its
    // last pixel, and (28, 19) and (20, 20) are the first ones past its right and lower edges.
    EXPECT_EQ(at(20, 14), (std::array<int, 4>{255, 255, 255, 255}));
    EXPECT_EQ(at(27, 19), (std::array<int, 4>{255, 255, 255, 255}));
    EXPECT_EQ(at(28, 19), (std::array<int, 4>{0, 0, 0, 0}));
    EXPECT_EQ(at(20, 20), (std::array<int, 4>{0, 0, 0, 0}));
}

TEST(RenderContextPaint, DegenerateGradientsAndAlignedImages) {
    auto ctx = RenderContext::new_with(8, 8, 1, sc::simd::Level::Fallback);
    sc::Gradient g;
    g.stops = {{0, {1, 0, 0, 1}}, {1, {0, 0, 1, 1}}};
    // Start and end coincide, so no direction exists and the paint collapses to one colour instead
    // of an encoded gradient.
    ctx.paint = strata_cpu::GradientPaint{strata_cpu::LinearGeometry{{3, 3}, {3, 3}}, g};
    EXPECT_TRUE(std::holds_alternative<sc::PremulColor>(ctx.encode_current_paint()));
    // The end angle lies before the start angle, which also collapses the gradient, here to its
    // first stop, opaque red.
    ctx.paint =
        strata_cpu::GradientPaint{strata_cpu::SweepGeometry{{4, 4}, std::numbers::pi / 2, std::numbers::pi / 4}, g};
    const auto solid = ctx.encode_current_paint();
    ASSERT_TRUE(std::holds_alternative<sc::PremulColor>(solid));
    EXPECT_EQ(std::get<sc::PremulColor>(solid).premul_u8, (std::array<std::uint8_t, 4>{255, 0, 0, 255}));
    auto pm = std::make_shared<const sc::Pixmap>(pixmap(4, 4, 0xffffffffu));
    strata_cpu::ImagePaint ip;
    ip.source = pm;
    ip.quality = sc::ImageQuality::Medium;
    ctx.paint = ip;
    ctx.paint_transform = sc::curve::Affine::translate(10.0, 20.0);
    // Called for its side effect: it appends the encoded image to ctx.paints, whose last entry is
    // read next.
    ctx.encode_current_paint();
    // A whole-pixel translation puts samples right on source pixels, so interpolation would change
    // nothing and the quality drops to Low. Half a pixel, as in 10.5, needs it and keeps Medium.
    EXPECT_EQ(std::get<sc::EncodedImage>(ctx.paints.back()).sampler.quality, sc::ImageQuality::Low);
    ctx.paint_transform = sc::curve::Affine::translate(10.5, 20.0);
    ctx.encode_current_paint();
    EXPECT_EQ(std::get<sc::EncodedImage>(ctx.paints.back()).sampler.quality, sc::ImageQuality::Medium);
    // Image paints with an opacity below 1 are refused with a panic.
    ip.opacity = 0.5f;
    ctx.paint = ip;
    EXPECT_THROW(ctx.encode_current_paint(), pennon::Panic);
    // A 5 x 5 context has an 8 x 8 bucketer with two rows; 0 x 100 has none.
    auto small = RenderContext::new_with(5, 5, 1, sc::simd::Level::Fallback);
    const auto& b = *static_cast<strata_cpu::SingleThreadedDispatcher&>(*small.dispatcher).bucketer;
    EXPECT_EQ(b.rows.len, 2u);
    EXPECT_EQ(b.clip_bboxes[0], (sc::RectU16{0, 0, 8, 8}));
    // Zero width empties the viewport whatever the height, the same rule reset follows.
    auto none = RenderContext::new_with(0, 100, 1, sc::simd::Level::Fallback);
    EXPECT_EQ(static_cast<strata_cpu::SingleThreadedDispatcher&>(*none.dispatcher).bucketer->rows.len, 0u);
}

}  // namespace

}  // namespace scene_units_test
