// The arithmetic of kept caches and the admission state, on a fake clock.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <vector>

#include "core/render_display/cache_admission.hpp"
#include "core/render_display/cache_math.hpp"
#include "memory/alloc_admission.hpp"
#include "memory/memory_ceiling.hpp"
#include "platform/clock.hpp"
#include "render/filters.hpp"
#include "testlib/logs/log_lines.hpp"

namespace cache_math_test {

namespace {

namespace rd = pennon_render_display;
namespace ca = pennon_render_display::cache_admission;
using namespace std::chrono_literals;

rd::Turn turn(double degrees, double scale = 1.0) {
    const double r = degrees * M_PI / 180;
    return rd::Turn{float(std::cos(r) * scale), float(std::sin(r) * scale), float(-std::sin(r) * scale),
                    float(std::cos(r) * scale)};
}

pennon_render::Filter blur(double x, double y, std::uint8_t passes) {
    swf::types::BlurFilter b;
    b.blur_x = swf::Fixed16{static_cast<std::int32_t>(x * 65536)};
    b.blur_y = swf::Fixed16{static_cast<std::int32_t>(y * 65536)};
    b.flags.bits = static_cast<std::uint8_t>(passes << 3);
    return pennon_render::Filter{b};
}

constexpr std::uint64_t MiB = 1024 * 1024;

ca::Reading ceiling(std::uint64_t limit, std::uint64_t used) {
    ca::Reading r;
    r.no_ceiling = limit == 0;
    r.limit = limit;
    r.base = used;
    return r;
}

}  // namespace

TEST(CacheMath, TurnWithinSlack) {
    struct Case {
        rd::Turn old, now;
        double w, h, slack;
        bool kept;
    };
    const Case cases[] = {
        {turn(0), turn(0), 100, 100, 0.0, false},     // slack 0 keeps nothing, even unchanged
        {turn(0), turn(0), 100, 100, 0.25, true},     // unchanged
        {turn(0), turn(0.1), 100, 100, 0.25, true},   // 0.17 px at the far corner
        {turn(0), turn(0.2), 100, 100, 0.25, false},  // 0.35 px
        {turn(0), turn(10), 100, 100, 0.25, false},   // 10 degrees of 100 px
        {turn(0), turn(0, 1.002), 100, 100, 0.25, true},
        {turn(0), turn(0, 1.01), 100, 100, 0.25, false},
        {rd::Turn{0, 0, 0, 0}, turn(0), 100, 100, 1, false},  // not invertible
    };
    for (const auto& c : cases) EXPECT_EQ(rd::turn_within_slack(c.old, c.now, c.w, c.h, c.slack), c.kept);
}

TEST(CacheMath, CachedBitmapMatrix) {
    pennon_render::Matrix n;
    n.a = 2, n.d = 2;
    n.tx = swf::Twips{1000}, n.ty = swf::Twips{-400};
    // Kept equal to the new matrix with no translation: the plain translation plus the offset.
    pennon_render::Matrix k = n;
    k.tx = swf::Twips{0}, k.ty = swf::Twips{0};
    auto [m, corrected] = rd::cached_bitmap_matrix(n, k, 20, -40);
    EXPECT_FALSE(corrected);
    EXPECT_EQ(m.a, 1.0f);
    EXPECT_EQ(m.tx.get(), 1020);
    EXPECT_EQ(m.ty.get(), -440);
    // Drawn at scale 1, now at 2: stretched, the offset scaled with it.
    pennon_render::Matrix one;
    std::tie(m, corrected) = rd::cached_bitmap_matrix(n, one, 20, -40);
    EXPECT_TRUE(corrected);
    EXPECT_EQ(m.a, 2.0f);
    EXPECT_EQ(m.tx.get(), 1040);
    EXPECT_EQ(m.ty.get(), -480);
}

// Translations near the ends of the twips range saturate instead of wrapping
// onto the other side of the screen.
TEST(CacheMath, FarOffTranslationsSaturate) {
    constexpr std::int32_t top = std::numeric_limits<std::int32_t>::max();
    constexpr std::int32_t bottom = std::numeric_limits<std::int32_t>::min();
    pennon_render::Matrix n;
    n.tx = swf::Twips{top - 100};
    n.ty = swf::Twips{bottom + 100};
    auto [m, corrected] = rd::cached_bitmap_matrix(n, std::nullopt, 1000, -1000);
    EXPECT_EQ(m.tx.get(), top);
    EXPECT_EQ(m.ty.get(), bottom);
    pennon_render::Matrix half;
    half.a = 0.5f, half.d = 0.5f;
    std::tie(m, corrected) = rd::cached_bitmap_matrix(n, half, 1000, -1000);
    EXPECT_TRUE(corrected);
    EXPECT_EQ(m.tx.get(), top);
    EXPECT_EQ(m.ty.get(), bottom);
    EXPECT_EQ(rd::add_saturating(top, top, top), top);
    EXPECT_EQ(rd::round_even_saturating(std::nan("")), 0);
    EXPECT_EQ(rd::round_even_saturating(2.5), 2);
}

TEST(CacheMath, FiltersThatScroll) {
    swf::types::BevelFilter bevel;
    swf::types::ColorMatrixFilter matrix;
    struct Case {
        std::vector<pennon_render::Filter> filters;
        bool scrolls;
    };
    const Case cases[] = {
        {{}, true},
        {{pennon_render::Filter{bevel}}, false},
        {{pennon_render::Filter{matrix}}, true},
        {{blur(12, 12, 1)}, true},   // n = 1 with t = 8
        {{blur(20, 20, 1)}, true},   // n = 2, one pass
        {{blur(20, 20, 3)}, false},  // n = 2 with t = 6
        {{blur(8, 8, 3)}, true},
        {{blur(40, 4, 0)}, true},  // no passes: no effect
        {{blur(4, 4, 1), pennon_render::Filter{bevel}}, false},
    };
    for (const auto& c : cases) EXPECT_EQ(rd::filters_scroll(c.filters), c.scrolls);
}

TEST(CacheMath, SettingsParse) {
    EXPECT_EQ(rd::parse_cache_slack(nullptr), 0.25);
    EXPECT_EQ(rd::parse_cache_slack("5"), 1.0);
    EXPECT_EQ(rd::parse_cache_slack("-1"), 0.0);
    EXPECT_EQ(rd::parse_cache_slack("nan"), 0.0);
    EXPECT_EQ(rd::parse_cache_slack("0.5"), 0.5);
    EXPECT_EQ(rd::parse_cache_clip("abc"), 0.1);
    EXPECT_EQ(rd::parse_cache_clip(""), 0.1);
    EXPECT_EQ(rd::parse_cache_clip("9"), 4.0);
    EXPECT_EQ(rd::parse_cache_clip("0"), 0.0);
    EXPECT_EQ(rd::parse_cache_clip("0.3x"), 0.1);
}

TEST(CacheAdmission, NoCeilingAdmitsEverythingAndRecordsNothing) {
    ca::State s;
    EXPECT_TRUE(s.admits(ceiling(0, 0), 1ull << 40, 0));
    EXPECT_TRUE(s.entries.empty());
}

TEST(CacheAdmission, TexturesAdmittedInOneFrameCountAsPending) {
    pennon_memory::alloc_admission::testing::set_publishes(5);
    ca::State s;
    s.frame = 10;
    const auto r = ceiling(1000 * MiB, 700 * MiB);
    EXPECT_TRUE(s.admits(r, 100 * MiB, 0));
    EXPECT_TRUE(s.admits(r, 100 * MiB, 0));
    EXPECT_FALSE(s.admits(r, 150 * MiB, 0)) << "700 + 200 pending + 150 is past 1000";
    ASSERT_EQ(s.entries.size(), 1u) << "one entry per publication and frame";
    EXPECT_EQ(s.entries[0].bytes, 200 * MiB);
    // Pending until both two publications and two frames have passed.
    s.frame = 12;
    pennon_memory::alloc_admission::testing::set_publishes(6);
    s.prune();
    EXPECT_EQ(s.entries.size(), 1u);
    pennon_memory::alloc_admission::testing::set_publishes(7);
    s.prune();
    EXPECT_TRUE(s.entries.empty());
}

TEST(CacheAdmission, TheFitTestSeesWhatIsPendingAndRecordsNothing) {
    pennon_memory::alloc_admission::testing::set_publishes(5);
    struct Case {
        std::uint64_t pending, bytes, headroom;
        bool fits;
    };
    // 600 MiB in use of 1000.
    const Case cases[] = {
        {0, 400 * MiB, 0, true},          {0, 400 * MiB + 1, 0, false},   {300 * MiB, 100 * MiB, 0, true},
        {300 * MiB, 101 * MiB, 0, false}, {0, 80 * MiB, 320 * MiB, true}, {0, 81 * MiB, 320 * MiB, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        ca::State s;
        s.frame = 3;
        if (c.pending) s.record(c.pending);
        EXPECT_EQ(s.fits(ceiling(1000 * MiB, 600 * MiB), c.bytes, c.headroom), c.fits);
        std::uint64_t pending = 0;
        for (const auto& e : s.entries) pending += e.bytes;
        EXPECT_EQ(pending, c.pending);
        EXPECT_TRUE(s.fits(ceiling(0, 0), c.bytes, c.headroom)) << "no ceiling";
    }
}

TEST(CacheAdmission, TheFootprintReadAtTheFrameStartRaisesTheInUseFigure) {
    namespace mc = pennon_memory::memory_ceiling;
    const auto limit = mc::limit(), used = mc::used();
    const bool gpu_in_used = mc::gpu_in_used();
    ca::State& s = ca::state();
    const std::uint64_t footprint = s.footprint;
    mc::set_limit(1000 * MiB);
    mc::set_used(100 * MiB);
    mc::set_gpu_in_used(true);
    s.footprint = 0;
    const std::uint64_t published = ca::Reading::take().base;
    s.footprint = 700 * MiB;
    EXPECT_EQ(ca::Reading::take().base - published, 600 * MiB) << "a frame's scripts grew memory after publishing";
    s.footprint = 50 * MiB;
    EXPECT_EQ(ca::Reading::take().base, published) << "the published figure is the larger";
    ca::frame_start();
    EXPECT_GT(s.footprint, 0u) << "this process's own footprint, read with a ceiling set";
    mc::set_limit(0);
    ca::frame_start();
    EXPECT_EQ(s.footprint, 0u) << "not read without a ceiling";
    mc::set_limit(limit);
    mc::set_used(used);
    mc::set_gpu_in_used(gpu_in_used);
    s.footprint = footprint;
}

TEST(CacheAdmission, TheDrawingsWorkingMemoryCountsInTheReading) {
    namespace mc = pennon_memory::memory_ceiling;
    const auto limit = mc::limit(), used = mc::used(), work = mc::drawing_work();
    const bool gpu_in_used = mc::gpu_in_used();
    mc::set_limit(1000 * MiB);
    mc::set_used(300 * MiB);
    mc::set_gpu_in_used(true);
    mc::set_drawing_work(0);
    const std::uint64_t without = ca::Reading::take().base;
    mc::set_drawing_work(250 * MiB);
    EXPECT_EQ(ca::Reading::take().base - without, 250 * MiB) << "the next drawing needs it again";
    mc::set_limit(limit);
    mc::set_used(used);
    mc::set_gpu_in_used(gpu_in_used);
    mc::set_drawing_work(work);
}

// New textures leave room below the ceiling for the frame's drawing: the
// measured figure once a drawing was measured (in the reading's base), a
// third of the ceiling before.
TEST(CacheAdmission, NewTexturesLeaveTheDrawingsReserveBelowTheCeiling) {
    namespace mc = pennon_memory::memory_ceiling;
    const auto limit = mc::limit(), used = mc::used(), work = mc::drawing_work();
    const bool gpu_in_used = mc::gpu_in_used(), measured = mc::drawing_measured();
    pennon_platform::ManualClock clock;
    ca::State& s = ca::state();
    const ca::State saved = s;
    struct Case {
        bool measured;
        std::uint64_t work_mb;  // the drawing's measured figure
        std::uint64_t cost_mb;  // one new texture, 300 MB in use, the ceiling 1000 MB
        bool fits;
    };
    const Case cases[] = {
        // clang-format off
        {false, 0, 366, true},    // 300 + 366 + a third of 1000 reserved
        {false, 0, 367, false},   // past the reserve, under the ceiling
        {false, 400, 300, true},  // the larger of the two before a measurement
        {false, 400, 301, false},
        {true, 0, 700, true},     // measured, giving nothing back: the footprint holds it
        {true, 100, 600, true},
        {true, 100, 601, false},
        // clang-format on
    };
    mc::set_limit(1000 * MiB);
    mc::set_used(300 * MiB);
    mc::set_gpu_in_used(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cost_mb);
        mc::set_drawing_measured(c.measured);
        mc::set_drawing_work(c.work_mb * MiB);
        s = ca::State{};
        s.footprint = 300 * MiB;
        const std::uint64_t bytes = c.cost_mb * MiB;
        EXPECT_EQ(ca::frame_texture_fits(bytes), c.fits) << "a refused cache's frame texture";
        ca::Request q;
        q.width = q.height = 100;
        q.makes_texture = true;
        q.cost = bytes;
        EXPECT_EQ(ca::admit_unfiltered(q), c.fits ? ca::Outcome::Admitted : ca::Outcome::Refused) << "a new cache";
        s = ca::State{};
        s.footprint = 300 * MiB;
        const ca::CostFn cost = [&](double, double) { return bytes; };
        EXPECT_EQ(ca::refuses(cost, false, false, true, 100, 100, s, ca::Reading::take(), clock.now()), !c.fits)
            << "a new filtered cache";
    }
    s = saved;
    mc::set_limit(limit);
    mc::set_used(used);
    mc::set_gpu_in_used(gpu_in_used);
    mc::set_drawing_work(work);
    mc::set_drawing_measured(measured);
}

TEST(CacheAdmission, PastTheCeilingKeptCachesAreLetGoUntilTheirBytesCoverIt) {
    pennon_platform::ManualClock clock;
    pennon::testing::LogLines log("pennon_core::display_object::cache_admission");
    ca::State& s = ca::state();
    const ca::State saved = s;
    s = ca::State{};
    struct Case {
        std::uint64_t base_mb;             // in use at the frame's start, the ceiling 1000 MB
        std::vector<std::uint64_t> costs;  // kept caches met in the frame, MB
        std::vector<bool> let_go;
    };
    const Case cases[] = {
        {1150, {100, 40, 30, 20}, {true, true, true, false}},
        {1001, {5, 5}, {true, false}},
        {1000, {5}, {false}},  // at the ceiling is not past it
        {400, {300, 300}, {false, false}},
        {1200, {500, 10}, {true, false}},  // one big one covers it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.base_mb);
        s.frame_start(ceiling(1000 * MiB, c.base_mb * MiB), clock.now());
        for (std::size_t i = 0; i < c.costs.size(); ++i) EXPECT_EQ(ca::lets_go(c.costs[i] * MiB), c.let_go[i]) << i;
    }
    s.frame_start(ceiling(0, 5000 * MiB), clock.now());
    EXPECT_FALSE(ca::lets_go(MiB)) << "no ceiling";
    EXPECT_EQ(log.starting("Memory ceiling: 1150 MB in use with the drawing's working memory").size(), 1u);
    EXPECT_EQ(log.starting("Memory ceiling: 1001 MB").size(), 0u) << "said once";
    s = saved;
}

TEST(CacheAdmission, BouncesLengthenTheHoldWhichDecaysWithTime) {
    pennon_platform::ManualClock clock;
    pennon::testing::LogLines log("pennon_core::display_object::cache_admission");
    ca::State s;
    const auto far = ceiling(4096 * MiB, 0);
    s.near_ceiling_at = clock.now();
    s.bounce_pending = clock.now();
    s.frame_start(far, clock.now());
    EXPECT_EQ(s.hold, pennon_platform::Duration{4s});
    EXPECT_EQ(log.starting("Memory ceiling: bitmap caches let go of again soon after coming back; they come back once "
                           "memory has been clear for 4 s now (KX-152)")
                  .size(),
              1u);
    const auto near = clock.now();
    // A large cache drawn directly stays refused for 4 s after the last near-ceiling moment.
    EXPECT_TRUE(s.holds(far, 0, true, true, near + 3900ms));
    EXPECT_FALSE(s.holds(far, 0, true, true, near + 4100ms));
    EXPECT_FALSE(s.holds(far, 0, false, true, near + 1s)) << "not drawn directly";
    // Two minutes after the bounce the hold is halved down to its 2 s floor.
    s.near_ceiling_at = near + 120s;
    EXPECT_TRUE(s.holds(far, 0, true, true, near + 121900ms));
    EXPECT_FALSE(s.holds(far, 0, true, true, near + 122100ms));
    // Successive bounces double it up to 64 s.
    for (const auto expected : {8s, 16s, 32s, 64s, 64s}) {
        s.bounce_pending = s.last_bounce;
        s.frame_start(far, clock.now());
        EXPECT_EQ(s.hold, pennon_platform::Duration{expected});
    }
    // A room join: state 1 holds caches drawn directly, 2 every one.
    EXPECT_TRUE(s.holds(far, 1, true, false, near));
    EXPECT_FALSE(s.holds(far, 1, false, false, near));
    EXPECT_TRUE(s.holds(far, 2, false, false, near));
}

TEST(CacheAdmission, ReadmissionBudgetPerFrame) {
    pennon_platform::ManualClock clock;
    ca::State s;
    const auto r = ceiling(8192 * MiB, 0);
    ca::Request q;
    q.width = q.height = 100;
    q.makes_texture = true;
    q.drawn_directly = true;
    q.cost = 30 * MiB;
    EXPECT_EQ(ca::admit_unfiltered(q, s, r, clock.now()), ca::Outcome::Admitted);
    q.cost = 40 * MiB;
    EXPECT_EQ(ca::admit_unfiltered(q, s, r, clock.now()), ca::Outcome::Refused) << "70 MiB is past 64 MiB a frame";
    s.frame_start(r, clock.now());
    q.cost = 500 * MiB;
    EXPECT_EQ(ca::admit_unfiltered(q, s, r, clock.now()), ca::Outcome::Admitted) << "the first of a frame";
    // Not drawn directly: no budget, only the fit.
    q.drawn_directly = false;
    q.cost = 100 * MiB;
    EXPECT_EQ(ca::admit_unfiltered(q, s, r, clock.now()), ca::Outcome::Admitted);
    // No new texture needed: kept without a test.
    q.makes_texture = false;
    q.cost = 1ull << 40;
    EXPECT_EQ(ca::admit_unfiltered(q, s, r, clock.now()), ca::Outcome::Kept);
}

// Refusals of refusable caches open an episode; the readmission after it
// lasted 2 s or more closes it with one line.
TEST(CacheAdmission, EpisodeOfRefusalsIsToldOnceWhenCachesComeBack) {
    pennon_platform::ManualClock clock;
    pennon::testing::LogLines log("pennon_core::display_object::cache_admission");
    ca::State s;
    ca::Request q;
    q.width = q.height = 100;
    q.makes_texture = true;
    q.refusable = true;
    q.drawn_directly = true;
    q.cost = 200 * MiB;
    const auto tight = ceiling(1024 * MiB, 900 * MiB);
    EXPECT_EQ(ca::admit_unfiltered(q, s, tight, clock.now()), ca::Outcome::Refused);
    EXPECT_EQ(ca::admit_unfiltered(q, s, tight, clock.now()), ca::Outcome::Refused);
    s.frame_start(tight, clock.now());
    ASSERT_TRUE(s.episode);
    EXPECT_EQ(s.episode->max_count, 2u);
    clock.advance(3s);
    q.cost = 10 * MiB;
    const auto clear = ceiling(8192 * MiB, 100 * MiB);
    EXPECT_EQ(ca::admit_unfiltered(q, s, clear, clock.now()), ca::Outcome::Admitted);
    EXPECT_FALSE(s.episode);
    EXPECT_EQ(log.starting("Memory ceiling: up to 2 bitmap caches (400 MB) drawn directly for 3 s").size(), 1u);
    EXPECT_EQ(ca::admit_unfiltered(q, s, clear, clock.now()), ca::Outcome::Admitted);
    EXPECT_EQ(log.starting("Memory ceiling: up to").size(), 1u);
}

TEST(CacheMath, OldVersionLimits) {
    const auto px = [](std::int32_t w, std::int32_t h) {
        return swf::Rectangle<swf::Twips>{swf::Twips{0}, swf::Twips{w * 20}, swf::Twips{0}, swf::Twips{h * 20}};
    };
    const std::vector<pennon_render::Filter> none;
    EXPECT_FALSE(rd::old_swf_clips(9, px(3000, 100), none, 1, 1, 1, 1));
    EXPECT_TRUE(rd::old_swf_clips(10, px(3000, 100), none, 1, 1, 1, 1));
    EXPECT_FALSE(rd::old_swf_clips(10, px(5000, 5000), none, 1, 1, 1, 1));
    EXPECT_TRUE(rd::old_swf_clips(13, px(5000, 5000), none, 1, 1, 1, 1));
    // A blur's reach counts on both sides.
    EXPECT_TRUE(rd::old_swf_clips(9, px(2870, 100), none, 1, 1, 1, 1));
    EXPECT_FALSE(rd::old_swf_clips(9, px(2870, 100), {blur(10, 10, 1)}, 1, 1, 1, 1));
}

TEST(CacheMath, OldClipWidened) {
    const auto twips = [](double x0, double x1, double y0, double y1) {
        return swf::Rectangle<swf::Twips>{swf::Twips{std::int32_t(x0 * 20)}, swf::Twips{std::int32_t(x1 * 20)},
                                          swf::Twips{std::int32_t(y0 * 20)}, swf::Twips{std::int32_t(y1 * 20)}};
    };
    const auto kept = rd::old_clip_widened(twips(0, 4000, 0, 500), twips(1600, 2400, 0, 500));
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->x_min.get(), 29750) << "1487.5 px";
    EXPECT_EQ(kept->x_max.get(), 50250) << "2512.5 px";
    EXPECT_EQ(kept->y_max.get(), 10000);
    EXPECT_FALSE(rd::old_clip_widened(twips(0, 900, 0, 900), twips(0, 800, 0, 600))) << "the whole object fits";
    // Needed more than 1024 px: kept as needed.
    const auto big = rd::old_clip_widened(twips(0, 4000, 0, 4000), twips(0, 1100, 0, 600));
    ASSERT_TRUE(big);
    EXPECT_EQ(big->x_max.get(), 22000);
}

TEST(CacheMath, NestedClip) {
    const auto twips = [](double x0, double x1, double y0, double y1) {
        return swf::Rectangle<swf::Twips>{swf::Twips{std::int32_t(x0 * 20)}, swf::Twips{std::int32_t(x1 * 20)},
                                          swf::Twips{std::int32_t(y0 * 20)}, swf::Twips{std::int32_t(y1 * 20)}};
    };
    const auto invalid = swf::Rectangle<swf::Twips>{swf::Twips{134217727}, swf::Twips{134217727}, swf::Twips{134217727},
                                                    swf::Twips{134217727}};
    const auto object = twips(0, 4000, 0, 4000);
    const auto view = twips(1000, 1800, 2000, 2600);
    EXPECT_FALSE(rd::nested_clip(invalid, view, 0, 0, 0.1));
    EXPECT_FALSE(rd::nested_clip(object, invalid, 0, 0, 0.1));
    // A tenth of the view (80 x 60 px) and a reach of 4.5 px (5 px) around it.
    const auto clipped = rd::nested_clip(object, view, 4.5, 4.5, 0.1);
    ASSERT_TRUE(clipped);
    EXPECT_EQ(clipped->clip, twips(915, 1885, 1935, 2665));
    EXPECT_EQ(clipped->keep, twips(920, 1880, 1940, 2660)) << "the reach is not kept";
    EXPECT_TRUE(clipped->widened);
    // Cut to the object at its edges; no fraction: the view and the reach alone.
    const auto corner = rd::nested_clip(object, twips(-100, 700, -50, 550), 0, 0, 0);
    ASSERT_TRUE(corner);
    EXPECT_EQ(corner->clip, twips(0, 700, 0, 550));
    EXPECT_EQ(corner->keep, twips(-100, 700, -50, 550));
    EXPECT_FALSE(corner->widened);
    // The view and its margins covering 80 % of the object's area save too little.
    EXPECT_FALSE(rd::nested_clip(twips(0, 1000, 0, 1000), twips(0, 1000, 0, 800), 0, 0, 0)) << "80 %";
    EXPECT_TRUE(rd::nested_clip(twips(0, 1000, 0, 1000), twips(0, 1000, 0, 790), 0, 0, 0)) << "79 %";
    // A view outside the object keeps nothing of it, which saves the most.
    const auto outside = rd::nested_clip(object, twips(5000, 5800, 0, 600), 0, 0, 0.1);
    ASSERT_TRUE(outside);
    EXPECT_LE(outside->clip.x_max.get(), outside->clip.x_min.get());
    // A reach that is not a number adds no margin; a huge one saturates without wrapping.
    const auto nan = rd::nested_clip(object, view, std::nan(""), 0, 0);
    ASSERT_TRUE(nan);
    EXPECT_EQ(nan->clip, twips(1000, 1800, 2000, 2600));
    const auto huge = rd::nested_clip(object, view, 1e12, 1e12, 0);
    ASSERT_FALSE(huge) << "the margin takes in the whole object";
}

}  // namespace cache_math_test
