// The raster thread's frame execution: whole frames, parts over band threads and
// the low-memory drawing give the same bytes; cache entries drawn by every plan
// match a whole drawing; sizes out of range are refused; panics are recovered.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "memory/alloc_admission.hpp"
#include "memory/refusal_window.hpp"
#include "render/filters.hpp"
#include "render/software/backend/bands.hpp"
#include "render/software/backend/entry_planning.hpp"
#include "render/software/backend/raster_engine.hpp"
#include "render/software/backend/raster_internal.hpp"
#include "render/software/backend/scratch.hpp"
#include "render/software/bitmaps/soft_bitmap.hpp"
#include "render/software/strip/strip_cache.hpp"
#include "render/software/tests/sdraw_support.hpp"

namespace pennon_render_software::engine::raster_engine_test {
namespace {

namespace pr = pennon_render;
using namespace sdraw_test;

// One 32-bit word per pixel. The fill stands for an old picture: a test picks a value the scene
// doesn't draw, so pixels that were skipped or wrongly touched stand out.
SharedFramebuffer frame_of(std::uint32_t w, std::uint32_t h, std::uint32_t fill = 0) {
    auto f = std::make_shared<Framebuffer>();
    f->pixels.assign(std::size_t{w} * h, fill);
    f->width = w;
    f->height = h;
    return f;
}

// The engine shares the frame with the caller, who keeps a pointer of their own to read the pixels
// after drawing.
std::unique_ptr<Raster> raster_for(SharedFramebuffer frame, std::size_t threads, bool strip = true) {
    RasterSetup s;
    s.frame = std::move(frame);
    s.threads = threads;
    s.strip_rasterizer = strip;
    return make_engine_raster(s);
}

// Shapes, a rectangle and, when `paints`, a gradient and a translucent bitmap
// over w × h.
pr::CommandList scene(std::uint32_t w, std::uint32_t h, int variant = 0, bool paints = true) {
    // Made once and shared by later calls, so that scenes to be compared draw the same bitmap.
    static const pr::BitmapHandle picture = bitmap(24, 16, checker(24, 16, 200));
    pr::CommandList list;
    // Positions follow w and h, so a part must be given the size of the whole picture, not its
    // own, to show the matching piece. The variant moves only this first blob, by 7 pixels a step;
    // variant 3 puts it 21 pixels further right, which serves as an outdated picture.
    list.render_shape(shape({{blob(0, 0, 40), color_source(230, 120, 20, 200)}}),
                      transform(translate(w * 0.3 + variant * 7, h * 0.4)));
    list.render_shape(
        shape({{blob(0, 0, 25), color_source(20, 60, 220, 255)}}, {{blob(0, 0, 25), color_source(0, 0, 0), 3}}),
        transform(matrix(1.3f, 0.4f, -0.2f, 0.8f, w * 0.6, h * 0.6)));
    list.draw_rect(swf::Color{20, 200, 90, 160}, matrix(static_cast<float>(w) * 0.2f, 0, 0, 13, w * 0.7, h * 0.75));
    if (!paints) return list;
    list.render_shape(
        shape({{rect_path(0, 0, 70, 50), gradient_source(std::nullopt, {255, 0, 0, 255}, {0, 0, 255, 128},
                                                         Affine{{70.0 / 32768, 0, 0, 50.0 / 32768, 35, 25}})}}),
        transform(translate(w * 0.55, h * 0.2)));
    list.render_bitmap(picture, transform(matrix(2.5f, 0.3f, -0.2f, 2.0f, w * 0.1, h * 0.55)), true,
                       pr::PixelSnapping::Auto, pr::PixelRegion::for_whole_size(24, 16));
    return list;
}

// The default background is opaque. Drawings that are to be compared need the same one, since it
// shows through the translucent shapes.
Job job_of(Plan plan, std::uint32_t w, std::uint32_t h, std::uint32_t background = 0xff303030u) {
    Job job;
    job.plan = std::move(plan);
    job.width = w;
    job.height = h;
    job.background = background;
    return job;
}

// Cuts the picture into full-width bands, the last one shorter if need be: 240 rows by 64 give 64,
// 64, 64 and 48. Each band carries the whole scene in picture coordinates and relies on the
// drawing to keep to its rectangle.
std::vector<Part> bands_of(std::uint32_t w, std::uint32_t h, std::uint32_t rows, bool paints = true) {
    std::vector<Part> parts;
    for (std::uint32_t y = 0; y < h; y += rows)
        parts.push_back(Part{PixelRect{0, y, w, std::min(rows, h - y)}, scene(w, h, 0, paints)});
    return parts;
}

// The largest difference of any byte.
int max_diff(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b) {
    // 256 is more than two bytes can differ by, so a wrong size fails every limit used here.
    if (a.size() != b.size()) return 256;
    int most = 0;
    for (std::size_t i = 0; i < a.size(); ++i) most = std::max(most, std::abs(int{a[i]} - int{b[i]}));
    return most;
}
// Compares the words byte by byte: a difference of one in the top channel would look huge if whole
// words were subtracted.
int max_diff(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b) {
    return max_diff(std::span(reinterpret_cast<const std::uint8_t*>(a.data()), a.size() * 4),
                    std::span(reinterpret_cast<const std::uint8_t*>(b.data()), b.size() * 4));
}

// Returns a copy, so the bytes stay as they were when the bitmap is drawn over later.
std::vector<std::uint8_t> bytes_of(const pr::BitmapHandle& h) {
    auto g = soft_bitmap(h).surface();
    const auto d = g->data();
    return {d.begin(), d.end()};
}

pr::BitmapHandle texture(std::uint32_t w, std::uint32_t h) { return *create_empty_texture(w, h); }

// Refused memory puts the process into its short-of-memory state: forgotten
// after each test.
class RasterEngine : public ::testing::Test {
protected:
    void TearDown() override {
        pennon_memory::alloc_admission::testing::reset();
        pennon_memory::refusal::testing::reset();
    }
};

constexpr std::uint32_t W = 320, H = 240;  // more than 65,535 pixels: parts go to band threads

TEST_F(RasterEngine, EmptyJobDrawsNothingAndKeepsTheFrame) {
    auto frame = frame_of(8, 8, 0x11223344u);
    auto r = raster_for(frame, 2);
    const Done done = r->execute(job_of(Plan{Plan::Nothing{}}, 8, 8), {});
    EXPECT_TRUE(done.drawn.empty());
    EXPECT_FALSE(done.refused);
    EXPECT_FALSE(done.panic);
    // The unusual fill tells an untouched frame from one that was cleared.
    EXPECT_EQ(frame->pixels, std::vector<std::uint32_t>(64, 0x11223344u));
}

// Parts starting on the 4 × 4 tile grid give the same bytes as the whole frame,
// gradients, bitmaps and slanted edges crossing a part's edge included; edges
// of parts starting between strip rows may differ by one.
TEST_F(RasterEngine, PartsOverAnyThreadCountAndLowMemoryMatchTheWholeFrame) {
    for (bool paints : {false, true}) {
        SCOPED_TRACE(paints ? "gradient and bitmap" : "solid");
        auto whole_frame = frame_of(W, H);
        auto whole = raster_for(whole_frame, 1);
        // The one-thread whole drawing is the reference for every thread count and band height
        // below, and for the low-memory drawing.
        const Done w = whole->execute(job_of(Plan{Plan::Whole{scene(W, H, 0, paints)}}, W, H), {});
        ASSERT_EQ(w.drawn, (std::vector<PixelRect>{{0, 0, W, H}}));
        ASSERT_FALSE(w.refused);
        // Not a blank picture: the scene covers many colours.
        std::set<std::uint32_t> colours(whole_frame->pixels.begin(), whole_frame->pixels.end());
        ASSERT_GT(colours.size(), 50u);

        for (std::size_t threads : {1u, 2u, 7u}) {
            // 36 and 64 are multiples of the tile height 4, so their bands must match exactly.
            // Bands of 37 rows start at 37, 74 and so on, between strip rows, and get the
            // tolerance of one.
            for (std::uint32_t rows : {36u, 64u, 37u}) {
                SCOPED_TRACE(::testing::Message() << threads << " threads, bands of " << rows << " rows");
                const int most = rows % 4 != 0 ? 1 : 0;
                // The old content must be replaced entirely: a pixel left out by the bands would
                // differ by far more than the tolerance.
                auto frame = frame_of(W, H, 0xdeadbeefu);
                auto r = raster_for(frame, threads);
                const Done done = r->execute(job_of(Plan{Plan::Parts{bands_of(W, H, rows, paints)}}, W, H), {});
                EXPECT_FALSE(done.refused);
                // Division rounded up: 240 rows in bands of 37 give (240 + 36) / 37 = 7
                // rectangles, one reported for each part.
                EXPECT_EQ(done.drawn.size(), (H + rows - 1) / rows);
                EXPECT_LE(max_diff(frame->pixels, whole_frame->pixels), most);
            }
        }

        // The drawing that does with little scratch: whole pieces, bands, row groups.
        auto frame = frame_of(W, H, 0xdeadbeefu);
        auto r = raster_for(frame, 1);
        // Receives each finished piece with its place and copies it into the frame, cut at the
        // frame's edges. This drawing hands its pixels out through the callback, so without the
        // copy the frame would keep its old fill.
        const Place into_frame = [&](std::uint32_t x, std::uint32_t y, std::uint32_t w, std::uint32_t h,
                                     std::vector<std::uint8_t> px) {
            detail::copy_clipped(px, w, h,
                                 std::span<std::uint8_t>(reinterpret_cast<std::uint8_t*>(frame->pixels.data()),
                                                         frame->pixels.size() * 4),
                                 W, H, x, y);
        };
        // Bands of 200 rows cut the 240 into parts of 200 and 40 rows, so both sizes go through
        // one call.
        std::vector<Part> parts = bands_of(W, H, 200, paints);  // 256,000 bytes whole, then 51,200 in bands
        // Lies over the two parts before it. Each part has to begin again from the background,
        // because blending the translucent shapes a second time would change the bytes.
        parts.push_back(Part{PixelRect{0, 0, W, H}, scene(W, H, 0, paints)});  // 307,200 bytes: banded
        // The background must be the one job_of uses by default, as the reference was drawn on it.
        EXPECT_TRUE(r->draw_parts_low_memory(std::move(parts), 0xff303030u, kQualityHigh, false, into_frame));
        EXPECT_EQ(max_diff(frame->pixels, whole_frame->pixels), 0);
    }
}

// A whole frame planned over band threads is the one-thread frame byte for
// byte, drawn over an old frame of the same size, on an opaque and a clear
// background (the scene, drawn in the top half, leaves the lower rows clear).
TEST_F(RasterEngine, WholeFramesOnBandThreadsMatchOneThread) {
    for (std::uint32_t background : {0xff303030u, 0u}) {
        for (bool paints : {false, true}) {
            SCOPED_TRACE(::testing::Message() << std::hex << background << (paints ? " paints" : " solid"));
            const std::uint32_t sh = background ? H : H / 2;
            // Starting from old pixels matters most with the clear background: rows without shapes
            // must still be wiped to 0.
            auto one_frame = frame_of(W, H, 0xdeadbeefu);
            const Done one = raster_for(one_frame, 1)
                                 ->execute(job_of(Plan{Plan::Whole{scene(W, sh, 0, paints)}}, W, H, background), {});
            ASSERT_FALSE(one.refused);
            std::set<std::uint32_t> colours(one_frame->pixels.begin(), one_frame->pixels.end());
            ASSERT_GT(colours.size(), 50u);
            for (std::size_t threads : {2u, 4u, 7u}) {
                SCOPED_TRACE(threads);
                pr::CommandList list = scene(W, sh, 0, paints);
                // One element per command, none with a known box. It is sized here because the
                // next line moves the list into the planner.
                const std::vector<std::optional<pr::damage::Rect>> bounds(list.commands().size());
                Plan plan = whole_on_threads(bounds, std::move(list), W, H, threads, std::nullopt);
                // If the planner kept the frame whole, the comparison below would say nothing
                // about band threads.
                ASSERT_TRUE(std::holds_alternative<Plan::Parts>(plan.kind));
                auto frame = frame_of(W, H, 0xdeadbeefu);
                const Done done = raster_for(frame, threads)->execute(job_of(std::move(plan), W, H, background), {});
                EXPECT_FALSE(done.refused);
                // Adds up the reported areas, which must come to 320 × 240 = 76,800. An overlap
                // makes the sum too large and a gap too small; where the two cancel out, the old
                // fill in the gap fails the comparison that follows.
                std::uint64_t covered = 0;
                for (const PixelRect& r : done.drawn) covered += std::uint64_t{r.width} * r.height;
                EXPECT_EQ(covered, std::uint64_t{W} * H);
                EXPECT_TRUE(frame->pixels == one_frame->pixels);
            }
        }
    }
}

TEST_F(RasterEngine, WholeFrameReusesItsBufferAndRefusesSidesOverTheStripLimit) {
    auto frame = frame_of(64, 48);
    auto r = raster_for(frame, 1);
    ASSERT_FALSE(r->execute(job_of(Plan{Plan::Whole{scene(64, 48)}}, 64, 48), {}).refused);
    // The address shows whether the next frame of the same size is drawn into the same allocation.
    // The copy of the pixels shows that drawing over the old picture doesn't blend the translucent
    // shapes twice.
    const auto* kept = frame->pixels.data();
    const auto before = frame->pixels;
    ASSERT_FALSE(r->execute(job_of(Plan{Plan::Whole{scene(64, 48)}}, 64, 48), {}).refused);
    EXPECT_EQ(frame->pixels.data(), kept);
    EXPECT_EQ(frame->pixels, before);

    // One side over the limit is enough, even though the other is only 10. The refusal has to come
    // before the frame is resized or written, or the picture on show would be lost.
    const Done done = r->execute(job_of(Plan{Plan::Whole{scene(10, 10)}}, 65536, 10), {});
    EXPECT_TRUE(done.refused);
    EXPECT_TRUE(done.redraw_whole);
    EXPECT_TRUE(done.drawn.empty());
    // What was on show stays.
    EXPECT_EQ(frame->width, 64u);
    EXPECT_EQ(frame->pixels, before);

    // A new size gets a new buffer of that size.
    ASSERT_FALSE(r->execute(job_of(Plan{Plan::Whole{scene(30, 20)}}, 30, 20), {}).refused);
    EXPECT_EQ(frame->width, 30u);
    // 30 × 20 = 600 words: the buffer fits the new size and doesn't keep the 3,072 words of the 64
    // × 48 frame.
    EXPECT_EQ(frame->pixels.size(), 600u);
}

TEST_F(RasterEngine, PartsOutsideTheFrameReportTheirRectangleAndOversizedOnesRefuse) {
    auto frame = frame_of(40, 30, 7);
    auto r = raster_for(frame, 2);
    std::vector<Part> parts;
    // Starts at x = 40, the first column past the frame. Such a part is reported as drawn although
    // it changes no pixel.
    parts.push_back(Part{PixelRect{40, 0, 10, 10}, scene(50, 30)});
    Done done = r->execute(job_of(Plan{Plan::Parts{std::move(parts)}}, 40, 30), {});
    EXPECT_FALSE(done.refused);
    EXPECT_EQ(done.drawn, (std::vector<PixelRect>{{40, 0, 10, 10}}));
    EXPECT_EQ(frame->pixels, std::vector<std::uint32_t>(1200, 7));

    // The vector was moved from, which leaves its content unspecified; clearing it makes it usable
    // again.
    parts.clear();
    parts.push_back(Part{PixelRect{0, 0, 70000, 1}, scene(40, 30)});
    parts.push_back(Part{PixelRect{0, 10, 40, 10}, scene(40, 30)});
    done = r->execute(job_of(Plan{Plan::Parts{std::move(parts)}}, 40, 30), {});
    // One oversized part marks the job as refused, but the part after it is still drawn, and only
    // that one is listed.
    EXPECT_TRUE(done.refused);
    EXPECT_EQ(done.drawn, (std::vector<PixelRect>{{0, 10, 40, 10}}));
}

// Draws an entry with a plan on a fresh state; the bitmap's bytes.
using Filters = std::vector<std::shared_ptr<const pr::Filter>>;

std::vector<std::uint8_t> draw_cache(const pr::BitmapHandle& target, EntryPlan plan, pr::CommandList commands,
                                     std::size_t threads, swf::Color clear = {0, 0, 0, 0}, Filters filters = {}) {
    // The frame is a dummy of one pixel and the job's own plan draws nothing, so the entry is the
    // only work. The target keeps its pixels between calls: drawing twice into one target puts the
    // second plan over an old picture. Plans made of parts bring their own commands, so those
    // callers pass an empty list.
    auto r = raster_for(frame_of(1, 1), threads);
    std::vector<PlannedEntry> entries;
    entries.push_back(
        PlannedEntry{std::move(plan), pr::BitmapCacheEntry{target, std::move(commands), clear, std::move(filters)}, 0});
    Job job = job_of(Plan{Plan::Nothing{}}, 1, 1);
    job.entries = std::move(entries);
    const Done done = r->execute(std::move(job), {});
    EXPECT_FALSE(done.refused);
    return bytes_of(target);
}

TEST_F(RasterEngine, CacheEntriesDrawTheSameWhateverThePlan) {
    constexpr std::uint32_t CW = 300, CH = 200;
    for (bool paints : {false, true}) {
        SCOPED_TRACE(paints ? "gradient and bitmap" : "solid");
        const auto reference = texture(CW, CH);
        const auto expected = draw_cache(reference, EntryPlan{EntryPlan::Whole{}}, scene(CW, CH, 0, paints), 1);
        // Counts byte values, not colours, to make sure the reference isn't nearly blank.
        ASSERT_GT(std::set<std::uint8_t>(expected.begin(), expected.end()).size(), 50u);

        for (std::size_t threads : {1u, 2u, 7u}) {
            SCOPED_TRACE(threads);
            // Full-width bands straight into the cache's pixels, over stale content.
            const auto bands = texture(CW, CH);
            (void)draw_cache(bands, EntryPlan{EntryPlan::Whole{}}, scene(CW, CH, 3), 1, {9, 9, 9, 9});
            // The old drawing differs in the place of a blob and in its clear colour, so leftovers
            // show both in shapes and in background. Bands of 52 rows start at 0, 52, 104 and 156,
            // on the tile grid, which is why no difference is allowed.
            EXPECT_EQ(
                max_diff(draw_cache(bands, EntryPlan{EntryPlan::Parts{bands_of(CW, CH, 52, paints)}}, {}, threads),
                         expected),
                0);

            // Only the damaged parts (on the tile grid, as planned) over an older
            // drawing of the same picture.
            const auto damaged = texture(CW, CH);
            (void)draw_cache(damaged, EntryPlan{EntryPlan::Whole{}}, scene(CW, CH, 0, paints), 1);
            std::vector<Part> parts;
            // Both rectangles start on multiples of 4, and the second reaches the right edge, 148
            // + 152 = 300. Inside them the old pixels must be cleared before drawing; outside them
            // the earlier drawing has to stay, so either mistake breaks the match.
            parts.push_back(Part{PixelRect{8, 20, 120, 92}, scene(CW, CH, 0, paints)});
            parts.push_back(Part{PixelRect{148, 0, 152, 200}, scene(CW, CH, 0, paints)});
            EXPECT_EQ(
                max_diff(draw_cache(damaged, EntryPlan{EntryPlan::Damaged{std::move(parts)}}, {}, threads), expected),
                0);

            // Whole on a band thread beside others.
            const auto spread = texture(CW, CH);
            EXPECT_EQ(draw_cache(spread, EntryPlan{EntryPlan::OnThread{}}, scene(CW, CH, 0, paints), threads),
                      expected);
        }
    }
}

TEST_F(RasterEngine, GroupsOfSmallAndSpreadEntriesDrawLikeSingleOnes) {
    // Small caches (beside a big one, or alone as a batch) and spread ones.
    struct Want {
        pr::BitmapHandle handle;
        // What the same cache gives when drawn alone, on one thread, into a separate texture.
        std::vector<std::uint8_t> bytes;
    };
    // Every other cache has a glow, applied on whichever thread draws it.
    swf::types::GlowFilter glow;
    glow.color = swf::Color{255, 255, 0, 255};
    // Raw fixed-point bits: 4 << 16 is a blur of 4.0, and the strength of 256 is 1.0.
    glow.blur_x = glow.blur_y = swf::Fixed16::from_bits(4 << 16);
    glow.strength = swf::Fixed8::from_bits(256);
    glow.flags.bits = 0x21;  // one pass, over the source
    const Filters glowing{std::make_shared<const pr::Filter>(pr::Filter{glow})};
    // Proves that the glow changes the picture. Otherwise an ignored filter would go unnoticed in
    // the comparisons below.
    ASSERT_NE(draw_cache(texture(60, 40), EntryPlan{EntryPlan::Whole{}}, scene(60, 40), 1, {}, glowing),
              draw_cache(texture(60, 40), EntryPlan{EntryPlan::Whole{}}, scene(60, 40), 1));
    // Runs on across groups and thread counts. A round makes 4 + 3 + 3 + 2 = 12 entries, an even
    // number, so the same caches get the glow in each round.
    int made = 0;
    auto make_entries = [&](std::vector<Want>& wants, std::vector<PlannedEntry>& entries, std::uint32_t level,
                            std::vector<std::pair<std::uint32_t, std::uint32_t>> sizes, bool spread) {
        for (auto [w, h] : sizes) {
            const Filters filters = made++ % 2 ? glowing : Filters{};
            const auto single = texture(w, h);
            Want want{texture(w, h), draw_cache(single, EntryPlan{EntryPlan::Whole{}}, scene(w, h), 1, {}, filters)};
            EntryPlan plan = spread ? EntryPlan{EntryPlan::OnThread{pennon_memory::alloc_admission::hold_scratch(0)}}
                                    : EntryPlan{EntryPlan::Whole{}};
            // Has to come before want is moved into the list, because the entry takes its handle
            // from it. Both then refer to the same bitmap, which is how the result is found after
            // the job.
            entries.push_back(
                PlannedEntry{std::move(plan), pr::BitmapCacheEntry{want.handle, scene(w, h), {}, filters}, level});
            wants.push_back(std::move(want));
        }
    };
    for (std::size_t threads : {1u, 3u, 7u}) {
        SCOPED_TRACE(threads);
        // Built anew for each thread count: the job consumes the entries, and fresh textures keep
        // an earlier round's pixels from passing as this one's.
        std::vector<Want> wants;
        std::vector<PlannedEntry> entries;
        // Each call adds one level, in rising order, so the four calls make four separate groups
        // within a single job.
        make_entries(wants, entries, 0, {{60, 40}, {300, 260}, {80, 50}, {50, 50}}, false);  // beside a big one
        make_entries(wants, entries, 1, {{64, 64}, {40, 90}, {100, 30}}, false);             // small only
        make_entries(wants, entries, 2, {{300, 240}, {260, 300}, {260, 300}}, true);         // spread
        make_entries(wants, entries, 3, {{20, 20}, {290, 250}}, false);                      // one small, last
        auto r = raster_for(frame_of(1, 1), threads);
        Job job = job_of(Plan{Plan::Nothing{}}, 1, 1);
        job.entries = std::move(entries);
        const Done done = r->execute(std::move(job), {});
        EXPECT_FALSE(done.refused);
        for (const auto& want : wants) EXPECT_EQ(bytes_of(want.handle), want.bytes);
    }
}

TEST_F(RasterEngine, BandsLeaveRowsBetweenThemAsTheyWere) {
    const auto target = texture(64, 200);
    pr::CommandList red;
    red.draw_rect(swf::Color{255, 0, 0, 255}, matrix(64, 0, 0, 200, 0, 0));
    const auto old = draw_cache(target, EntryPlan{EntryPlan::Whole{}}, std::move(red), 1);
    std::vector<Part> parts;
    for (std::uint32_t y : {0u, 150u}) {
        pr::CommandList green;
        green.draw_rect(swf::Color{0, 255, 0, 255}, matrix(64, 0, 0, 200, 0, 0));
        // The bands cover rows 0 to 99 and 150 to 199. The green rectangle is as tall as the whole
        // texture, so only the band's own limits keep it out of rows 100 to 149.
        parts.push_back(Part{PixelRect{0, y, 64, y == 0 ? 100u : 50u}, std::move(green)});
    }
    const auto now = draw_cache(target, EntryPlan{EntryPlan::Parts{std::move(parts)}}, {}, 3);
    // Samples the rows on either side of each border, where a band one row too tall or too short
    // would show.
    for (std::uint32_t y : {0u, 99u, 100u, 149u, 150u, 199u}) {
        // Byte offset of column 10 in a texture 64 wide; row 99 gives (99 × 64 + 10) × 4 = 25,384.
        // The red byte comes first and green follows it.
        const std::size_t at = (std::size_t{y} * 64 + 10) * 4;
        const bool kept = y >= 100 && y < 150;
        EXPECT_EQ(now[at], kept ? 255 : 0) << y;
        EXPECT_EQ(now[at + 1], kept ? 0 : 255) << y;
    }
    EXPECT_FALSE(soft_bitmap(target).drawn_box());
}

TEST_F(RasterEngine, OversizedCacheIsNotDrawnAndDropsItsRecord) {
    const auto target = texture(70000, 10);
    auto& b = soft_bitmap(target);
    const std::vector<pr::Command> none;
    // Gives the bitmap a record of an earlier drawing, so that its removal can be seen. A record
    // left in place would claim that the bitmap shows a picture it doesn't hold.
    b.set_drawn(std::make_shared<DrawnRecord>(
        DrawnRecord{pr::damage::DrawnFrame::new_(none, soft_bounds(), 70000, 10, false), 70000, 10, {}, {}, {}}));
    ASSERT_TRUE(b.drawn());
    auto r = raster_for(frame_of(1, 1), 1);
    std::vector<std::string> unsupported;
    // Called directly, not through a job, so there is no result to inspect and the bitmap itself
    // has to show the outcome. The scene is small: it is the target's width of 70,000 that
    // prevents the drawing.
    r->draw_entry(pr::BitmapCacheEntry{target, scene(100, 10), {}, {}}, EntryPlan{EntryPlan::Whole{}}, kQualityHigh,
                  unsupported);
    EXPECT_FALSE(b.drawn());
    EXPECT_EQ(b.pixels_kind(), 0u);
}

TEST_F(RasterEngine, CopiesLandAtWholePixelsTruncatedTowardZero) {
    const auto source = bitmap(4, 4, checker(4, 4));
    const auto target = texture(8, 8);
    pr::CommandList list;
    pr::Transform t;
    // A pixel has 20 twips, so -15 is -0.75 and becomes 0, where rounding or flooring would give
    // -1. The 45 below is 2.25 and becomes 2.
    t.matrix.tx = swf::Twips{-15};
    t.matrix.ty = swf::Twips{45};
    // The region takes source columns 1 to 3 and rows 0 to 3, so the copy is 3 pixels wide and 4
    // high.
    list.render_bitmap(source, t, false, pr::PixelSnapping::Never, pr::PixelRegion{1, 0, 4, 4});
    const auto out = draw_cache(target, EntryPlan{EntryPlan::Copies{}}, std::move(list), 1);
    const auto in = bytes_of(source);
    for (std::uint32_t y = 0; y < 8; ++y)
        for (std::uint32_t x = 0; x < 8; ++x) {
            const bool inside = x < 3 && y >= 2 && y < 6;
            for (int c = 0; c < 4; ++c) {
                // Undoes the placement: target (0, 2) comes from source (1, 0), which starts at
                // byte 4. Everything outside the copy must hold the clear colour, all zeros.
                const std::uint8_t want = inside ? in[((y - 2) * 4 + x + 1) * 4 + c] : 0;
                ASSERT_EQ(out[(y * 8 + x) * 4 + c], want) << x << "," << y;
            }
        }
}

TEST_F(RasterEngine, PanicsInBandsAndJobsAreCaughtAndTheNextFrameIsWhole) {
    auto reference = frame_of(W, H);
    (void)raster_for(reference, 1)->execute(job_of(Plan{Plan::Whole{scene(W, H)}}, W, H), {});

    // The first round fails inside a band, the second in the job itself; both must leave the
    // engine in the same state.
    for (int where = 0; where < 2; ++where) {
        SCOPED_TRACE(where == 0 ? "band" : "job");
        auto frame = frame_of(W, H);
        auto r = raster_for(frame, 3);
        (where == 0 ? testing::FAIL_BAND_DRAWS : testing::FAIL_JOBS).store(1);
        // A cache of the job: the planner took it as drawn; it must be drawn whole next time.
        const auto cache = texture(40, 40);
        const std::vector<pr::Command> none;
        soft_bitmap(cache).set_drawn(std::make_shared<DrawnRecord>(
            DrawnRecord{pr::damage::DrawnFrame::new_(none, soft_bounds(), 40, 40, false), 40, 40, {}, {}, {}}));
        Job job = job_of(Plan{Plan::Parts{bands_of(W, H, 40)}}, W, H);
        job.entries.push_back(
            PlannedEntry{EntryPlan{EntryPlan::Whole{}}, pr::BitmapCacheEntry{cache, scene(40, 40), {}, {}}, 0});
        // Goes through execute_caught, which turns the fault into a result with the panic flag
        // instead of letting it leave the call.
        Done done = execute_caught(*r, std::move(job), {});
        EXPECT_FALSE(soft_bitmap(cache).drawn());
        EXPECT_TRUE(done.panic);
        EXPECT_TRUE(done.redraw_whole);
        // The armed fault must have been used up, or it would strike the next job, which is
        // expected to succeed.
        EXPECT_EQ(testing::FAIL_BAND_DRAWS.load() + testing::FAIL_JOBS.load(), 0);
        // The same engine goes on after the fault. Comparing with the one-thread reference shows
        // that nothing half drawn is left in the frame.
        done = execute_caught(*r, job_of(Plan{Plan::Whole{scene(W, H)}}, W, H), {});
        EXPECT_FALSE(done.panic);
        EXPECT_TRUE(frame->pixels == reference->pixels);
    }
}

TEST_F(RasterEngine, RecoveringLetsGoOfTheKeptStores) {
    // The same shapes over several frames: their strips and fill paths are kept.
    const auto disc = shape({{blob(0, 0, 30), color_source(200, 30, 30)}});
    const auto ring =
        shape({{blob(0, 0, 20), color_source(30, 30, 200)}}, {{blob(0, 0, 20), color_source(0, 0, 0), 2}});
    // Builds a new list for each frame but uses the same two shape objects, as a picture that
    // stays on show would.
    auto frame_list = [&] {
        pr::CommandList list;
        list.render_shape(disc, transform(matrix(1.1f, 0.2f, -0.1f, 0.9f, 60, 50)));
        list.render_shape(ring, transform(translate(150, 80)));
        return list;
    };
    auto r = raster_for(frame_of(W, H), 1);
    for (int i = 0; i < 4; ++i) ASSERT_FALSE(r->execute(job_of(Plan{Plan::Whole{frame_list()}}, W, H), {}).panic);
    // Both stores must hold something first, or finding them empty after the fault would prove
    // nothing.
    ASSERT_GT(strip_cache::stats().entries, 0u);
    ASSERT_GT(strata::KEPT_PATH_BYTES.load(), 0u);
    testing::FAIL_JOBS.store(1);
    EXPECT_TRUE(execute_caught(*r, job_of(Plan{Plan::Whole{frame_list()}}, W, H), {}).panic);
    // What was kept before the fault is dropped, not used again for the next frame.
    EXPECT_EQ(strip_cache::stats().entries, 0u);
    EXPECT_EQ(strata::KEPT_PATH_BYTES.load(), 0u);
}

TEST_F(RasterEngine, PathRasteriserDrawsWholeFramesAndCaches) {
    auto frame = frame_of(20, 10);
    auto r = raster_for(frame, 4, false);
    pr::CommandList list;
    list.draw_rect(swf::Color{0, 0, 255, 255}, matrix(10, 0, 0, 10, 0, 0));
    // The job's background is not premultiplied, with red in the lowest byte: alpha 0x80 and red
    // 0xff. In the frame, red becomes 255 × 128 / 255 = 128, hence the 0x80 in the low byte below.
    const Done done = r->execute(job_of(Plan{Plan::Whole{std::move(list)}}, 20, 10, 0x800000ffu), {});
    ASSERT_EQ(done.drawn, (std::vector<PixelRect>{{0, 0, 20, 10}}));
    // Row 5, column 2, inside the rectangle of 10 columns. Blue lies in the third byte of the
    // word, below alpha. Column 15 on the next line is past the rectangle.
    EXPECT_EQ(frame->pixels[5 * 20 + 2], 0xffff0000u);   // the rectangle
    EXPECT_EQ(frame->pixels[5 * 20 + 15], 0x80000080u);  // half-transparent red, premultiplied
    // Parts are the strip rasterizer's: nothing is drawn, nothing refused.
    const Done parts = r->execute(job_of(Plan{Plan::Parts{bands_of(20, 10, 5)}}, 20, 10), {});
    EXPECT_TRUE(parts.drawn.empty());

    const auto target = texture(6, 6);
    std::vector<std::string> unsupported;
    pr::CommandList fill;
    // Covers the left 3 of 6 columns, so one row shows both the fill and the entry's clear colour.
    fill.draw_rect(swf::Color{0, 255, 0, 255}, matrix(3, 0, 0, 6, 0, 0));
    r->draw_entry(pr::BitmapCacheEntry{target, std::move(fill), swf::Color{255, 0, 0, 255}, {}},
                  EntryPlan{EntryPlan::Whole{}}, kQualityHigh, unsupported);
    const auto px = bytes_of(target);
    EXPECT_EQ((std::array<std::uint8_t, 4>{px[0], px[1], px[2], px[3]}), (std::array<std::uint8_t, 4>{0, 255, 0, 255}));
    // Byte 20 is the sixth pixel of the first row, right of the rectangle, where only the red
    // clear colour was laid down.
    EXPECT_EQ((std::array<std::uint8_t, 4>{px[20], px[21], px[22], px[23]}),
              (std::array<std::uint8_t, 4>{255, 0, 0, 255}));
}

}  // namespace
}  // namespace pennon_render_software::engine::raster_engine_test
