// The strip-rasterizer front: recording entries, rasterising held recordings,
// the strip cache seen through whole recordings, hairlines against cairo, and
// the run links of command lists.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <set>

#include "base/log_filter.hpp"
#include "base/log_writer.hpp"

#include "render/software/strip/strata_front.hpp"
#include "render/software/strip/strata_runs.hpp"
#include "render/software/strip/strip_cache.hpp"
#include "sdraw_support.hpp"
#include "strata/cpu/coarse.hpp"

namespace strata_front_test {

namespace {

using namespace sdraw_test;
namespace st = prs::strata;
namespace scache = prs::strip_cache;

constexpr int W = 64, H = 48;

struct Drawn {
    std::vector<std::uint8_t> px;
    std::pair<bool, std::uint64_t> result;
};

// Records list and rasterises it at once into a W by H buffer pre-filled with fill. The clear
// rectangle is the whole target, so a non-zero fill shows up in the result wherever clearing
// failed. The list is moved from, which is why callers build a new scene for each draw.
Drawn record_and_draw(st::Strata& s, pr::CommandList list, std::optional<swf::Color> bg = std::nullopt,
                      std::uint8_t quality = 2, std::optional<st::ClearRect> area = std::nullopt,
                      std::uint8_t fill = 0) {
    auto ctx = s.record_tracked(W, H, 0, 0, std::nullopt, bg, quality, false, std::move(list), s.warned, true);
    Drawn d;
    d.px.assign(W * H * 4, fill);
    d.result = st::Strata::rasterize_held(strata_cpu::ImageRegistry{}, ctx, W, H, area, d.px, {0, 0, W, H});
    return d;
}

// The four bytes of pixel (x, y) in a packed buffer W pixels wide: (2, 3) starts at byte (3 * 64 +
// 2) * 4 = 776. Nothing checks the range, so x and y must lie inside the target.
std::array<std::uint8_t, 4> at(const std::vector<std::uint8_t>& px, int x, int y) {
    const auto* p = &px[(y * W + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

// The strip cache belongs to the process, so each test starts and ends with it reset to one shard
// and the budget for 16 GiB of memory. Entries left by another test would change the lookup and
// kept counts checked below.
class Front : public ::testing::Test {
protected:
    void SetUp() override { scache::testing::reset(1, 16ull << 30); }
    void TearDown() override { scache::testing::reset(1, 16ull << 30); }
};

TEST_F(Front, DepthCellWidthSetOnce) {
    const auto s = st::Strata::new_();
    EXPECT_EQ(strata_cpu::coarse::depth::bucket_width(), 8);
    EXPECT_EQ(s.settings.threads, 0);
    EXPECT_EQ(s.settings.level, strata_common::simd::detect());
}

TEST_F(Front, BackgroundColour) {
    auto s = st::Strata::new_();
    auto red = record_and_draw(s, {}, swf::Color{255, 0, 0, 255});
    EXPECT_TRUE(red.result.first);
    EXPECT_EQ(red.result.second, std::uint64_t{W} * H);
    for (int y : {0, H - 1})
        for (int x : {0, W - 1}) EXPECT_EQ(at(red.px, x, y), (std::array<std::uint8_t, 4>{255, 0, 0, 255}));
    // A transparent background is not drawn: the target starts clear.
    auto none = record_and_draw(s, {}, swf::Color{0, 0, 0, 0}, 2, std::nullopt, 0x55);
    EXPECT_TRUE(std::all_of(none.px.begin(), none.px.end(), [](std::uint8_t b) { return b == 0; }));
}

TEST_F(Front, RasterizeHeldRefusesWrongBuffersAndClearsAroundAreas) {
    auto s = st::Strata::new_();
    {
        auto ctx = s.record_tracked(W, H, 0, 0, std::nullopt, swf::Color{0, 0, 255, 255}, 2, false, {}, s.warned, true);
        // One byte short of the 64 * 48 * 4 = 12288 needed. The call must refuse before it writes
        // anything, so every 7 stays; the pixel count is reported all the same.
        std::vector<std::uint8_t> shorter(W * H * 4 - 1, 7);
        const auto r = st::Strata::rasterize_held({}, ctx, W, H, std::nullopt, shorter, {0, 0, W, H});
        EXPECT_FALSE(r.first);
        EXPECT_EQ(r.second, std::uint64_t{W} * H);
        EXPECT_TRUE(std::all_of(shorter.begin(), shorter.end(), [](std::uint8_t b) { return b == 7; }));
    }
    {
        // An empty area draws nothing but still zeroes the clear rectangle.
        auto ctx = s.record_tracked(W, H, 0, 0, std::nullopt, swf::Color{0, 0, 255, 255}, 2, false, {}, s.warned, true);
        std::vector<std::uint8_t> px(W * H * 4, 9);
        // Rectangles are left, top, right, bottom, with right and bottom excluded. The area 5, 5,
        // 5, 9 has no width, so 0 pixels are drawn, while the clear rectangle still covers x 2 to
        // 19 and y 3 to 9, which the four pixel checks below probe on both sides.
        const auto r = st::Strata::rasterize_held({}, ctx, W, H, st::ClearRect{5, 5, 5, 9}, px, {2, 3, 20, 10});
        EXPECT_TRUE(r.first);
        EXPECT_EQ(r.second, 0u);
        EXPECT_EQ(at(px, 2, 3), (std::array<std::uint8_t, 4>{0, 0, 0, 0}));
        EXPECT_EQ(at(px, 19, 9), (std::array<std::uint8_t, 4>{0, 0, 0, 0}));
        EXPECT_EQ(at(px, 20, 9), (std::array<std::uint8_t, 4>{9, 9, 9, 9}));
        EXPECT_EQ(at(px, 2, 10), (std::array<std::uint8_t, 4>{9, 9, 9, 9}));
    }
    {
        // An area: drawn inside, cleared in the rest of the clear rectangle, untouched outside it.
        auto ctx = s.record_tracked(W, H, 0, 0, std::nullopt, swf::Color{0, 0, 255, 255}, 2, false, {}, s.warned, true);
        std::vector<std::uint8_t> px(W * H * 4, 9);
        const auto r = st::Strata::rasterize_held({}, ctx, W, H, st::ClearRect{8, 8, 24, 16}, px, {0, 0, 32, 32});
        EXPECT_TRUE(r.first);
        EXPECT_EQ(r.second, 16u * 8);
        EXPECT_EQ(at(px, 8, 8), (std::array<std::uint8_t, 4>{0, 0, 255, 255}));
        EXPECT_EQ(at(px, 23, 15), (std::array<std::uint8_t, 4>{0, 0, 255, 255}));
        EXPECT_EQ(at(px, 7, 8), (std::array<std::uint8_t, 4>{0, 0, 0, 0}));
        EXPECT_EQ(at(px, 24, 20), (std::array<std::uint8_t, 4>{0, 0, 0, 0}));
        EXPECT_EQ(at(px, 40, 40), (std::array<std::uint8_t, 4>{9, 9, 9, 9}));
    }
}

TEST_F(Front, RowsRefusedPastSixteenBits) {
    auto s = st::Strata::new_();
    pr::CommandList list;
    list.draw_rect(swf::Color{1, 2, 3, 255}, matrix(10, 0, 0, 10, 0, 0));
    // Sizes have to fit in 16 bits: 65535 is the largest, so 65536 gives no recording.
    EXPECT_FALSE(s.record_rows_at(65536, 10, 0, 0, std::nullopt, std::nullopt, 2, false, std::move(list), s.warned));
    EXPECT_TRUE(s.record_rows_at(64, 10, 0, 0, std::nullopt, std::nullopt, 2, false, {}, s.warned).has_value());
}

// DrawLine and DrawLineRect stroke one device pixel with round caps, on pixel
// centres, whatever the matrix; cairo strokes the same segments.
TEST_F(Front, HairlinesMatchCairo) {
    struct Case {
        pr::Matrix m;
        bool rect;
        double ink = 0.04;  // ink ratio and mean difference; a line of two pixels' ink
                            // weighs the round caps' facets more
    };
    const double r = 0.6;
    const std::vector<Case> cases = {
        {matrix(40, 0, 0, 1, 10, 15), false},
        {matrix(1, 0, 0, 1, 0, 0), false, 0.16},  // (0.5, 0.5) to (1.5, 0.5)
        {matrix(static_cast<float>(30 * std::cos(r)), static_cast<float>(30 * std::sin(r)),
                static_cast<float>(-20 * std::sin(r)), static_cast<float>(20 * std::cos(r)), 25.3, 4.6),
         true},
        {matrix(50, 0, 0, 30, 6, 8), true},
    };
    auto s = st::Strata::new_();
    const swf::Color c{20, 90, 200, 255};
    for (const Case& k : cases) {
        pr::CommandList list;
        if (k.rect) list.draw_line_rect(c, k.m);
        else list.draw_line(c, k.m);
        const auto ours = record_and_draw(s, std::move(list)).px;

        Cairo cairo(W, H);
        // Translation is in twips, 20 to a pixel, so adding 10 before dividing moves the path by
        // half a pixel onto pixel centres. With tx 0 and a 1 the unit segment runs from 0.5 to
        // 1.5.
        const Affine t{{k.m.a, k.m.b, k.m.c, k.m.d, (k.m.tx.get() + 10) / 20.0, (k.m.ty.get() + 10) / 20.0}};
        BezPath p;
        p.move_to({0, 0});
        p.line_to({1, 0});
        if (k.rect) {
            p.line_to({1, 1});
            p.line_to({0, 1});
            p.close_path();
        }
        cairo.path(p, t);
        cairo.rgba(c);
        cairo_set_line_width(cairo.cr, 1.0);
        cairo_set_line_cap(cairo.cr, CAIRO_LINE_CAP_ROUND);
        cairo_set_line_join(cairo.cr, CAIRO_LINE_JOIN_ROUND);
        cairo_stroke(cairo.cr);
        // Cairo may hold back drawing; the surface has to be flushed before its bytes are read
        // directly.
        cairo_surface_flush(cairo.surf);
        const unsigned char* data = cairo_image_surface_get_data(cairo.surf);
        // Cairo chooses its own row length, which can be more than W * 4, so its rows are stepped
        // by stride while ours are packed.
        const int stride = cairo_image_surface_get_stride(cairo.surf);
        double ink_ours = 0, ink_cairo = 0, diff = 0;
        int worst = 0;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                // Byte 3 of each pixel is compared, the alpha. Colour channels are left out, so
                // the two buffers may order them differently.
                const int a = ours[(y * W + x) * 4 + 3];
                const int b = data[y * stride + x * 4 + 3];
                ink_ours += a;
                ink_cairo += b;
                diff += std::abs(a - b);
                worst = std::max(worst, std::abs(a - b));
            }
        ASSERT_GT(ink_cairo, 0);
        SCOPED_TRACE(testing::Message() << "matrix a " << k.m.a << " rect " << k.rect);
        // Three separate limits: total ink within k.ink of cairo's, summed difference below a
        // tenth of the ink (0.16 for the two-pixel line), and no single pixel off by more than 40
        // of 255. Equal totals alone would pass a line drawn in the wrong place.
        EXPECT_NEAR(ink_ours / ink_cairo, 1.0, k.ink);
        EXPECT_LT(diff / ink_cairo, std::max(k.ink, 0.1));
        EXPECT_LE(worst, 40);
    }
}

// Each shape gets a larger scale than the one before: 1, 1.35, 1.7. The numbers are the same on
// every call, so repeated scenes ask the strip cache for the same places and must give the same
// bytes.
pr::CommandList scene(const std::vector<std::shared_ptr<prs::ShapeData>>& shapes) {
    pr::CommandList list;
    float k = 1.0f;
    for (const auto& sh : shapes) {
        list.render_shape(pr::ShapeHandle(sh), transform(matrix(k, 0, 0, k, 3.25 * k, 2.5)));
        k += 0.35f;
    }
    return list;
}

// Three shapes with four items between them: a translucent fill, an opaque fill with an opaque
// stroke, and a translucent stroke without any fill. The counts of 4 kept entries and the
// black-run cases in the tests below rest on this mix.
std::vector<std::shared_ptr<prs::ShapeData>> shapes() {
    BezPath tri;
    tri.move_to({2, 2});
    tri.line_to({30.5, 6.25});
    tri.line_to({12, 28.75});
    tri.line_to({2, 2});
    BezPath curve;
    curve.move_to({4, 20});
    curve.quad_to({18, -4}, {36, 18});
    curve.curve_to({30, 30}, {10, 34}, {4, 20});
    BezPath line;
    line.move_to({1, 30});
    line.line_to({40, 4});
    line.line_to({44, 30});
    return {shape({{tri, color_source(200, 40, 40, 200)}}),
            shape({{curve, color_source(40, 160, 90)}}, {{line, color_source(10, 10, 120), 1.0f}}),
            shape({}, {{line, color_source(230, 200, 10, 180), 5.0f}})};
}

// The strip cache engaged over frames or shed every frame: the same bytes.
TEST_F(Front, StripCacheOnOrOffGivesTheSameBytes) {
    auto s = st::Strata::new_();
    const auto sh = shapes();
    // While memory is called short the cache answers lookups plainly and keeps nothing, which
    // gives the reference drawn without it.
    scache::set_short(true);
    const auto plain = record_and_draw(s, scene(sh)).px;
    scache::set_short(false);
    auto counts = std::make_shared<scache::WholeCounts>();
    scache::Sink sink(counts);
    // An item is noted in the first frame that shows it, recorded in the second and replayed from
    // the third. With 4 items that makes frame 0 plain, 4 stores in frame 1 and 4 hits each in
    // frames 2 and 3: 16 lookups, 4 stores, 8 hits.
    for (int f = 0; f < 4; ++f) {
        scache::end_frame();
        EXPECT_TRUE(record_and_draw(s, scene(sh)).px == plain) << "frame " << f;
    }
    EXPECT_EQ(scache::stats().kept_entries, 4u);  // two fills, two strokes
    EXPECT_EQ(counts->lookups.load(), 16u);
    EXPECT_EQ(counts->stores.load(), 4u);
    EXPECT_EQ(counts->hits.load(), 8u);
}

// The shapes as a drawing remade every frame registers them: fills without
// kept paths, the shape transient. The first fill's right-hand edges are a
// seam, pushed at each draw.
std::vector<std::shared_ptr<prs::ShapeData>> remade(const std::vector<std::shared_ptr<prs::ShapeData>>& kept) {
    // Static, so the ids run on across calls and each remade shape is new to the cache, even one
    // copied from the same kept shape.
    static std::atomic<std::uint64_t> ids{1u << 24};
    std::vector<std::shared_ptr<prs::ShapeData>> out;
    for (const auto& k : kept) {
        auto s = std::make_shared<prs::ShapeData>();
        s->items = k->items;
        for (auto& item : s->items)
            if (auto* f = std::get_if<prs::Item::Fill>(&item.value)) f->kept.reset();
        s->id = ids.fetch_add(1);
        s->summary = k->summary;
        s->seams = k->seams;
        s->transient = true;
        out.push_back(std::move(s));
    }
    return out;
}

// Drawn transient, kept (strips and paths reused from frame to frame) or with
// the strip cache shed: the same bytes, and a transient shape leaves no
// strips and no paths behind.
TEST_F(Front, TransientShapesDrawTheKeptShapesBytesAndKeepNothing) {
    auto s = st::Strata::new_();
    auto kept = shapes();
    {
        const auto& first = *kept[0]->items[0].fill();
        // One code for each unit of path.len(), zero at even positions and 200 at odd ones. The
        // codes are set before the reference is drawn, so that all the drawings compared below
        // have the same seam.
        auto codes = std::make_shared<std::vector<std::uint8_t>>(first.path.len(), std::uint8_t{0});
        for (std::size_t i = 1; i < codes->size(); i += 2) (*codes)[i] = 200;
        kept[0]->seams = {codes};
    }
    scache::set_short(true);
    const auto plain = record_and_draw(s, scene(kept)).px;
    scache::set_short(false);
    // The baseline for the transient frames: after the handover below, the count must not have
    // moved from here.
    const std::size_t paths_before = st::kept_path_count();
    for (int f = 0; f < 3; ++f) {
        scache::end_frame();
        EXPECT_TRUE(record_and_draw(s, scene(remade(kept))).px == plain) << "frame " << f;
    }
    st::hand_over_kept_paths();
    EXPECT_EQ(scache::stats().kept_entries, 0u);
    EXPECT_EQ(st::kept_path_count(), paths_before);
    // Three frames take the kept shapes through each outcome: plain in the first, recorded in the
    // second, replayed in the third.
    for (int f = 0; f < 3; ++f) {
        scache::end_frame();
        EXPECT_TRUE(record_and_draw(s, scene(kept)).px == plain) << "kept, frame " << f;
    }
    EXPECT_EQ(scache::stats().kept_entries, 4u);
}

// A part of a picture far from its corner, cut out of the middle of a
// translucent gradient and bitmap, gives the bytes of a drawing of the whole
// picture: the part's edges make full-coverage strips where the whole drawing
// has spans, and those composite as spans do.
TEST_F(Front, APartCutOutOfTranslucentPaintsGivesTheWholePicturesBytes) {
    // The window's corner lies on a multiple of 4 both ways (1536 = 4 * 384, 1028 = 4 * 257), so
    // the 4-pixel tiles of the part and of the whole picture line up.
    constexpr int OX = 1536, OY = 1028, PW = OX + W, PH = OY + H;
    static const pr::BitmapHandle picture = bitmap(24, 16, checker(24, 16, 200));
    auto scene_at = [&] {
        pr::CommandList list;
        // Reaches 10 pixels past the window on each side, so inside the part it is the window that
        // cuts the shape and not the shape's own edges.
        const BezPath cover = rect_path(OX - 10, OY - 10, OX + W + 10, OY + H + 10);
        // SWF gradients span 16384 units either side of their centre, so 37.3 * k stretches that
        // half over 37.3 pixels and the colours change throughout the window.
        const double k = 1.0 / 16384;
        list.render_shape(
            pr::ShapeHandle(shape(
                {{cover, gradient_source(std::nullopt, {255, 0, 0, 255}, {0, 40, 255, 180},
                                         Affine{{37.3 * k, 11.9 * k, -9.1 * k, 29.7 * k, OX + 20.3, OY + 15.7}})}})),
            transform(translate(0, 0)));
        list.render_bitmap(picture, transform(matrix(6.1f, 0.7f, -0.5f, 5.9f, OX - 30, OY - 40)), true,
                           pr::PixelSnapping::Never, pr::PixelRegion::for_whole_size(24, 16));
        return list;
    };
    auto s = st::Strata::new_();
    auto whole_ctx = s.record_tracked(PW, PH, 0, 0, std::nullopt, swf::Color{30, 30, 30, 255}, 2, false, scene_at(),
                                      s.warned, false);
    std::vector<std::uint8_t> whole(std::size_t{PW} * PH * 4, 0);
    ASSERT_TRUE(st::Strata::rasterize_held({}, whole_ctx, PW, PH, std::nullopt, whole, {0, 0, PW, PH}).first);
    auto part_ctx = s.record_tracked(W, H, OX, OY, std::nullopt, swf::Color{30, 30, 30, 255}, 2, false, scene_at(),
                                     s.warned, false);
    std::vector<std::uint8_t> part(std::size_t{W} * H * 4, 0);
    ASSERT_TRUE(st::Strata::rasterize_held({}, part_ctx, W, H, std::nullopt, part, {0, 0, W, H}).first);
    std::set<std::uint32_t> colours;
    int differ = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const std::uint8_t* a = &part[(std::size_t(y) * W + x) * 4];
            const std::uint8_t* b = &whole[(std::size_t(y + OY) * PW + (x + OX)) * 4];
            colours.insert(std::uint32_t{a[0]} | std::uint32_t{a[1]} << 8 | std::uint32_t{a[2]} << 16);
            if (std::memcmp(a, b, 4) != 0) ++differ;
        }
    EXPECT_GT(colours.size(), 200u);  // gradients and bitmap texels, not a flat colour
    EXPECT_EQ(differ, 0);
}

// A recording rasterised into a window of a larger picture (rows further apart
// than its width) gives the bytes of its own buffer there and leaves the rest
// of the picture alone, with and without a drawn area; rows that overlap are
// refused.
TEST_F(Front, RasterizeHeldIntoAWindowOfALargerPicture) {
    auto s = st::Strata::new_();
    const auto sh = shapes();
    constexpr int PW = W + 13, PH = H + 7, OX = 5, OY = 3;
    for (const bool tracked_area : {false, true}) {
        SCOPED_TRACE(tracked_area ? "drawn area" : "whole");
        std::optional<st::ClearRect> area;
        if (tracked_area) area = st::ClearRect{4, 2, 50, 40};
        // Filled with 0x33 where the picture has 0x5A, so a byte left uncleared in the window
        // differs between the two.
        const auto own = record_and_draw(s, scene(sh), std::nullopt, 2, area, 0x33).px;

        std::vector<std::uint8_t> picture(std::size_t{PW} * PH * 4, 0x5A);
        auto ctx = s.record_tracked(W, H, 0, 0, std::nullopt, std::nullopt, 2, false, scene(sh), s.warned, true);
        // Rows are 77 * 4 = 308 bytes apart, and the window begins at 3 * 308 + 5 * 4 = 944.
        const std::size_t stride = std::size_t{PW} * 4, first = OY * stride + OX * 4;
        // Ends with the last pixel of the last row, not after a full stride: 47 * 308 + 256 =
        // 14732 bytes are the least that hold the window.
        const std::span<std::uint8_t> window(picture.data() + first, (H - 1) * stride + W * 4);
        const auto r = st::Strata::rasterize_held({}, ctx, W, H, area, window, {0, 0, W, H}, stride);
        ASSERT_TRUE(r.first);
        for (int y = 0; y < PH; ++y)
            for (int x = 0; x < PW; ++x) {
                const std::uint8_t* got = &picture[(std::size_t(y) * PW + x) * 4];
                const bool inside = x >= OX && x < OX + W && y >= OY && y < OY + H;
                for (int c = 0; c < 4; ++c) {
                    const std::uint8_t want = inside ? own[(std::size_t(y - OY) * W + (x - OX)) * 4 + c] : 0x5A;
                    ASSERT_EQ(got[c], want) << "pixel " << x << "," << y << " channel " << c;
                }
            }
    }
    auto ctx = s.record_tracked(W, H, 0, 0, std::nullopt, std::nullopt, 2, false, scene(sh), s.warned, true);
    std::vector<std::uint8_t> picture(std::size_t{PW} * PH * 4, 0x5A);
    // 252 bytes between rows that are 256 long: each row would run into the next by one pixel.
    EXPECT_FALSE(st::Strata::rasterize_held({}, ctx, W, H, std::nullopt, picture, {0, 0, W, H}, W * 4 - 4).first);
    const std::span<std::uint8_t> short_window(picture.data(), (H - 1) * std::size_t{PW} * 4 + W * 4 - 1);
    EXPECT_FALSE(
        st::Strata::rasterize_held({}, ctx, W, H, std::nullopt, short_window, {0, 0, W, H}, std::size_t{PW} * 4).first);
    EXPECT_TRUE(std::all_of(picture.begin(), picture.end(), [](std::uint8_t b) { return b == 0x5A; }));
}

// Colour multiplied by 0 and alpha by 256, which stands for 1: a shape turns black but keeps its
// opacity, so a translucent stroke stays translucent.
swf::ColorTransform black() { return color_transform({0, 0, 0, 256}, {0, 0, 0, 0}); }

// Collects the renderer's warnings alone; messages from other targets or with another beginning
// are dropped, so unrelated logging cannot upset the comparison. The lock covers writes from other
// threads.
class Lines : public pennon::log::Writer {
public:
    void write(const pennon::log::Record& r) override {
        std::lock_guard lock(mutex);
        if (r.target == "pennon_render_software::strata" && r.message.starts_with("The software renderer"))
            lines.emplace_back(r.message);
    }
    std::mutex mutex;
    std::vector<std::string> lines;
};

TEST(StrataWarn, OncePerFeatureAndSet) {
    pennon::log::flush();  // lines queued by earlier tests go to the writers before this one
    auto lines = std::make_shared<Lines>();
    pennon::log::add_writer(lines);
    std::set<std::string> a, b;
    // Four calls give three lines: the repeated Stage3D in a is silent, while b has not seen it
    // yet and warns again.
    st::warn(a, "Stage3D");
    st::warn(a, "Stage3D");
    st::warn(a, "Pixel Bender blend shaders");
    st::warn(b, "Stage3D");
    // Flushed before the writer goes, so the queued lines arrive; after the removal the vector is
    // read without the lock.
    pennon::log::flush();
    pennon::log::remove_writer(lines);
    EXPECT_EQ(lines->lines,
              (std::vector<std::string>{"The software renderer (strata) doesn't support Stage3D; drawing without",
                                        "The software renderer (strata) doesn't support Pixel Bender blend shaders; "
                                        "drawing without",
                                        "The software renderer (strata) doesn't support Stage3D; drawing without"}));
    EXPECT_EQ(a.size(), 2u);
}

// Pushes one by one, since an initializer list would copy its elements and a Blend is made from a
// unique_ptr, which cannot be copied.
template <class... C>
std::vector<pr::Command> cmds(C&&... c) {
    std::vector<pr::Command> v;
    (v.push_back(pr::Command{std::forward<C>(c)}), ...);
    return v;
}

TEST(RunLinks, RunsOfBlackSilhouettes) {
    const auto sh = shapes();
    auto shape_cmd = [&](std::size_t i, swf::ColorTransform ct) {
        return pr::cmd::RenderShape{pr::ShapeHandle(sh[i]), transform(translate(1, 1), ct)};
    };
    auto rect = [] { return pr::cmd::DrawRect{swf::Color{1, 1, 1, 255}, translate(0, 0)}; };
    auto blend = [&](pr::BlendMode mode, std::vector<pr::Command> inner, swf::Rectangle<swf::Twips> bounds = {}) {
        auto nested = std::make_unique<pr::CommandList>();
        nested->commands() = std::move(inner);
        return pr::cmd::Blend{std::move(nested), pr::RenderBlendMode{mode, nullptr}, bounds};
    };
    const auto B = black();

    // With no run anywhere there is no value at all, not a list of zeros.
    EXPECT_FALSE(st::run_links({}));
    EXPECT_FALSE(st::run_links(cmds(shape_cmd(0, {}), rect(), shape_cmd(1, {}))));  // coloured shapes start no run
    // One code per command: 2 opens a run, 3 continues it, 0 stands outside. Here the rectangle
    // ends the run of the first two shapes, and the opaque shape after it opens another.
    EXPECT_EQ(st::run_links(cmds(shape_cmd(1, B), shape_cmd(2, B), rect(), shape_cmd(1, B))),
              (std::vector<std::uint8_t>{2, 3, 0, 2}));
    // A mask breaks the run; shapes inside the mask definition are ignored; the
    // run starts again only with a shape that has an opaque draw (not the
    // translucent stroke of shape 2).
    EXPECT_EQ(st::run_links(cmds(shape_cmd(1, B), pr::cmd::PushMask{}, shape_cmd(1, B), pr::cmd::ActivateMask{},
                                 shape_cmd(2, B), shape_cmd(1, B))),
              (std::vector<std::uint8_t>{2, 0, 0, 0, 0, 2}));
    // Multiply over black silhouettes keeps the run; over a coloured shape it ends it.
    EXPECT_EQ(
        st::run_links(cmds(shape_cmd(1, B), blend(pr::BlendMode::Multiply, cmds(shape_cmd(2, B))), shape_cmd(1, B))),
        (std::vector<std::uint8_t>{2, 3, 3}));
    EXPECT_EQ(st::run_links(cmds(shape_cmd(1, B), blend(pr::BlendMode::Multiply, cmds(shape_cmd(2, {}))))),
              (std::vector<std::uint8_t>{2, 0}));
    // The run-break marker ends a run; the part-list head marker doesn't.
    EXPECT_EQ(st::run_links(cmds(shape_cmd(1, B), blend(pr::BlendMode::Normal, {}, st::PART_HEAD), shape_cmd(1, B),
                                 blend(pr::BlendMode::Normal, {}, st::RUN_BREAK))),
              (std::vector<std::uint8_t>{2, 3, 3, 0}));
}

}  // namespace

}  // namespace strata_front_test
