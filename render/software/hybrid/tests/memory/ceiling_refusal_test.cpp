/*
 * Checks when frames may go to the GPU given the process's memory figures, and which reason text
 * comes back when they may not. The fixture's tests set plain fields on `f`, `facts` and `policy`
 * and then call ask(), which hands them to gpu_ok_for. The policy remembers earlier refusals
 * between asks, so the order of statements inside a test matters. The last three tests call the
 * free functions for the wait, the sum in use and the device's ceiling directly, with no policy
 * between.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/clock.hpp"
#include "render/software/hybrid/memory/gpu_refusal.hpp"
#include "testlib/logs/log_lines.hpp"

namespace ceiling_refusal_test {

namespace {

namespace hy = pennon_render_software::hybrid;
using hy::kGiB;
using hy::kMiB;

struct Lines : pennon::testing::LogLines {
    Lines() : pennon::testing::LogLines("pennon_render_software::hybrid") {}
};

// A process with a 1 GiB ceiling and a 1000×1000 viewport (a need of about
// 34 MiB); frames on the CPU, nothing else in the way.
struct CeilingFixture : ::testing::Test {
    pennon_platform::ManualClock clock;
    hy::MemoryFigures f;
    hy::RefusalFacts facts;
    hy::MemoryPolicy policy;

    // The starting figures have to be admitted: 500 in use + 34 for the side + 256 for the next
    // join is 790 MiB, under 1024. A test then adds the one thing it wants refused.
    CeilingFixture() {
        f.limit = kGiB;
        f.used = 500 * kMiB;
        // A copy of the time, not a link to the clock: a test that advances the clock has to store
        // clock.now() here again before it asks.
        facts.now = clock.now();
        facts.ceiling.width = 1000;
        facts.ceiling.height = 1000;
        policy.family = hy::MemoryFamily{"added", 100, hy::MemoryFamily::Added};
    }
    // An empty answer means the GPU may draw; otherwise the text is the reason for the refusal.
    // `gpu_only` stands for content that the CPU would draw as nothing.
    std::optional<std::string> ask(bool gpu_only = false) { return policy.gpu_ok_for(f, facts, gpu_only); }
};

TEST_F(CeilingFixture, ALowCeilingRefusesTheSideOnceAndSaysSoOnce) {
    Lines lines;
    EXPECT_EQ(ask(), std::nullopt);
    f.used = 800 * kMiB;  // 800 + 34 + 256 passes 1024
    EXPECT_EQ(ask(), "memory: the GPU side wouldn't fit under the memory ceiling (KX-152)");
    EXPECT_EQ(ask(), "memory: the GPU side wouldn't fit under the memory ceiling (KX-152)");
    const auto said = lines.starting(
        "Memory ceiling: the GPU side isn't made: 800 MB in use and up to 34 MB for it pass "
        "the 1024 MB ceiling, or leave less than the next join's 256 MB once the CPU "
        "side's 0 MB go; frames stay on the CPU (KX-152)");
    EXPECT_EQ(said.size(), 1u);
    // After a refusal the side needs 64 MiB more: 700 MiB would have fitted before.
    f.used = 700 * kMiB;
    // 700 + 34 + 256 is 990 and would fit, but the extra 64 after a refusal makes it 1054, past
    // 1024. The margin keeps frames from going back and forth near the ceiling.
    EXPECT_TRUE(ask().has_value());
    f.used = 600 * kMiB;
    // 600 + 34 + 256 + 64 is 954, so the refusal ends even with the margin, and the line about
    // fitting again is logged once.
    EXPECT_EQ(ask(), std::nullopt);
    EXPECT_EQ(lines.starting("Memory ceiling: the GPU side fits again (KX-152)").size(), 1u);
}

TEST_F(CeilingFixture, CacheBitmapsCountAsGoingOnlyWhileMemoryIsTight) {
    // 800 + 34 fits under 1024, with the next join's 256 MiB only once 200 MiB of caches go.
    f.used = 800 * kMiB;
    int walks = 0;
    // Counting the calls shows when the policy pays for a walk over the caches, not just what it
    // does with the sum.
    facts.ceiling.cache_bytes = [&] {
        ++walks;
        return std::uint64_t{200} * kMiB;
    };
    // The level is still 0, so the caches aren't asked: 800 + 34 + 256 is 1090, past 1024.
    EXPECT_TRUE(ask().has_value());
    EXPECT_EQ(walks, 0);
    f.level = 1;  // the GPU's memory is RAM and the ceiling's level is up
    // With the 200 MiB of caches taken off, 800 - 200 + 34 + 256 is 890. Even the 64 MiB margin
    // left by the refusal above keeps it under 1024, at 954.
    EXPECT_EQ(ask(), std::nullopt);
    EXPECT_EQ(walks, 1);
    facts.ceiling.self_check_running = true;  // a blank-frame self-check holds the caches
    EXPECT_TRUE(ask().has_value());
}

TEST_F(CeilingFixture, GpuOnlyContentOverridesMemoryReasonsOnlyAndShedsAfter) {
    Lines lines;
    // 900 + 34 + 256 is 1190, past the ceiling: a plain ask would be refused for memory here.
    f.used = 900 * kMiB;
    EXPECT_EQ(ask(true), std::nullopt);
    // The override has a price: the policy marks a shed as due, so that room is made after the
    // frame.
    EXPECT_TRUE(policy.shed_due);
    EXPECT_EQ(ask(true), std::nullopt);
    EXPECT_EQ(lines
                  .starting("Memory ceiling: only the GPU draws what these frames show: drawn there past the ceiling "
                            "(memory: the GPU side wouldn't fit under the memory ceiling (KX-152)), as the CPU would "
                            "draw it as nothing; what frames don't draw is let go of (KX-152)")
                  .size(),
              1u);
    // A lost device can't draw at all, so content that needs the GPU doesn't override this reason.
    facts.device_lost = true;
    EXPECT_EQ(ask(true), "the device was lost");
    facts.device_lost = false;
    // Full by the system's own budget gives a reason without the "memory:" prefix, and that
    // refusal stands for GPU-only content too. The same level coming from the app's ceiling can be
    // overridden, as the next ask shows.
    facts.os_memory = hy::OsMemory::Full;
    EXPECT_EQ(ask(true), "GPU memory is at the system's budget");
    facts.full_from_ceiling = true;
    EXPECT_EQ(ask(true), std::nullopt);  // a "memory:" reason
}

// Two reasons set together show which one is reported first; after that, a reason is mostly
// cleared before the next is set, so that an earlier one can't hide it.
TEST_F(CeilingFixture, ChecksComeInTheirOrder) {
    facts.raster_off = "PENNON_ROUTE=cpu";
    facts.device_lost = true;
    EXPECT_EQ(ask(), "PENNON_ROUTE=cpu");
    facts.raster_off.reset();
    EXPECT_EQ(ask(), "the device was lost");
    facts.device_lost = false;

    facts.refused_lately = true;
    facts.picture_fits = [] { return false; };
    EXPECT_EQ(ask(), "memory: the GPU side's picture wouldn't fit under the ceiling (A3)");
    // `picture_fits` goes on answering false for the rest of the test, yet later asks pass: its
    // answer counts only while `refused_lately` is set.
    facts.refused_lately = false;

    // Ran out 1 s ago with two refusals in a row: the wait is 2 s.
    facts.ran_out_at = facts.now;
    clock.advance(std::chrono::seconds(1));
    facts.now = clock.now();
    facts.memory_refusals = 2;
    EXPECT_EQ(ask(), "memory: the GPU ran out of memory lately");
    // Now exactly 2 s have gone by, and the ask passes: the wait is over at its end, not one step
    // after it.
    clock.advance(std::chrono::seconds(1));
    facts.now = clock.now();
    EXPECT_EQ(ask(), std::nullopt);

    facts.moved_for_memory_lately = true;
    EXPECT_EQ(ask(), "memory: frames moved to the CPU for memory lately (the router's wait)");
    facts.moved_for_memory_lately = false;

    facts.shed_lately = true;
    EXPECT_EQ(ask(), "memory: memory was shed lately, the GPU's memory being RAM (KX-200)");
    facts.frames_on_cpu = false;  // frames already on the GPU stay
    EXPECT_EQ(ask(), std::nullopt);
    facts.frames_on_cpu = true;
    facts.shed_lately = false;

    // Lifting still refuses the GPU; the stage has to be back at Off before this reason goes.
    f.stage = pennon_memory::refusal::Stage::Lifting;
    EXPECT_EQ(ask(), "memory: caches are refused for memory (the refusal window), the GPU's memory being RAM");
    f.stage = pennon_memory::refusal::Stage::Off;
    f.physically_short = true;
    EXPECT_EQ(ask(), "memory: the system's physical memory is short, the GPU's memory being RAM (KX-201)");
    policy.memory_is_ram = false;  // a GPU with memory of its own and no report: never refused
    EXPECT_EQ(ask(), std::nullopt);
    policy.memory_is_ram = true;
    f.physically_short = false;

    facts.join_holds = true;
    EXPECT_EQ(ask(), std::nullopt);  // memory isn't tight
    policy.memory_class_tight = true;
    EXPECT_EQ(ask(), "memory: content loads (a room join is open) and memory is tight (KX-152)");
    // `memory_class_tight` stays set below, but without an open join it no longer gives the
    // reason.
    facts.join_holds = false;

    policy.first_try.state = hy::FirstTry::TooLittle;
    facts.ceiling.side_exists = true;
    EXPECT_EQ(ask(), "memory: the GPU side's first try left the next room join too little memory (KX-183)");
}

TEST_F(CeilingFixture, TheDriversOwnMemoryAgainstTheHardLine) {
    Lines lines;
    policy.family = hy::MemoryFamily::for_backend(false);  // its percent a guess, the driver's part learned
    f.limit = 2048 * kMiB;
    f.used = 1500 * kMiB;
    f.hard_basis = 200 * kMiB;  // the hard line at 2148 MiB
    // The plain price fits under the ceiling; with the 480 MiB the driver is
    // assumed to keep, the start passes the hard line.
    EXPECT_EQ(ask(), "memory: the GPU side wouldn't fit under the memory ceiling (KX-152)");
    EXPECT_EQ(policy.driver_refusal_note, "against the hard line for data the game needs");
    EXPECT_EQ(lines
                  .starting("Memory ceiling: the GPU side's start is refused for the GPU driver's own memory (480 MB, "
                            "the most measured, or more: not learned on a settled baseline yet) against the hard line "
                            "for data the game needs: the 100% price alone would admit it; weighed again at each ask "
                            "(KX-183)")
                  .size(),
              1u);
}

TEST(MemoryWaits, RefusalWaitsDoubleUpTo30Seconds) {
    // From 1 s the wait doubles with each refusal after the first: 5 gives 16, and 6 would give 32
    // but is held at 30. At 40, plain doubling would need 2 to the power of 39, more than 32 bits
    // hold, and the answer has to stay 30.
    const std::pair<std::uint32_t, int> cases[] = {{0, 1}, {1, 1}, {2, 2}, {3, 4}, {5, 16}, {6, 30}, {40, 30}};
    for (const auto& [n, s] : cases) EXPECT_EQ(hy::refusal_wait(n).count(), s) << n;
}

TEST(MemoryInUse, WithoutAProcessCeilingTheGpuSizeGivesOne) {
    // The division comes before the multiplication on purpose: whole-number rounding makes the
    // other order differ by some bytes, and the comparison is exact.
    EXPECT_EQ(hy::ceiling_without_limit(16 * kGiB), (16 * kGiB / 100) * 39);
    EXPECT_EQ(hy::ceiling_without_limit(std::nullopt), 1448 * kMiB);
    EXPECT_EQ(hy::ceiling_without_limit(256 * kMiB), hy::ceiling_without_limit(3 * kGiB));
    // Smaller GPUs don't follow the 39 percent: that share of 2 GiB would be about 798 MiB, not
    // 768.
    EXPECT_EQ(hy::ceiling_without_limit(2 * kGiB), 768 * kMiB);

    pennon_platform::ManualClock clock;
    hy::MemoryFigures f;
    f.limit = kGiB;
    f.used = 100 * kMiB;
    f.transient = 10 * kMiB;
    const hy::GpuMemory gpu{200 * kMiB, 8 * kGiB};
    const hy::MemoryFamily added{"added", 150, hy::MemoryFamily::Added};
    // 100 used + 10 transient + 150 percent of the GPU's 200, which is 300, gives 410.
    EXPECT_EQ(hy::memory_in_use_as(f, added, gpu, {}, clock.now()).in_use, 410 * kMiB);
    f.gpu_in_used = true;
    // When the process's figure already holds the GPU's memory, adding the 300 again would count
    // it twice, so 110 remains.
    EXPECT_EQ(hy::memory_in_use_as(f, added, gpu, {}, clock.now()).in_use, 110 * kMiB);
    // A limit of 0 means that the process has no ceiling. The sum is then put together from the
    // bitmaps, the GPU's priced 300 and a further 250, and the ceiling comes from the GPU's 8 GiB.
    f.limit = 0;
    f.bitmap_bytes = 50 * kMiB;
    const auto none = hy::memory_in_use_as(f, added, gpu, {}, clock.now());
    EXPECT_EQ(none.in_use, (50 + 300 + 250) * kMiB);
    EXPECT_EQ(none.ceiling, hy::ceiling_without_limit(8 * kGiB));
}

TEST(MemoryCeilingDevice, AGpuWithItsOwnMemoryAnswersTo85PercentOfItsBudget) {
    pennon_platform::ManualClock clock;
    hy::MemoryFigures f;
    hy::CeilingAsk ask;
    ask.memory_is_ram = false;
    ask.width = ask.height = 1000;
    std::optional<pennon_platform::Instant> said;
    const hy::MemoryFamily family;
    EXPECT_FALSE(hy::ceiling_refuses(f, family, {}, ask, clock.now(), said).refusal);
    ask.device_report = pennon_render_gpu::MemoryReport{1000 * kMiB, 800 * kMiB, 0, false};
    // 85 percent of 1000 is 850, and 800 + 34 is 834, so the side is admitted until the margin
    // after a refusal comes on top.
    EXPECT_FALSE(hy::ceiling_refuses(f, family, {}, ask, clock.now(), said).refusal);
    ask.gpu_refused = true;  // 800 + 34 + 64 passes 850
    const auto r = hy::ceiling_refuses(f, family, {}, ask, clock.now(), said).refusal;
    ASSERT_TRUE(r);
    EXPECT_EQ(r->ceiling, 850 * kMiB);
    EXPECT_EQ(r->in_use, 800 * kMiB);
    // The same figures with the side already made: it isn't refused, although `gpu_refused` is
    // still set.
    ask.side_exists = true;
    EXPECT_FALSE(hy::ceiling_refuses(f, family, {}, ask, clock.now(), said).refusal);
}

}  // namespace

}  // namespace ceiling_refusal_test
