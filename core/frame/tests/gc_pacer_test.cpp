#include "core/frame/gc_pacer.hpp"

#include <gtest/gtest.h>

#include <cstdio>

#include "core/frame/tests/pacer_support.hpp"
#include "memory/memory_return.hpp"
#include "testlib/logs/log_lines.hpp"

namespace pennon_core::gc_pacer_test {
namespace {

using namespace std::chrono_literals;
using testing::Blob;
using testing::Root;

struct Services : PacerServices {
    pennon_gc::Arena<Root>* arena = nullptr;
    std::size_t orphans = 0;
    std::uint32_t loads = 0;
    bool tight = false;
    bool short_ = false;
    bool full_request = false;
    std::size_t orphan_count() override { return orphans; }
    std::uint32_t loads_in_flight() override { return loads; }
    bool memory_is_tight() override { return tight; }
    bool memory_is_short() override { return short_; }
    bool take_full_collection_request() override { return std::exchange(full_request, false); }
    std::uint64_t count_owners() override { return arena ? arena->live_objects() : 0; }
};

pennon_gc::Arena<Root> make_arena() {
    return pennon_gc::Arena<Root>([](pennon_gc::Mutation&) { return Root{}; });
}

void grow_live(pennon_gc::Arena<Root>& arena, std::size_t bytes) { testing::grow_chain(arena, bytes / sizeof(Blob)); }

// Garbage past the wake point: it opens a cycle.
void make_garbage(pennon_gc::Arena<Root>& arena) {
    arena.mutate([](pennon_gc::Mutation& mc, Root&) {
        for (int i = 0; i < 4'000; ++i) mc.alloc<Blob>();
    });
}

// A frame that allocates one blob and writes to the front of the live chain,
// which marking traced first, so the barrier re-greys it.
void regrey_front(pennon_gc::Arena<Root>& arena) {
    arena.mutate([](pennon_gc::Mutation& mc, Root& root) {
        mc.alloc<Blob>();
        auto b = root.live;
        for (int i = 0; i < 8 && b; ++i, b = b->next) b.write(mc).pad[0] ^= 1;
    });
}

TEST(GcPacer, FramesOfShortLivedObjectsOverALiveHeapStayInTheirBudget) {
    pennon_platform::ManualClock clock;
    auto arena = make_arena();
    grow_live(arena, 200u << 20);
    arena.collect_all();
    // 0.25 ns per debt unit: this arena marks and sweeps at about 0.13 to 0.17
    // ns a unit here (bench/frame measures it); twice as slow for a loaded machine.
    testing::TimedArena timed(arena, clock, 0.25);
    Services s;
    s.arena = &arena;
    GcPacer pacer;
    const std::size_t per_frame = (500u << 20) / 1000 / sizeof(Blob);
    std::size_t peak = 0;
    pennon_platform::Duration longest{0};
    const auto cycles0 = arena.cycles_finished();
    for (int frame = 0; frame < 1000; ++frame) {
        arena.mutate([&](pennon_gc::Mutation& mc, Root&) {
            for (std::size_t i = 0; i < per_frame; ++i) mc.alloc<Blob>();
        });
        peak = std::max(peak, arena.live_bytes());
        pacer.frame_ran = true;
        const auto t0 = pennon_platform::now();
        pacer.step(timed, s, ProcessReadings{});
        const auto spent = pennon_platform::now() - t0;
        longest = std::max(longest, spent);
        ASSERT_LE(spent, 2ms) << "frame " << frame;
        clock.advance(16667us - spent);
    }
    std::printf("longest frame's collection %.3f ms, %llu cycles, peak %.1f MB\n",
                std::chrono::duration<double, std::milli>(longest).count(),
                static_cast<unsigned long long>(arena.cycles_finished() - cycles0), peak / 1048576.0);
    // The collector kept up: garbage was collected while the frames ran.
    EXPECT_GE(arena.cycles_finished() - cycles0, 1u);
    EXPECT_LT(peak, std::size_t{600} << 20);
    EXPECT_LT(arena.live_bytes(), peak);
}

// Each frame allocates one blob and writes to the front of the live chain,
// which marking traced first: the barrier re-greys about twice what the
// frame's debt pays for, so debt alone never gets past the front again.
TEST(GcPacer, ACycleItsDebtCannotFinishGetsTheFrameBudgetUntilItEnds) {
    pennon_platform::ManualClock clock;
    auto arena = make_arena();
    testing::grow_chain(arena, 20'000);
    arena.collect_all();
    // 5 ns a unit: marking the chain takes several frames' budgets.
    testing::TimedArena timed(arena, clock, 5.0);
    Services s;
    s.arena = &arena;
    GcPacer pacer;
    // Garbage past the wake point opens a cycle.
    make_garbage(arena);
    const auto cycles0 = arena.cycles_finished();
    std::uint64_t frames_marking = 0;
    for (int frame = 0; frame < 600; ++frame) {
        regrey_front(arena);
        pacer.frame_ran = true;
        const auto t0 = pennon_platform::now();
        pacer.step(timed, s, ProcessReadings{});
        const auto spent = pennon_platform::now() - t0;
        // The budget, and at most one chunk past it (65,536 units).
        ASSERT_LE(spent, 2ms + 400us) << "frame " << frame;
        if (arena.phase() == pennon_gc::CollectionPhase::Marking) ++frames_marking;
        clock.advance(16667us - spent);
    }
    EXPECT_GE(arena.cycles_finished() - cycles0, 1u) << frames_marking << " frames marking";
    // The burst was swept; the frames' blobs since then may still stand.
    EXPECT_LE(arena.live_objects(), 20'000u + 600u);
}

// The same re-greying frames with memory past the ceiling: garbage made
// while the cycle is open stays until it ends, so the cycle is finished once
// it has been open for kCycleFramesPastCeiling frames; under the ceiling it
// is still marking then.
TEST(GcPacer, PastTheCeilingACycleKeptOpenByItsFramesIsFinished) {
    struct Case {
        std::uint64_t used_mib;
        bool finished;
    };
    for (const Case c : {Case{800, true}, Case{500, false}}) {
        pennon_platform::ManualClock clock;
        auto arena = make_arena();
        testing::grow_chain(arena, 20'000);
        arena.collect_all();
        testing::TimedArena timed(arena, clock, 5.0);
        Services s;
        s.arena = &arena;
        s.tight = true;
        GcPacer pacer;
        ProcessReadings r;
        r.limit = std::uint64_t{768} << 20;
        r.used = c.used_mib << 20;
        make_garbage(arena);
        const auto cycles0 = arena.cycles_finished();
        for (std::uint32_t frame = 0; frame <= kCycleFramesPastCeiling + 1; ++frame) {
            regrey_front(arena);
            pacer.frame_ran = true;
            pacer.step(timed, s, r);
            clock.advance(16667us);
        }
        EXPECT_EQ(arena.cycles_finished() > cycles0, c.finished) << c.used_mib << " MiB used";
        // The burst was swept with the cycle; under the ceiling it still stands.
        EXPECT_EQ(arena.live_objects() < 20'000u + 4'000u, c.finished) << c.used_mib << " MiB used";
    }
}

TEST(GcPacer, AStepWithNothingToDoDoesNoWorkAndClearsTheFrameFlag) {
    pennon_platform::ManualClock clock;
    auto arena = make_arena();
    testing::grow_chain(arena, 1000);
    arena.collect_all();
    Services s;
    s.orphans = 63;
    GcPacer pacer;
    pacer.frame_ran = true;
    const double w0 = arena.work_done();
    testing::TimedArena paced(arena, clock, 0.25);
    pacer.step(paced, s, ProcessReadings{});
    EXPECT_EQ(arena.work_done(), w0);
    EXPECT_FALSE(pacer.frame_ran);
    EXPECT_EQ(pacer.early_cycles, 0u);
    // 64 orphans more than the base start a cycle early.
    s.orphans = 64;
    pacer.frame_ran = true;
    pacer.step(paced, s, ProcessReadings{});
    EXPECT_EQ(pacer.early_cycles, 1u);
    EXPECT_GT(arena.work_done(), w0);
}

TEST(GcPacer, WallCollectionsBackOffWhileTheyFreeLittle) {
    pennon_platform::ManualClock clock;
    testing::QuietGiveBacks quiet(clock);
    pennon::testing::LogLines log("pennon_core::gc", pennon::testing::LogLines::AllLevels);
    auto arena = make_arena();
    testing::grow_chain(arena, 10'000);
    Services s;
    s.arena = &arena;
    GcPacer pacer;
    testing::RootPacing paced(arena, testing::settle_root);
    ProcessReadings r;
    r.past_refusing = true;  // past the line, but no allocation has failed: no wall
    const auto start = pennon_platform::now();
    std::vector<long long> at;
    auto run_for = [&](int seconds) {
        for (int i = 0; i < seconds; ++i) {
            pacer.step(paced, s, r);
            if (pacer.wall_now)
                at.push_back(std::chrono::duration_cast<std::chrono::seconds>(pennon_platform::now() - start).count());
            clock.advance(1s);
        }
    };
    run_for(5);
    EXPECT_TRUE(at.empty());
    r.alloc_failures = 1;
    run_for(200);
    EXPECT_EQ(at, (std::vector<long long>{5, 15, 35, 75, 135, 195}));
    // A new failure 3 s after a wall collection: the next waits for 10 s.
    r.alloc_failures = 2;
    at.clear();
    run_for(20);
    EXPECT_EQ(at, (std::vector<long long>{205, 215}));

    const auto lines = log.starting("Memory: at the wall");
    ASSERT_EQ(lines.size(), 4u);  // at most once a minute: 5, 75, 135, 195
    EXPECT_EQ(lines[0].rfind("Memory: at the wall (an allocation failed): a full collection in 0 ms, 10000 collector "
                             "objects before, 10000 after; what it freed is given back on the give-back's thread "
                             "(parsed shapes and decoded images kept); ",
                             0),
              0u);
    EXPECT_NE(lines[0].find("(at most once every 10 s, said at most once a minute; KX-230)"), std::string::npos);
    EXPECT_NE(lines[1].find("; 2 more since the last line (at most once every 10 s"), std::string::npos);
    EXPECT_NE(lines[1].find("at the wall (the game needs more than the limit leaves with every cache refused)"),
              std::string::npos);
}

TEST(GcPacer, LowMemoryRunsAFullCollectionAndSkipsThePacing) {
    pennon_platform::ManualClock clock;
    auto arena = make_arena();
    testing::grow_chain(arena, 1000);
    arena.mutate([](pennon_gc::Mutation& mc, Root& root) { root.live = nullptr; });
    Services s;
    s.full_request = true;
    GcPacer pacer;
    pacer.frame_ran = true;
    testing::RootPacing paced(arena, testing::settle_root);
    pacer.step(paced, s, ProcessReadings{});
    EXPECT_EQ(arena.live_objects(), 0u);
    EXPECT_TRUE(pacer.frame_ran);  // a low-memory step leaves it
    EXPECT_FALSE(s.full_request);
}

TEST(GcPacer, LongPassLines) {
    pennon_platform::ManualClock clock;
    pennon::testing::LogLines log("pennon_core::gc", pennon::testing::LogLines::AllLevels);
    GcPacer pacer;
    using P = pennon_gc::CollectionPhase;
    pacer.note_pass("debt chunk", P::Marking, P::Marked, 3900us, 0, 5);
    pacer.note_pass("debt chunk", P::Marking, P::Sweeping, 4500us, 12.5, 7);
    clock.advance(9s);
    pacer.note_pass("slice, early cycle", P::Sweeping, P::Sleeping, 5ms, 0, 7);
    clock.advance(1s);
    pacer.note_pass("plain collect, memory tight", P::Sleeping, P::Sleeping, 6ms, 0, 3);
    const auto lines = log.starting("Long collector pass");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0],
              "Long collector pass: 4.5 ms (debt chunk), phase Marking -> Sweeping, debt 12.5, 7 objects; 0 other long "
              "passes not logged since the last line");
    EXPECT_EQ(lines[1],
              "Long collector pass: 6 ms (plain collect, memory tight), phase Sleeping -> Sleeping, debt 0, 3 objects; "
              "1 other long passes not logged since the last line");
}

TEST(GcPacer, Median) {
    EXPECT_EQ(median({}), 0.0f);
    EXPECT_EQ(median({3, 1, 2, 4}), 3.0f);
    EXPECT_EQ(median({5, 1, 2}), 2.0f);
}

}  // namespace
}  // namespace pennon_core::gc_pacer_test
