// The tessellation cache's answers per scale, its bounds and brakes, and the
// mesh choice's settling.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/display/tessellation_cache.hpp"
#include "render/backend.hpp"

namespace pennon_display::tessellation_cache_test {
namespace {

class Mesh final : public pennon_render::ShapeHandleImpl {
public:
    bool remake = false;
    bool is_missing_bitmaps() const override { return false; }
    bool needs_remaking() const override { return remake; }
    bool is_fixed() const override { return false; }
};

std::shared_ptr<Mesh> mesh() { return std::make_shared<Mesh>(); }

// Passed as an entry's stroke scale in the tests that are not about strokes; those that are use
// 0.1 instead.
constexpr float kNoStrokes = std::numeric_limits<float>::infinity();

TEST(TessellationCache, AnswersByScaleWithinAFactorOfTwo) {
    struct Case {
        float lookup;
        MeshAnswer answer;
    };
    // Both bounds are inclusive: against an entry at 1.0, the scales 0.5 and 2.0 still use it,
    // while 0.49 and 2.1 need a new mesh.
    const std::vector<Case> cases{
        {1.0f, MeshAnswer::Use},        {1.9f, MeshAnswer::Use}, {2.0f, MeshAnswer::Use},
        {2.1f, MeshAnswer::Tessellate}, {0.5f, MeshAnswer::Use}, {0.49f, MeshAnswer::Tessellate},
    };
    for (const auto& c : cases) {
        TessellationCache cache;
        MeshChoice choice;
        // The arguments after the mode are the time in milliseconds, the frame number, the scale
        // wanted, and whether tessellating for quality is allowed. An empty cache can only ask for
        // a mesh, which the caller then inserts itself.
        EXPECT_EQ(cache.find_for_object(choice, MeshMode::Stage, 0, 1, 1.0f, true).answer, MeshAnswer::Tessellate);
        auto m = mesh();
        cache.insert(m, 1.0f, 0, kNoStrokes);
        const auto got = cache.find_for_object(choice, MeshMode::Stage, 10, 2, c.lookup, true);
        EXPECT_EQ(got.answer, c.answer) << c.lookup;
        if (c.answer == MeshAnswer::Use) {
            EXPECT_EQ(got.handle, m);
            // The choice remembers the scale of the entry used, not the scale asked for: a lookup
            // at 1.9 still leaves 1.0 held.
            EXPECT_EQ(choice.held, 1.0f);
        }
    }
}

TEST(TessellationCache, NearestEntryIsUsedAndMovesToTheMostRecentPlace) {
    TessellationCache cache;
    MeshChoice choice;
    auto a = mesh(), b = mesh(), c = mesh();
    cache.insert(a, 1.0f, 0, kNoStrokes);
    cache.insert(b, 1.5f, 0, kNoStrokes);
    cache.insert(c, 3.0f, 0, kNoStrokes);
    // 1.4 is closest to 1.5, so b is used and moves behind c. The order, least recent first, goes
    // from a, b, c to a, c, b.
    EXPECT_EQ(cache.find_for_object(choice, MeshMode::Stage, 5, 1, 1.4f, true).handle, b);
    EXPECT_EQ(cache.handle_at(2), b);
    // 1.1 is closest to a, which moves to the end and leaves c, b, a. Index 0 is therefore the
    // next entry to be dropped.
    EXPECT_EQ(cache.find_for_object(choice, MeshMode::Stage, 5, 2, 1.1f, true).handle, a);
    EXPECT_EQ(cache.handle_at(0), c);
    EXPECT_EQ(cache.handle_at(2), a);
}

TEST(TessellationCache, StrokesDriftingPastFifteenPercentTessellateForQuality) {
    struct Case {
        float lookup;
        MeshAnswer answer;
    };
    // Stroke scale 0.1 against an entry at 1.0: v = max(0.1, 1) / max(0.1, 1/c).
    for (const auto& c : std::vector<Case>{{1.2f, MeshAnswer::TessellateForQuality}, {1.1f, MeshAnswer::Use}}) {
        // For a lookup at 1.2 the formula gives 1 / 0.833 = 1.2, past the 1.15 limit; at 1.1 it
        // gives 1.1, which is still within it.
        TessellationCache cache;
        MeshChoice choice;
        cache.insert(mesh(), 1.0f, 0, 0.1f);
        // Settle the choice at the lookup scale for half a second.
        choice.hold(MeshMode::Stage, 0, c.lookup);
        // The hold began at 0 and this lookup comes at 600, so the half second needed to settle
        // has passed.
        const auto got = cache.find_for_object(choice, MeshMode::Stage, 600, 1, c.lookup, true);
        EXPECT_EQ(got.answer, c.answer) << c.lookup;
        // Not settled yet, or not allowed to: the entry is used.
        MeshChoice fresh;
        // This choice has no history, so even the 1.2 lookup has to make do with the entry.
        EXPECT_EQ(cache.find_for_object(fresh, MeshMode::Stage, 600, 2, c.lookup, true).answer, MeshAnswer::Use);
        EXPECT_EQ(cache.find_for_object(choice, MeshMode::Stage, 1200, 3, c.lookup, false).answer, MeshAnswer::Use);
    }
}

TEST(TessellationCache, FifthInsertDropsTheLeastRecentlyUsed) {
    TessellationCache cache;
    std::vector<std::shared_ptr<Mesh>> made;
    for (int i = 0; i < 5; ++i) {
        made.push_back(mesh());
        // The scales run from 1 to 5 with no lookup in between, so insertion order is also the
        // order of use and the first mesh is the one dropped.
        cache.insert(made.back(), 1.0f + static_cast<float>(i), static_cast<std::uint32_t>(i), kNoStrokes);
    }
    EXPECT_EQ(cache.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(cache.handle_at(i), made[i + 1]);
}

TEST(TessellationCache, FullCacheBrakesQualityTessellation) {
    // A full shape cache: quality needs a run of half a second and an old least
    // recent entry; a morph frame's cache never.
    for (const bool blocked : {false, true}) {
        TessellationCache cache(blocked);
        MeshChoice choice;
        // Four entries at 1, 4, 7 and 10 fill the cache. The lookups at 1.2 use and refresh the
        // first, so the least recent one is the entry at 4, untouched since time 0.
        for (int i = 0; i < 4; ++i) cache.insert(mesh(), 1.0f + 3.0f * static_cast<float>(i), 0, 0.1f);
        // The two holds, 600 ms apart, settle the choice beforehand, so only the full cache can
        // hold quality back.
        choice.hold(MeshMode::Stage, 0, 1.2f);
        choice.hold(MeshMode::Stage, 600, 1.2f);
        // Frame 1 starts the run at 600.
        EXPECT_EQ(cache.find_for_object(choice, MeshMode::Stage, 600, 1, 1.2f, true).answer, MeshAnswer::Use);
        // The run is only 300 ms old here; at 1200 it is 600 ms old and passes the half-second
        // mark.
        EXPECT_EQ(cache.find_for_object(choice, MeshMode::Stage, 900, 2, 1.2f, true).answer, MeshAnswer::Use);
        EXPECT_EQ(cache.find_for_object(choice, MeshMode::Stage, 1200, 3, 1.2f, true).answer,
                  blocked ? MeshAnswer::Use : MeshAnswer::TessellateForQuality);
        // Nothing is inserted after the quality answer, so the count goes up with the answer
        // itself.
        EXPECT_EQ(cache.retessellations(), blocked ? 0 : 1);
    }
}

TEST(TessellationCache, RemadeHandleEmptiesTheCache) {
    TessellationCache cache;
    MeshChoice choice;
    auto a = mesh();
    cache.insert(a, 1.0f, 0, kNoStrokes);
    cache.insert(mesh(), 4.0f, 0, kNoStrokes);
    // The lookup below is nearest the other mesh, which needs no remaking; one handle that does is
    // enough to empty the whole cache.
    a->remake = true;
    EXPECT_EQ(cache.find_for_object(choice, MeshMode::Stage, 0, 1, 4.0f, true).answer, MeshAnswer::Tessellate);
    EXPECT_TRUE(cache.empty());
}

TEST(TessellationCache, InsideACacheTheHeldScaleWins) {
    TessellationCache cache;
    MeshChoice choice;
    auto a = mesh(), b = mesh();
    cache.insert(a, 1.0f, 0, kNoStrokes);
    cache.insert(b, 1.5f, 0, kNoStrokes);
    // Set by hand, as if a had been drawn before. The entry held must still be in the cache for
    // this to find it.
    choice.held = 1.0f;
    // 1.45 is nearest b, but the mesh held is drawn; b is touched first.
    EXPECT_EQ(cache.find_for_object(choice, MeshMode::InsideCache, 5, 1, 1.45f, true).handle, a);
    EXPECT_EQ(cache.handle_at(1), a);
    EXPECT_EQ(cache.handle_at(0), b);
    // In Stage mode the nearest entry wins again, and the held scale moves to 1.5 with it.
    EXPECT_EQ(cache.find_for_object(choice, MeshMode::Stage, 5, 2, 1.45f, true).handle, b);
    EXPECT_EQ(choice.held, 1.5f);
}

TEST(TessellationCache, DrawTargetModeTouchesNeitherRunNorChoice) {
    TessellationCache cache;
    MeshChoice choice;
    cache.insert(mesh(), 1.0f, 0, kNoStrokes);
    // The entry matches exactly, so a Stage lookup would have left 1.0 held; here the choice must
    // keep its initial values.
    cache.find_for_object(choice, MeshMode::DrawTarget, 5, 7, 1.0f, true);
    EXPECT_EQ(choice.flags, 0);
    EXPECT_EQ(choice.held, 0.0f);
}

TEST(TessellationCache, ReleaseDropsMeshesNotUsedSinceTheLastPass) {
    TessellationCache cache;
    MeshChoice choice;
    auto a = mesh(), b = mesh(), c = mesh();
    cache.insert(a, 1.0f, 0, kNoStrokes);
    cache.insert(b, 4.0f, 0, kNoStrokes);
    cache.insert(c, 16.0f, 0, kNoStrokes);
    // Being inserted counts as a use, so the first pass drops nothing and only starts a new
    // period.
    EXPECT_EQ(cache.release_unused(), 0u);
    // Only b is used in this period, so the next pass drops a and c. The pass after that finds b
    // unused and drops it too.
    cache.find_for_object(choice, MeshMode::Stage, 1, 1, 4.0f, true);
    EXPECT_EQ(cache.release_unused(), 2u);
    ASSERT_EQ(cache.size(), 1u);
    EXPECT_EQ(cache.handle_at(0), b);
    EXPECT_EQ(cache.release_unused(), 1u);
    EXPECT_TRUE(cache.empty());
}

TEST(MeshChoice, SettlesWhenSteadyOrTurningWithinFivePercent) {
    // Still within 1% for half a second.
    MeshChoice still;
    EXPECT_FALSE(still.hold(MeshMode::Stage, 0, 1.0f));
    // A drift of 0.5% does not restart the wait, but 499 ms is one short. The limit itself counts:
    // 500 ms settles.
    EXPECT_FALSE(still.hold(MeshMode::Stage, 499, 1.005f));
    EXPECT_TRUE(still.hold(MeshMode::Stage, 500, 1.0f));

    // Back and forth between 1.00 and 1.03: never steady, settled by the wide band.
    MeshChoice swinging;
    bool settled = false;
    std::uint32_t at = 0;
    // The loop stops at the first settled answer, so "at" holds that time. A 3% swing breaks the
    // 1% band at every step but stays inside the 5% one, which settles after the same half second.
    for (std::uint32_t t = 0; t <= 700 && !settled; t += 50) {
        settled = swinging.hold(MeshMode::Stage, t, (t / 50) % 2 ? 1.03f : 1.0f);
        at = t;
    }
    EXPECT_TRUE(settled);
    EXPECT_EQ(at, 500u);
    EXPECT_FALSE(swinging.flags & MeshChoice::STEADY);

    // Growing steadily never settles.
    MeshChoice growing;
    // Each step adds 0.5 to the scale. Over any half second that is 5, from 1 to 6 at the start
    // and from 16 to 21 at the end, far outside the 5% band.
    for (std::uint32_t t = 0; t <= 2000; t += 50)
        EXPECT_FALSE(growing.hold(MeshMode::Stage, t, 1.0f + static_cast<float>(t) / 100.0f));
}

// The allowed error of 0.2% is relative, so it is equally strict at 0.5 and at 100.
TEST(MeshChoice, ScalesPackIntoSixteenBits) {
    for (const float s : {1.0f, 0.5f, 2.0f, 3.25f, 100.0f})
        EXPECT_NEAR(MeshChoice::unpack(MeshChoice::pack(s)) / s, 1.0f, 0.002f);
    EXPECT_EQ(MeshChoice::pack(0.0f), 0);
    // Zero does not survive the round trip: it packs to 0, but 0 unpacks to 1/256, about 0.004.
    EXPECT_EQ(MeshChoice::unpack(0), 1.0f / 256.0f);
}

}  // namespace
}  // namespace pennon_display::tessellation_cache_test
