/*
 * Checks how the level Fine, Tight or Full follows from the memory figures, and what a backend
 * lets go of when it changes. In the fixture, frame() advances a fake clock, builds the callbacks
 * and runs the level check followed by the shed; tests change the report or `f` between frames and
 * then read the counters. The counts of GPU sides and of renderers short of memory belong to the
 * whole process, so a hold left behind would show up in another test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "memory/gpu_sides.hpp"
#include "memory/memory_ceiling.hpp"
#include "platform/clock.hpp"
#include "render/software/hybrid/memory/os_budget.hpp"
#include "render/software/hybrid/memory/os_memory_check.hpp"
#include "testlib/logs/log_lines.hpp"

namespace os_memory_test {

namespace {

namespace hy = pennon_render_software::hybrid;
using hy::kGiB;
using hy::kMiB;
using hy::OsMemory;

struct Lines : pennon::testing::LogLines {
    Lines() : pennon::testing::LogLines("pennon_render_software::hybrid") {}
};

TEST(OsMemoryLevels, TheBudgetsLevelHoldsOnTheWayDown) {
    // In turn from Fine: 0.94, 0.95, 0.86, 0.84, 0.76, 0.74.
    const std::pair<std::uint64_t, OsMemory> steps[] = {{94, OsMemory::Tight}, {95, OsMemory::Full},
                                                        {86, OsMemory::Full},  {84, OsMemory::Tight},
                                                        {76, OsMemory::Tight}, {74, OsMemory::Fine}};
    OsMemory level = OsMemory::Fine;
    for (const auto& [percent, want] : steps) {
        // The level found goes back in as the previous one, so the order of the steps is part of
        // the test: 0.86 gives Full only because 0.95 came before it.
        level = hy::budget_level(level, percent, 100);
        EXPECT_EQ(level, want) << percent;
    }
    // At 80 percent the answer depends on where the level came from: Fine stays Fine and Tight
    // stays Tight. Without that gap, a use hovering around one limit would shed again and again.
    EXPECT_EQ(hy::budget_level(OsMemory::Fine, 80, 100), OsMemory::Fine);
    EXPECT_EQ(hy::budget_level(OsMemory::Tight, 80, 100), OsMemory::Tight);
    // A budget of 0 means there is nothing to measure against: the level is Fine, even coming from
    // Full.
    EXPECT_EQ(hy::budget_level(OsMemory::Full, 99, 0), OsMemory::Fine);
}

TEST(OsMemoryLevels, TheSwitches) {
    namespace ob = hy::os_budget_checks;
    // Just the exact text "0" turns the check off; "00", "false" and an unset variable leave it
    // on.
    EXPECT_FALSE(ob::parse("0", std::nullopt).on);
    EXPECT_TRUE(ob::parse("00", std::nullopt).on);
    EXPECT_TRUE(ob::parse("false", std::nullopt).on);
    EXPECT_TRUE(ob::parse(std::nullopt, std::nullopt).on);
    EXPECT_EQ(ob::parse(std::nullopt, "512").budget, 512 * kMiB);
    EXPECT_EQ(ob::parse(std::nullopt, "+512").budget, 512 * kMiB);
    // The whole text has to be a number of MiB, with at most a leading plus. Spaces, a minus,
    // trailing letters or a plus alone give no budget at all, not a partly read one.
    for (const char* bad : {"-512", " 512", "512 ", "5x", "", "+"}) {
        EXPECT_EQ(ob::parse(std::nullopt, bad).budget, std::nullopt) << bad;
    }
    // The override can lower the device's budget but not raise it: the smaller of the two is
    // taken.
    EXPECT_EQ(hy::budget_with_override(8 * kGiB, 512 * kMiB), 512 * kMiB);
    EXPECT_EQ(hy::budget_with_override(256 * kMiB, 512 * kMiB), 256 * kMiB);
}

// A backend's check on a fake clock, with the device's memory report in the
// test's hands and counters of what it reached.
struct OsCheckFixture : ::testing::Test {
    pennon_platform::ManualClock clock;
    hy::MemoryFigures f;
    hy::MemoryPolicy policy;
    hy::StripHold strips;
    hy::OsMemoryCheck check;
    std::optional<pennon_render_gpu::MemoryReport> report;
    std::vector<bool> sheds_noted;
    int releases = 0, spares = 0;
    bool side = true;

    OsCheckFixture() { pennon_memory::memory_ceiling::testing::set_gpu_sides(0); }
    // This body runs before the members are destroyed, so `check` goes when the count is already
    // 0. That relies on the count stopping at zero, which the last test here checks.
    ~OsCheckFixture() override { pennon_memory::memory_ceiling::testing::set_gpu_sides(0); }

    // The callbacks hold `this` and read the fixture's fields when called, while `now` and
    // `side_exists` are copies from the moment reach() ran.
    hy::OsReach reach() {
        hy::OsReach r;
        r.now = clock.now();
        r.side_exists = side;
        r.device_report = [this] { return report; };
        r.note_shed = [this](pennon_platform::Instant, bool ran) { sheds_noted.push_back(ran); };
        r.release_spare = [this] { ++spares; };
        r.release_gpu_now = [this](std::string_view why) {
            EXPECT_EQ(why, "GPU memory is at the system's budget");
            ++releases;
            // The copy in `side_exists` is out of date from here on; `side_exists_now` lets the
            // check see within the same frame that the side went.
            side = false;
        };
        r.side_exists_now = [this] { return side; };
        return r;
    }
    void frame(std::chrono::milliseconds step = std::chrono::milliseconds(1000)) {
        clock.advance(step);
        // One reach serves both calls, so they see the same time. The level is settled first
        // because the shed acts on it.
        const auto r = reach();
        check.check_os_memory(policy, strips, f, r);
        check.shed_for_os_memory(f, r);
    }
    void set_ratio(std::uint64_t percent) {
        // With a budget of 1000 MiB one percent is 10 MiB: 90 reports 900 in use.
        report = pennon_render_gpu::MemoryReport{1000 * kMiB, percent * 10 * kMiB, 0, true};
    }
};

TEST_F(OsCheckFixture, LevelChangesFromTheDevicesReportHoldStripsAndShed) {
    Lines lines;
    set_ratio(50);
    frame();
    EXPECT_EQ(check.os_memory(), OsMemory::Fine);
    EXPECT_EQ(pennon_memory::memory_ceiling::gpu_sides(), 1u);
    set_ratio(90);
    frame();
    EXPECT_EQ(check.os_memory(), OsMemory::Tight);
    EXPECT_TRUE(strips.held());
    EXPECT_EQ(hy::short_renderers(), 1);
    EXPECT_EQ(spares, 1);
    EXPECT_EQ(lines
                  .starting("GPU memory: 900 of the system's 1000 MB budget in use (OS pressure Fine) (Tight), let go "
                            "of 0 textures and 0 shapes the last two frames didn't draw; PENNON_OS_BUDGET=0 turns this "
                            "off")
                  .size(),
              1u);
    // Weighed at most once a second.
    set_ratio(50);
    frame(std::chrono::milliseconds(400));
    EXPECT_EQ(check.os_memory(), OsMemory::Tight);
    // 400 + 600 ms make a full second since the last weighing: the frame in between didn't start
    // the wait anew.
    frame(std::chrono::milliseconds(600));
    EXPECT_EQ(check.os_memory(), OsMemory::Fine);
    EXPECT_FALSE(strips.held());
    EXPECT_EQ(hy::short_renderers(), 0);
    EXPECT_EQ(lines.starting("GPU memory: 500 of the system's 1000 MB budget in use, no longer tight").size(), 1u);
    // This was the last renderer holding strips short, so the count fell to 0 and the line for the
    // whole process is due.
    EXPECT_EQ(lines.starting("Shape strips and shapes kept across frames again: no renderer finds memory short").size(),
              1u);
}

TEST_F(OsCheckFixture, TheCeilingsLevelShedsWhenItRisesAndFullLetsTheSideGoAfter10Seconds) {
    f.limit = kGiB;
    f.used = 900 * kMiB;
    frame();
    // 900 of 1024 MiB in use isn't a reason by itself: the ceiling's level has to rise before a
    // shed is due.
    EXPECT_FALSE(policy.shed_due);
    f.level = 1;  // memory worsened
    frame();
    EXPECT_TRUE(policy.shed_due);
    EXPECT_EQ(check.os_memory(), OsMemory::Tight);
    ASSERT_FALSE(sheds_noted.empty());
    EXPECT_TRUE(sheds_noted.back());
    // Nothing in this fixture carries out the policy's shed, so the flag is cleared by hand.
    policy.shed_due = false;
    f.level = 2;
    frame();
    EXPECT_EQ(check.os_memory(), OsMemory::Full);
    EXPECT_TRUE(check.full_from_ceiling());
    for (int s = 1; s < 10; ++s) frame();  // Full from the app's ceiling for 9 s keeps the side
    EXPECT_EQ(releases, 0);
    // The tenth second since Full began: the side goes now, in one release.
    frame();
    EXPECT_EQ(releases, 1);
    EXPECT_TRUE(policy.price_join_reserve);
    EXPECT_FALSE(check.counted_gpu_side());
    EXPECT_EQ(pennon_memory::memory_ceiling::gpu_sides(), 0u);
    // The level falls: the router hears that memory eased.
    f.level = 0;
    // Emptied so that a `false` found below can only come from the level's fall.
    sheds_noted.clear();
    frame();
    EXPECT_EQ(check.os_memory(), OsMemory::Fine);
    EXPECT_NE(std::find(sheds_noted.begin(), sheds_noted.end(), false), sheds_noted.end());
}

TEST_F(OsCheckFixture, InTheRefusalWindowAShedRunsAgainOnlyPast100MoreMegabytes) {
    f.limit = kGiB;
    f.stage = pennon_memory::refusal::Stage::Refusing;
    f.entry = 7;
    // The first shed in a window runs and sets the mark at 2 GiB. 50 MiB more isn't enough for
    // another; 100 MiB more is, the limit itself included.
    EXPECT_TRUE(check.refusal_shed_runs(f, true, 2 * kGiB, false));
    EXPECT_FALSE(check.refusal_shed_runs(f, true, 2 * kGiB + 50 * kMiB, false));
    EXPECT_TRUE(check.refusal_shed_runs(f, true, 2 * kGiB + 100 * kMiB, false));
    EXPECT_TRUE(check.refusal_shed_runs(f, true, 2 * kGiB, true));  // memory worsened
    // A new entry number is a new window, so the earlier mark no longer holds a shed back, though
    // the use is the same.
    f.entry = 8;
    EXPECT_TRUE(check.refusal_shed_runs(f, true, 2 * kGiB, false));
    f.stage = pennon_memory::refusal::Stage::Off;
    EXPECT_TRUE(check.refusal_shed_runs(f, true, 2 * kGiB, false));
}

TEST(GpuSides, TheProcessCountNeverGoesBelowZero) {
    namespace mc = pennon_memory::memory_ceiling;
    mc::testing::set_gpu_sides(0);
    {
        hy::OsMemoryCheck a, b;
        a.count_side(true);
        b.count_side(true);
        // The second call for `a` adds nothing, since a check counts its side once: the total is
        // 2, not 3.
        a.count_side(true);
        EXPECT_EQ(mc::gpu_sides(), 2u);
        EXPECT_TRUE(mc::lower_gpu_sides());
        EXPECT_TRUE(mc::lower_gpu_sides());
        // Nothing is left to lower, and the call says so. Both checks still believe they are
        // counted when the scope ends, and the count has to stay at 0 then too.
        EXPECT_FALSE(mc::lower_gpu_sides());
    }
    EXPECT_EQ(mc::gpu_sides(), 0u);
}

}  // namespace

}  // namespace os_memory_test
