// Tinted bitmaps: the tint routine at every SIMD level and through tables
// against a plain reference of the colour transform, and the cache of copies.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <thread>
#include <vector>

#include "render/software/backend/scratch.hpp"
#include "render/software/bitmaps/soft_bitmap.hpp"
#include "render/software/bitmaps/tint.hpp"
#include "render/software/bitmaps/tint_kernels.hpp"

namespace pennon_render_software::tint_test {
namespace {

using Four = std::array<float, 4>;
using BitmapHandle_t = pennon_render::BitmapHandle;
using Px = std::array<std::uint8_t, 4>;

// The colour transform written out from its definition, one pixel at a time.
Px reference(Px s, const Four& m, const Four& d) {
    // With no adds the transform runs in integers, the multipliers scaled back to 256ths and
    // negative ones taken as 0. Traced for {100, 60, 20, 128} with colours doubled and alpha kept:
    // an is 128, red becomes 200 and is cut to 128, green 120, blue 40.
    if (d == Four{0, 0, 0, 0}) {
        auto f = [](float v) { return v < 0 ? 0u : static_cast<std::uint32_t>(v * 256.0f); };
        // This return also keeps the division by a below from dividing by zero.
        if (s[3] == 0) return {0, 0, 0, 0};
        const std::uint32_t a = s[3];
        const std::uint32_t an = std::min<std::uint32_t>((f(m[3]) * a + 128) >> 8, 255);
        Px o{};
        // Colour is scaled by an / a, rounded by the a / 2 term, then capped at an so that the
        // result stays premultiplied.
        for (int c = 0; c < 3; ++c)
            o[c] = static_cast<std::uint8_t>(
                std::min<std::uint32_t>((an * ((f(m[c]) * s[c] + 128) >> 8) + a / 2) / a, an));
        o[3] = static_cast<std::uint8_t>(an);
        return o;
    }
    const float alpha = s[3] / 255.0f;
    // A transparent pixel has no colour to recover, so inv is 0 and the adds alone decide the
    // colour: {0, 0, 0, 0} with adds of 10, 20, 30, 255 gives exactly those bytes.
    const float inv = alpha > 0 ? 1.0f / alpha : 0.0f;
    const float an = std::clamp(alpha * m[3] + d[3], 0.0f, 1.0f);
    // The cast truncates, so callers add 0.5 first to round to nearest; the clamp brings 255.5
    // back to 255 before the cast.
    auto byte = [](float v) { return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 255.0f)); };
    Px o{};
    for (int c = 0; c < 3; ++c) {
        // The cap matters for values above their alpha, which the sweep over all pairs feeds in:
        // value 200 under alpha 100 would otherwise come out as 2.
        const float sv = std::min(s[c] / 255.0f * inv, 1.0f);
        const float cv = std::clamp(sv * m[c] + d[c], 0.0f, 1.0f);
        // Colour is premultiplied again with the new alpha. For value 40 under alpha 80, made
        // opaque by the adds, 0.5 * 1 * 255 + 0.5 gives 128.
        o[c] = byte(cv * an * 255.0f + 0.5f);
    }
    o[3] = byte(an * 255.0f + 0.5f);
    return o;
}

Px tint_one(Px s, const Four& m, const Four& d) {
    Px o{};
    raster::Surface::tint_into(s, o, m, d);
    return o;
}

// Multipliers and adds as a colour transform gives them.
Four mults(int r, int g, int b, int a) { return {r / 256.0f, g / 256.0f, b / 256.0f, a / 256.0f}; }
// Adds are divided by 255 but multipliers by 256, so 256 is the multiplier that changes nothing
// and 255 is the add that fills a channel.
Four adds(int r, int g, int b, int a) { return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f}; }

TEST(TintRoutine, KnownPixels) {
    struct Case {
        Px in;
        Four m, d;
        Px out;
    };
    const Case cases[] = {
        {{100, 60, 20, 128}, mults(512, 512, 512, 256), adds(0, 0, 0, 0), {128, 120, 40, 128}},
        {{0, 0, 0, 0}, mults(900, -40, 3000, 700), adds(0, 0, 0, 0), {0, 0, 0, 0}},
        {{0, 0, 0, 255}, mults(256, 256, 256, 256), adds(255, 0, 0, 0), {255, 0, 0, 255}},
        {{0, 0, 0, 0}, mults(256, 256, 256, 256), adds(255, 0, 0, 0), {0, 0, 0, 0}},
        {{0, 0, 0, 0}, mults(256, 256, 256, 0), adds(10, 20, 30, 255), {10, 20, 30, 255}},
        {{40, 40, 40, 80}, mults(256, 256, 256, 0), adds(0, 0, 0, 255), {128, 128, 128, 255}},
    };
    // The reference is held to the same hand-worked bytes as the routine, because the larger
    // comparison below relies on it alone.
    for (const Case& c : cases) {
        EXPECT_EQ(tint_one(c.in, c.m, c.d), c.out);
        EXPECT_EQ(reference(c.in, c.m, c.d), c.out);
    }
}

// Colours never exceed their alpha, as premultiplied pixels require, and every fifth pixel is
// fully transparent so that the zero-alpha case turns up throughout the run.
std::vector<std::uint8_t> premultiplied_noise(std::size_t n, std::mt19937& rng) {
    std::vector<std::uint8_t> px(n * 4);
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint8_t a = (i % 5 == 0) ? 0 : static_cast<std::uint8_t>(rng());
        for (int c = 0; c < 3; ++c) px[i * 4 + c] = static_cast<std::uint8_t>(a == 0 ? 0 : rng() % (a + 1u));
        px[i * 4 + 3] = a;
    }
    return px;
}

struct Transform {
    Four m, d;
};
// The first two transforms have zero adds and so take the integer branch of the reference. The
// extreme multipliers and the wide random ranges push results past both ends, which exercises the
// clamps.
std::vector<Transform> transforms(std::mt19937& rng) {
    std::vector<Transform> t{
        {mults(256, 256, 256, 256), adds(0, 0, 0, 0)},    {mults(512, 300, 0, 256), adds(0, 0, 0, 0)},
        {mults(256, 256, 256, 256), adds(255, 0, 0, 0)},  {mults(-256, 128, 700, 200), adds(-40, 80, 0, -30)},
        {mults(256, 256, 256, 0), adds(10, 20, 30, 255)}, {mults(32767, -32768, 1, 256), adds(300, -300, 5, 1)},
    };
    std::uniform_int_distribution<int> mul(-600, 900), add(-300, 300);
    // The order in which a call's arguments are evaluated is unspecified, so the same seed may
    // give different transforms under another compiler. No expectation depends on the particular
    // values.
    for (int i = 0; i < 20; ++i)
        t.push_back({mults(mul(rng), mul(rng), mul(rng), mul(rng)), adds(add(rng), add(rng), add(rng), add(rng))});
    return t;
}

TEST(TintRoutine, EveryLevelAndTheTablesMatchTheReference) {
    std::mt19937 rng(7);
    const std::vector<std::uint8_t> src = premultiplied_noise(4099, rng);
    // The lengths lie on and around multiples of 4 and 8, so whole blocks and leftovers are both
    // met; 4099 leaves 3 pixels over for either block size.
    const std::size_t lengths[] = {0, 1, 3, 4, 5, 8, 9, 17, 4099};
    const blur_simd::Level levels[] = {blur_simd::Level::None, blur_simd::Level::Sse42, blur_simd::Level::Avx2};
    for (const Transform& t : transforms(rng)) {
        // Computed once for the full run; shorter lengths are compared with its beginning, since a
        // pixel's result must not depend on how many follow it.
        std::vector<std::uint8_t> want(src.size());
        for (std::size_t i = 0; i < src.size() / 4; ++i) {
            const Px o = reference({src[i * 4], src[i * 4 + 1], src[i * 4 + 2], src[i * 4 + 3]}, t.m, t.d);
            std::copy(o.begin(), o.end(), want.begin() + static_cast<std::ptrdiff_t>(i * 4));
        }
        for (blur_simd::Level level : levels) {
            // Levels above the one reported here are skipped, so how much the test covers depends
            // on the machine.
            if (level > blur_simd::level()) continue;
            for (bool tables : {false, true}) {
                for (std::size_t n : lengths) {
                    // The filler makes pixels the routine failed to write show up as mismatches.
                    // With n = 0 the comparison is empty, and the call only has to cope with no
                    // pixels.
                    std::vector<std::uint8_t> out(n * 4, 0xAB);
                    tint_simd::tint_at(level, tables, src.data(), out.data(), n, t.m, t.d);
                    ASSERT_TRUE(std::equal(out.begin(), out.end(), want.begin()))
                        << "level " << int(level) << " n " << n << " tables " << tables;
                }
            }
        }
        // The tables over every (alpha, value) pair.
        std::vector<std::uint8_t> all(65'536 * 4);
        for (std::uint32_t a = 0; a < 256; ++a)
            for (std::uint32_t c = 0; c < 256; ++c) {
                const std::size_t i = (a * 256 + c) * 4;
                // One value goes into all three colour channels because each has its own
                // multiplier and add. Alpha 2 with value 3, for instance, is pixel 515.
                all[i] = all[i + 1] = all[i + 2] = static_cast<std::uint8_t>(c);
                all[i + 3] = static_cast<std::uint8_t>(a);
            }
        std::vector<std::uint8_t> by_table(all.size()), by_pixel(all.size());
        // Both routines are called directly here, so they are compared with each other, for
        // transforms without adds too, and not with the reference.
        tint_simd::table_pixels(all.data(), by_table.data(), 65'536, t.m, t.d);
        tint_simd::float_pixels(all.data(), by_pixel.data(), 65'536, t.m, t.d);
        ASSERT_EQ(by_table, by_pixel);
    }
}

TEST(TintRoutine, LengthIsTheShorterWholePixelCount) {
    // The source holds 14 bytes, three whole pixels and two stray bytes, and the target has room
    // for five pixels. Only 12 bytes may change; the rest must keep their 7.
    const std::vector<std::uint8_t> src(4 * 3 + 2, 200);
    std::vector<std::uint8_t> dst(4 * 5, 7);
    raster::Surface::tint_into(src, dst, mults(256, 256, 256, 256), adds(0, 0, 0, 0));
    for (std::size_t i = 0; i < 12; ++i) EXPECT_EQ(dst[i], 200);
    for (std::size_t i = 12; i < dst.size(); ++i) EXPECT_EQ(dst[i], 7);
}

// The match is on the exact text: a trailing space, a second zero or a null pointer leaves the
// tables on.
TEST(TintRoutine, OnlyExactlyZeroTurnsTheTablesOff) {
    EXPECT_TRUE(raster::tint_tables_off_for("0"));
    for (const char* v : {static_cast<const char*>(nullptr), "", "00", "false", "1", "0 "})
        EXPECT_FALSE(raster::tint_tables_off_for(v)) << (v ? v : "unset");
}

// --- the cache ---

class TintCache : public ::testing::Test {
protected:
    // The counters and the cache are shared by the whole process, so each test starts from an
    // empty cache and from memory settings under which copies are kept. The cap test changes these
    // settings one at a time.
    void SetUp() override {
        scratch::SYSTEM_MEMORY.store(std::uint64_t{8} << 30);
        scratch::SHORT_HOLDS.store(0);
        scratch::JOINS.store(0);
        tints::release();
        tints::drop_frame_tints();
    }
    void TearDown() override {
        tints::release();
        tints::drop_frame_tints();
    }
    // The fill is a valid premultiplied colour, alpha 0x80 over smaller channels, with red in the
    // lowest byte.
    static BitmapHandle_t make(std::uint32_t w, std::uint32_t h) {
        auto handle = *create_empty_texture(w, h);
        std::vector<std::uint32_t> px(std::size_t{w} * h, 0x80402010u);
        soft_bitmap(handle).set_surface(*raster::Surface::from_pixels(w, h, std::move(px)));
        return handle;
    }
    const Four m = mults(256, 256, 256, 256);
    const Four red = adds(255, 0, 0, 0);
    const Four green = adds(0, 255, 0, 0);
};

TEST_F(TintCache, KeptCopyIsReusedAndItsBytesCounted) {
    auto h = make(4, 4);
    SoftBitmap& b = soft_bitmap(h);
    SharedPixmap first = tints::tinted_copy(b, m, red);
    ASSERT_TRUE(first);
    // Red is 0x10 / 0x80 = 0.125, plus 1, clamped to 1 and multiplied by the alpha again, which
    // gives 0x80. The other channels come back unchanged.
    EXPECT_EQ(first->buf[0], 0x80402080u) << "red full under half alpha";
    EXPECT_EQ(tints::kept_count(), 1u);
    EXPECT_EQ(tints::BYTES.load(), 64u);
    EXPECT_EQ(b.ram_bytes(), 2 * b.bytes);
    EXPECT_EQ(tints::tinted_copy(b, m, red).get(), first.get());

    // A new key forgets the old copy.
    SharedPixmap second = tints::tinted_copy(b, m, green);
    // The test still holds the first copy, so the second cannot have been given the same address
    // by chance.
    EXPECT_NE(second.get(), first.get());
    EXPECT_EQ(tints::kept_count(), 1u);
    EXPECT_EQ(tints::BYTES.load(), 64u);

    // New pixels drop the copy; so does the bitmap's end.
    b.set_surface(*raster::Surface::zeroed(4, 4));
    EXPECT_EQ(tints::kept_count(), 0u);
    EXPECT_EQ(tints::BYTES.load(), 0u);
    tints::tinted_copy(b, m, red);
    EXPECT_EQ(tints::kept_count(), 1u);
    // This ends the bitmap, so the reference b must not be used from here on.
    h.reset();
    EXPECT_EQ(tints::kept_count(), 0u);
    EXPECT_EQ(tints::BYTES.load(), 0u);
}

TEST_F(TintCache, CopiesLiveWhileUsedWithinEightFrameEnds) {
    auto used = make(2, 2), unused = make(2, 2);
    SharedPixmap u1 = tints::tinted_copy(soft_bitmap(used), m, red);
    tints::tinted_copy(soft_bitmap(unused), m, red);
    EXPECT_EQ(tints::kept_count(), 2u);
    for (int end = 1; end <= 9; ++end) {
        tints::frame_done();
        // Using the copy at the eighth end renews it, while the count of 2 shows that the
        // untouched copy has also lasted this long. The ninth end then removes only the latter.
        if (end == 8) {
            EXPECT_EQ(tints::tinted_copy(soft_bitmap(used), m, red).get(), u1.get());
            EXPECT_EQ(tints::kept_count(), 2u);
        }
    }
    EXPECT_EQ(tints::kept_count(), 1u) << "the unused copy is gone after the ninth frame end";
    EXPECT_EQ(tints::BYTES.load(), 16u);
    EXPECT_EQ(soft_bitmap(unused).ram_bytes(), soft_bitmap(unused).bytes);
}

TEST_F(TintCache, PastTheCapOrShortOfMemoryCopiesAreHeldForTheFrameOnly) {
    auto big = make(2048, 2048);  // exactly 16 MiB
    tints::tinted_copy(soft_bitmap(big), m, red);
    // Reaching the cap exactly is still allowed; the 4 bytes of the next bitmap are what go past
    // it.
    EXPECT_EQ(tints::BYTES.load(), tints::CAP);
    auto more = make(1, 1);
    SharedPixmap frame_only = tints::tinted_copy(soft_bitmap(more), m, red);
    EXPECT_EQ(tints::kept_count(), 1u);
    EXPECT_EQ(tints::frame_count(), 1u);
    EXPECT_EQ(tints::tinted_copy(soft_bitmap(more), m, red).get(), frame_only.get()) << "reused within the frame";
    EXPECT_EQ(soft_bitmap(more).ram_bytes(), soft_bitmap(more).bytes);
    std::weak_ptr<const strata_common::Pixmap> weak = frame_only;
    // With the test's own reference gone, the frame's list should be the last owner, so dropping
    // that list must free the copy.
    frame_only.reset();
    tints::drop_frame_tints();
    EXPECT_TRUE(weak.expired());
    EXPECT_NE(tints::tinted_copy(soft_bitmap(more), m, red), nullptr) << "made again next frame";
    big.reset();
    EXPECT_EQ(tints::BYTES.load(), 0u);

    struct Gate {
        std::uint64_t ram;
        std::uint32_t holds, joins;
    };
    // Each gate spoils one condition: less memory, a short hold, or a join. The byte count starts
    // at 0, so the cap cannot be why a copy isn't kept.
    for (Gate g :
         {Gate{std::uint64_t{4} << 30, 0, 0}, Gate{std::uint64_t{8} << 30, 1, 0}, Gate{std::uint64_t{8} << 30, 0, 1}}) {
        scratch::SYSTEM_MEMORY.store(g.ram);
        scratch::SHORT_HOLDS.store(g.holds);
        scratch::JOINS.store(g.joins);
        auto h = make(3, 3);
        tints::tinted_copy(soft_bitmap(h), m, green);
        EXPECT_EQ(tints::BYTES.load(), 0u);
    }
    // The system memory needs no reset, as the last gate already stored 8 GiB.
    scratch::SHORT_HOLDS.store(0);
    scratch::JOINS.store(0);
}

TEST_F(TintCache, ReleaseDropsEverythingKept) {
    auto a = make(2, 2), b = make(3, 3);
    tints::tinted_copy(soft_bitmap(a), m, red);
    tints::tinted_copy(soft_bitmap(b), m, red);
    EXPECT_EQ(tints::BYTES.load(), 16u + 36u);
    tints::release();
    EXPECT_EQ(tints::kept_count(), 0u);
    EXPECT_EQ(tints::BYTES.load(), 0u);
    EXPECT_EQ(soft_bitmap(a).ram_bytes(), soft_bitmap(a).bytes);
    soft_bitmap(a).drop_tinted();  // a dead entry is forgotten quietly
    // The release has already taken these bytes off, so subtracting them a second time would show
    // here.
    EXPECT_EQ(tints::BYTES.load(), 0u);
}

TEST_F(TintCache, ThreadsTintingAgeingAndSheddingKeepTheCountsTrue) {
    std::vector<BitmapHandle_t> bitmaps;
    for (int i = 0; i < 4; ++i) bitmaps.push_back(make(16, 8));
    std::vector<std::thread> threads;
    for (int t = 0; t < 3; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 400; ++i) {
                // For one thread a given bitmap keeps the same colour, but neighbouring threads
                // disagree: bitmap 0 is green for threads 0 and 2 and red for thread 1. They
                // therefore keep replacing each other's copy.
                SoftBitmap& b = soft_bitmap(bitmaps[static_cast<std::size_t>(i + t) % bitmaps.size()]);
                // The local pointer shares ownership, so the pixels stay valid while another
                // thread drops the copy from the cache.
                SharedPixmap p = tints::tinted_copy(b, m, (i % 2) ? red : green);
                ASSERT_TRUE(p);
                ASSERT_EQ(p->buf.size(), 128u);
            }
        });
    threads.emplace_back([&] {
        for (int i = 0; i < 200; ++i) {
            tints::frame_done();
            tints::drop_frame_tints();
            if (i % 50 == 0) tints::release();
            soft_bitmap(bitmaps[static_cast<std::size_t>(i) % bitmaps.size()]).drop_tinted();
        }
    });
    for (auto& t : threads) t.join();
    // How many copies survive depends on the last interleaving, so only the bound of one per
    // bitmap is certain. The bytes must still agree exactly, at 16 * 8 * 4 = 512 per copy.
    EXPECT_LE(tints::kept_count(), bitmaps.size());
    EXPECT_EQ(tints::BYTES.load(), tints::kept_count() * 512u);
    bitmaps.clear();
    EXPECT_EQ(tints::kept_count(), 0u);
    EXPECT_EQ(tints::BYTES.load(), 0u);
}

}  // namespace
}  // namespace pennon_render_software::tint_test
