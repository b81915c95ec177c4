/*
 * Feeds `CeilingGuard` made-up memory readings at made-up times and checks what it publishes
 * through `memory_ceiling` and writes to the log. A test sets the fields of `FakeFigures`, calls
 * `publish_with` with the time, the use and the ceiling, then reads the level, the rising flag and
 * the captured lines. The published state outlives a guard, so it is reset around tests and
 * between cases that build a new guard. The last test checks the ceiling and low-water figures
 * that `ceiling_room` derives from the RAM.
 */
#include "frontend-utils/ceiling_guard.hpp"
#include "frontend-utils/ceiling_room.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "memory/memory_ceiling.hpp"
#include "memory/reserve_alloc.hpp"
#include "memory/tests/memory_test_support.hpp"

namespace ceiling_guard_test {

namespace {

using pennon_frontend::CeilingGuard;
using pennon_memory::test::MiB;
using pennon_platform::Instant;
namespace mc = pennon_memory::memory_ceiling;
constexpr std::uint64_t GiB = std::uint64_t{1} << 30;

// An emergency reserve whose success the test decides and whose attempts it counts. It starts out
// held, yet refuses to be armed again until `arm_works` is set.
class FakeArm final : public pennon_memory::alloc_reserve::Arm {
public:
    bool arm() noexcept override {
        ++arm_calls;
        // A refused attempt leaves the held amount as it was, so a reserve at 0 stays at 0.
        if (arm_works) held_bytes = 32 * MiB;
        return arm_works;
    }
    // Follows from the amount held: the 8 MiB cushion counts as held memory but not as an armed
    // reserve.
    bool armed() const noexcept override { return held_bytes == 32 * MiB; }
    std::uint64_t held() const noexcept override { return held_bytes; }
    bool arm_cushion() noexcept override {
        ++cushion_calls;
        if (cushion_works) held_bytes = 8 * MiB;
        return cushion_works;
    }
    int arm_calls = 0;
    int cushion_calls = 0;
    bool arm_works = false;
    bool cushion_works = false;
    std::uint64_t held_bytes = 32 * MiB;
};

// Figures the test changes by hand between turns. Failures, let-gos and bytes given back are
// running totals, so a test raises them to report something new and leaves them alone to report
// nothing.
class FakeFigures final : public pennon_frontend::MemoryFigures {
public:
    std::uint64_t unseen() override { return unseen_bytes; }
    std::uint64_t transient() override { return transient_bytes; }
    std::uint32_t releases() override { return release_count; }
    std::uint64_t given() override { return given_bytes; }
    std::uint32_t lane_ran() override { return lane; }
    std::uint32_t failures() override { return failure_count; }
    std::uint32_t let_gos() override { return let_go_count; }
    unsigned last_let_go() override { return 0; }
    // Null unless a test supplies an arm, so most of these tests run without a reserve.
    pennon_memory::alloc_reserve::Arm* reserve() override { return arm; }
    void note_alloc_failed() override { ++noted_failures; }
    std::string owners_summary() override { return "held: nothing"; }

    std::uint64_t unseen_bytes = 0;
    std::uint64_t transient_bytes = 0;
    std::uint32_t release_count = 0;
    std::uint64_t given_bytes = 0;
    std::uint32_t lane = 0;
    std::uint32_t failure_count = 0;
    std::uint32_t let_go_count = 0;
    FakeArm* arm = nullptr;
    int noted_failures = 0;
};

class CeilingGuardTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Level, limit and use are shared by the whole process; without both resets a test would
        // start from the level and failure episode of the one before.
        pennon_memory::test::reset_memory_state();
        pennon_frontend::ceiling_testing::reset_episode();
    }
    void TearDown() override {
        pennon_memory::test::reset_memory_state();
        pennon_frontend::ceiling_testing::reset_episode();
    }
    // The fake clock: whole turns at t0 + ms.
    Instant at(std::int64_t ms) const { return t0_ + std::chrono::milliseconds(ms); }
    // Captured lines that contain the text, in the order they were logged. Tests use the count to
    // show that a message was said once or not at all.
    std::vector<std::string> lines_with(const std::string& part) {
        std::vector<std::string> out;
        for (const auto& l : lines_.all()) {
            if (l.text.find(part) != std::string::npos) out.push_back(l.text);
        }
        return out;
    }

    FakeFigures figures_;
    pennon_memory::test::Lines lines_;
    // An hour past the clock's zero, so no turn falls on a default-constructed `Instant`.
    Instant t0_ = Instant{} + std::chrono::hours(1);
};

TEST_F(CeilingGuardTest, FirstTurnPublishesTheReadingWithoutALine) {
    CeilingGuard guard(figures_);
    figures_.unseen_bytes = 10 * MiB;
    figures_.transient_bytes = 5 * MiB;
    guard.publish_with(at(0), 100 * MiB, 2 * GiB, false, false);
    // The published use is the reading as passed in: the 10 MiB unseen and 5 MiB transient aren't
    // added to it.
    EXPECT_EQ(mc::used(), 100 * MiB);
    EXPECT_EQ(mc::limit(), 2 * GiB);
    EXPECT_EQ(mc::level(), 0);
    EXPECT_FALSE(mc::rising());
    EXPECT_FALSE(mc::physically_short());
    EXPECT_FALSE(mc::gpu_in_used());
    EXPECT_FALSE(mc::file().has_value());
    EXPECT_TRUE(lines_with("Memory ceiling:").empty());
}

// Without a ceiling nothing is near it: no level, no rise.
TEST_F(CeilingGuardTest, NoCeilingNeverSheds) {
    CeilingGuard guard(figures_);
    // Use climbs by 1 GiB a second for longer than the five seconds a level needs, so with a real
    // ceiling this would both rise and shed.
    for (int s = 0; s <= 6; ++s) guard.publish_with(at(s * 1000), std::uint64_t(s) * GiB, 0, false, false);
    EXPECT_EQ(mc::limit(), 0u);
    EXPECT_EQ(mc::level(), 0);
    EXPECT_FALSE(mc::rising());
}

// A sudden rise near the ceiling is published as rising before any level.
TEST_F(CeilingGuardTest, AJumpNearTheCeilingIsRisingAtLevelZero) {
    struct Case {
        std::uint64_t before, after;
        bool rising;
    } cases[] = {
        {1000 * MiB, 1150 * MiB, true},   // 150 MiB up, 362 MiB below the ceiling
        {1000 * MiB, 1080 * MiB, false},  // under 100 MiB up
        {500 * MiB, 650 * MiB, false},    // far from the ceiling
    };
    for (const auto& c : cases) {
        // A loop inside one test doesn't pass through the fixture's reset, so it is called by
        // hand; the new guard likewise has no earlier reading to compare with.
        SetUp();
        CeilingGuard guard(figures_);
        guard.publish_with(at(0), c.before, 1512 * MiB, true, false);
        // Both conditions have to hold. The second case is 432 MiB below the ceiling but went up
        // by just 80 MiB; the third went up by 150 MiB but is still 862 MiB below.
        guard.publish_with(at(500), c.after, 1512 * MiB, true, false);
        EXPECT_EQ(mc::rising(), c.rising) << (c.after >> 20);
        EXPECT_EQ(mc::level(), 0);
    }
}

TEST_F(CeilingGuardTest, LevelsAreHeldFiveSecondsAndFallWithHeadroom) {
    CeilingGuard guard(figures_);
    const std::uint64_t ceiling = 2 * GiB;
    // Straight over the ceiling: level 0 with rising for 5 s, then 2.
    for (int s = 0; s < 5; ++s) {
        guard.publish_with(at(s * 1000), ceiling + 10 * MiB, ceiling, true, false);
        EXPECT_EQ(mc::level(), 0) << s;
        EXPECT_TRUE(mc::rising()) << s;
    }
    // Exactly five seconds after the first turn over the ceiling. The level goes from 0 straight
    // to 2, with no stop at 1.
    guard.publish_with(at(5000), ceiling + 10 * MiB, ceiling, true, false);
    EXPECT_EQ(mc::level(), 2);
    ASSERT_EQ(lines_with("the renderer sheds at level 2").size(), 1u);
    // The figures are whole MiB: 2048 + 10 gives 2058. Being the first such line also shows that
    // the five turns at level 0 logged nothing.
    EXPECT_EQ(lines_with("Memory ceiling: ")[0],
              "Memory ceiling: 2058 MB in use of 2048 MB, the renderer sheds at level 2 (KX-152)");
    // Down under the ceiling but with under 320 MiB of headroom: held.
    guard.publish_with(at(9000), ceiling - 300 * MiB, ceiling, true, false);
    // 300 MiB of headroom falls short of the 320 needed, though the last turn over the ceiling was
    // four seconds ago.
    EXPECT_EQ(mc::level(), 2);
    // Headroom back: the level falls.
    guard.publish_with(at(10000), ceiling - 400 * MiB, ceiling, true, false);
    EXPECT_EQ(mc::level(), 0);
    EXPECT_EQ(lines_with("the renderer sheds at level 0").size(), 1u);
}

TEST_F(CeilingGuardTest, ACreepIsLevelOneAfterFiveSecondsNearTheCeiling) {
    CeilingGuard guard(figures_);
    const std::uint64_t ceiling = 2 * GiB;
    // 200 MiB below the ceiling already counts as near and starts the five seconds. Use then
    // creeps up by 20 MiB in all, too little to be a jump.
    guard.publish_with(at(0), ceiling - 200 * MiB, ceiling, true, false);
    guard.publish_with(at(4900), ceiling - 190 * MiB, ceiling, true, false);
    EXPECT_EQ(mc::level(), 0);
    guard.publish_with(at(5000), ceiling - 180 * MiB, ceiling, true, false);
    EXPECT_EQ(mc::level(), 1);
    // A fall right after the last turn at level 1 waits 2 s.
    guard.publish_with(at(5500), ceiling - 500 * MiB, ceiling, true, false);
    EXPECT_EQ(mc::level(), 1);
    // Two seconds after the turn at 5000, the last one near the ceiling. The turn at 5500 already
    // had 500 MiB of headroom and doesn't restart the wait.
    guard.publish_with(at(7000), ceiling - 500 * MiB, ceiling, true, false);
    EXPECT_EQ(mc::level(), 0);
}

// Memory just given back still counts: its return is no rise.
TEST_F(CeilingGuardTest, MemoryGivenBackCountsAsUsedForThreeSeconds) {
    const std::uint64_t ceiling = 1600 * MiB;
    for (bool given : {true, false}) {
        SetUp();
        // A local set of figures, so the total given back starts at 0 in both passes.
        FakeFigures figures;
        CeilingGuard guard(figures);
        guard.publish_with(at(0), 1200 * MiB, ceiling, true, false);
        // With the 200 MiB counted, the turn at 400 stands at 1000 + 200 = 1200 MiB and the return
        // to 1200 is no rise. Without it, the same readings are a 200 MiB jump that ends 400 MiB
        // below the ceiling.
        if (given) figures.given_bytes += 200 * MiB;
        guard.publish_with(at(400), 1000 * MiB, ceiling, true, false);
        guard.publish_with(at(800), 1200 * MiB, ceiling, true, false);
        EXPECT_EQ(mc::rising(), !given) << given;
    }
}

TEST_F(CeilingGuardTest, AFailedAllocationForcesLevelTwoForTenSecondsThenTakesTheReserveBack) {
    FakeArm arm;
    figures_.arm = &arm;
    CeilingGuard guard(figures_);
    const std::uint64_t ceiling = 2 * GiB;
    guard.publish_with(at(0), 500 * MiB, ceiling, true, false);
    EXPECT_EQ(mc::level(), 0);

    // The guard learns of the failure from the figures on its next turn, so the reserve and both
    // counts are changed together before it.
    arm.held_bytes = 0;  // the reserve was let go of
    figures_.failure_count = 1;
    figures_.let_go_count = 1;
    guard.publish_with(at(1000), 500 * MiB, ceiling, true, false);
    // Forced at once, without the five-second hold, although use is just 500 MiB of 2048.
    EXPECT_EQ(mc::level(), 2);
    EXPECT_TRUE(mc::rising());
    EXPECT_TRUE(mc::physically_short());
    EXPECT_EQ(figures_.noted_failures, 1);
    auto warned = lines_with("Memory: an allocation failed");
    ASSERT_EQ(warned.size(), 1u);
    EXPECT_EQ(warned[0],
              "Memory: an allocation failed (1 so far this time; the 32 MB emergency reserve was let go of); the "
              "renderer sheds, refuses caches and draws directly for 10 s, the reserve held again once memory is "
              "fine; held: nothing (KX-185)");
    // The forced level is not the logged one.
    EXPECT_TRUE(lines_with("the renderer sheds at level").empty());

    // A second failure without another let-go logs nothing more.
    figures_.failure_count = 2;
    guard.publish_with(at(3000), 500 * MiB, ceiling, true, false);
    EXPECT_EQ(lines_with("allocation failed").size(), 1u);

    // Inside the window: level 2 and short; no take-back.
    guard.publish_with(at(12000), 500 * MiB, ceiling, true, false);
    // The first failure's ten seconds ended at 11000. The second one, seen at 3000, moved the end
    // to 13000, so this turn is still inside.
    EXPECT_EQ(mc::level(), 2);
    EXPECT_TRUE(mc::physically_short());
    EXPECT_EQ(arm.arm_calls, 0);

    // Window over with headroom: the reserve can't be had at first; retries
    // wait 2, 4, ... s; said once.
    std::vector<std::int64_t> tries;
    // Turns come every half second, but a time is recorded just when the guard tried to arm, which
    // makes the waits between attempts visible.
    for (std::int64_t ms = 13000; ms <= 40000; ms += 500) {
        const int before = arm.arm_calls;
        guard.publish_with(at(ms), 500 * MiB, ceiling, true, false);
        if (arm.arm_calls != before) tries.push_back(ms);
    }
    // The first try comes as the window ends, then after 2, 4 and 8 s. Another doubling puts the
    // next at 27000 + 16000 = 43000, past the end of the loop.
    EXPECT_EQ(tries, (std::vector<std::int64_t>{13000, 15000, 19000, 27000}));
    EXPECT_EQ(mc::level(), 0);
    EXPECT_FALSE(mc::physically_short());
    EXPECT_EQ(lines_with("can't be taken back yet").size(), 1u);
    EXPECT_GE(arm.cushion_calls, 2);  // retried with doubling waits, said once
    EXPECT_EQ(lines_with("not even a 4 MB block").size(), 1u);

    arm.arm_works = true;
    // The turn lands where the next attempt is due; an earlier one would still be waiting and
    // would log nothing, even with the reserve available.
    guard.publish_with(at(43000), 500 * MiB, ceiling, true, false);
    EXPECT_EQ(lines_with("the emergency reserve is held again (2 failed allocations before it)").size(), 1u);
}

// The fallback ceiling is the lower of two figures: 0.39 of the RAM, and half the RAM less 600
// MiB. For 4 GiB those are about 1597 and 2048 - 600 = 1448 MiB, so the second wins; for 8 GiB
// they are about 3195 and 3496, so the first does.
TEST(CeilingRoom, SettingsFromTheMachinesRam) {
    struct Case {
        std::optional<std::uint64_t> ram;
        std::uint64_t fallback;
        std::uint64_t low_water;
        std::string_view reason;
        bool read;
    } cases[] = {
        {8 * GiB, 3'350'074'455, 512 * MiB, "0.39 of the RAM: half the RAM less 600 MB would pass it", true},
        {4 * GiB, 1448 * MiB, 256 * MiB, "half the RAM less 600 MB", true},
        // Treated as a 3 GiB device.
        {256 * MiB, 936 * MiB, 256 * MiB, "the RAM couldn't be read: taken as a 3 GB phone's", true},
        {std::nullopt, 1448 * MiB, 256 * MiB, "half the RAM less 600 MB", false},
    };
    for (auto& c : cases) {
        // No test figure is passed, so the machine's RAM alone decides. An absent RAM gives the
        // same settings as 4 GiB, and 256 MiB gives 1536 - 600 = 936.
        const auto room = pennon_frontend::ceiling_room(c.ram, std::nullopt);
        EXPECT_EQ(room.fallback_ceiling, c.fallback);
        EXPECT_EQ(room.low_water, c.low_water);
        EXPECT_EQ(room.fallback_reason, c.reason);
        // Tells whether a figure was supplied, not whether it was believed: the 256 MiB case is
        // replaced by 3 GiB and still counts as read.
        EXPECT_EQ(room.ram_read, c.read);
    }
    // The test figure caps the read one.
    EXPECT_EQ(pennon_frontend::ceiling_room(8 * GiB, 4 * GiB).fallback_ceiling, 1448 * MiB);
}

}  // namespace

}  // namespace ceiling_guard_test
