/*
 * Drives the refusal window through its stages, Off, Refusing and Lifting, and checks the stage
 * and the exact log lines. A test sets the ceiling figures, opens the window with a failed
 * allocation, a shed level or a reading at the ceiling, then calls tick, which moves a manual
 * clock on by a second and takes one look. State is process-wide, so the fixture resets it around
 * each test, and the cases that install a reserve run in a child.
 */
#include "memory/refusal_window.hpp"

#include "memory/reserve_alloc.hpp"
#include "memory_test_support.hpp"
#include "platform/clock.hpp"

#include <fmt/core.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pennon_memory::refusal::refusal_window_test {
namespace {

using namespace std::chrono_literals;
using alloc_admission::look_window;
using memory_log::Level;
using test::MiB;

const std::string EMPTY_LEDGER = "0.0 MB (kept paths 0.0, gradient ramps 0.0, shape strips 0.0, tinted copies 0.0)";
const std::string HELD = "held: refusable caches 0 MB, frame textures 0 MB, the player's own not counted yet";

// Builds the Warn line that opens an episode. Callers vary just the reason and the ledger figures,
// so a change of wording is made here once.
std::string opened(const std::string& reason, const std::string& ledger = EMPTY_LEDGER) {
    return "Memory: short of memory (" + reason +
           "): kept fill paths, shape strips and tinted copies are made for each frame and not kept until memory is "
           "fine again (slower frames); they hold " +
           ledger + " now, let go of at the shed (said once an episode; shed-design B3)";
}

class Window : public ::testing::Test {
protected:
    void SetUp() override { test::reset_memory_state(); }
    void TearDown() override { test::reset_memory_state(); }

    // The limit is given in MiB but the use in bytes, so that a test can sit a single byte off a
    // threshold.
    void figures(std::uint64_t limit_mb, std::uint64_t used) {
        memory_ceiling::LIMIT = limit_mb * MiB;
        memory_ceiling::USED = used;
    }
    // One second on, then one look at the published figures.
    void tick(std::uint8_t level = 0) {
        clock.advance(1s);
        look_window(Reading::current(), level);
    }
    // Taking also empties the capture: a bare said() drops lines already accounted for, so that
    // the next call sees just what came after it.
    std::vector<test::Line> said() { return lines.take(); }

    pennon_platform::ManualClock clock;
    test::Lines lines;
};

TEST_F(Window, FixedWallFailureOpensAndLiftsAfterQuietTime) {
    figures(1000, 900 * MiB);  // 100 MiB of room
    alloc_admission::note_alloc_failed();
    // STATE keeps the entry number above a low byte for the stage: 1 * 256 + 1 = 257 here, and 1 *
    // 256 + 0 = 256 once the window is Off.
    EXPECT_EQ(STATE.load(), 257u);  // entry 1, Refusing
    EXPECT_EQ(EPISODE.load(), 1u);
    auto lines_now = said();
    ASSERT_EQ(lines_now.size(), 1u);
    EXPECT_EQ(lines_now[0].level, Level::Warn);
    EXPECT_EQ(lines_now[0].text, opened("an allocation failed"));

    // stages[s - 1] holds the look at s seconds. The failure keeps the window refusing until it is
    // 10 s old, then 5 s of room must pass, so Lifting comes at 15 s; the second step, 2 s later,
    // gives Off at 17 s, the 17.0 s in the line below.
    std::vector<Stage> stages;
    for (int s = 1; s <= 18; ++s) {
        tick();
        stages.push_back(stage());
    }
    for (int s = 1; s <= 14; ++s) EXPECT_EQ(stages[s - 1], Stage::Refusing) << "at " << s << " s";
    EXPECT_EQ(stages[14], Stage::Lifting);  // 15 s
    EXPECT_EQ(stages[15], Stage::Lifting);
    EXPECT_EQ(stages[16], Stage::Off);  // 17 s
    EXPECT_EQ(STATE.load(), 256u);      // entry 1, Off

    lines_now = said();
    ASSERT_EQ(lines_now.size(), 2u);
    EXPECT_EQ(lines_now[0].level, Level::Debug);
    EXPECT_EQ(lines_now[0].text, "Memory: refusal window Lifting (entry 1)");
    EXPECT_EQ(lines_now[1].level, Level::Info);
    EXPECT_EQ(lines_now[1].text,
              "Memory: fine again after 17.0 s, caches are kept again: memory stayed 64 MB under the line for 5 s, "
              "the shape strips came back first, kept paths and tinted copies 2 s later; the episode's sheds let go "
              "of 0.0 MB of them, they hold " +
                  EMPTY_LEDGER + " now (shed-design B3, B4)");
}

TEST_F(Window, FixedWallRoomOfExactly64MiB) {
    figures(1000, 936 * MiB);  // exactly 64 MiB of room
    tick(2);                   // a shed level above 1 opens the window
    ASSERT_EQ(stage(), Stage::Refusing);
    EXPECT_EQ(said()[0].text, opened("past the memory ceiling"));
    tick(1);  // level 1 holds
    tick();   // lift hold starts
    tick();
    tick();
    memory_ceiling::USED = 936 * MiB + 1;  // a byte short: the hold starts over
    tick();
    // The byte short was seen at 6 s, so the hold starts again at the look at 7 s. The five looks
    // from 7 to 11 s still refuse, and the one at 12 s, 5 s after the start, lifts.
    memory_ceiling::USED = 936 * MiB;
    for (int s = 0; s < 5; ++s) {
        tick();
        EXPECT_EQ(stage(), Stage::Refusing) << s;
    }
    tick();
    EXPECT_EQ(stage(), Stage::Lifting);
    // Lifting falls back to Refusing on a level above 1 (re-entered, entry 2).
    tick(2);
    // The entry number rises to 2 but the episode stays 1, as the window hadn't reached Off in
    // between.
    EXPECT_EQ(STATE.load(), 2u * 256 + 1);
    EXPECT_EQ(EPISODE.load(), 1u);
}

TEST_F(Window, LedgerFiguresInTheLines) {
    set_ledger([](LedgerFigures& f) {
        f.kept_paths = 1 * MiB;
        f.gradient_ramps = 2 * MiB;
        f.shape_strips = 3 * MiB;
        f.tinted_copies = MiB / 2;
    });
    figures(1000, 0);
    alloc_admission::note_alloc_failed();
    EXPECT_EQ(said()[0].text,
              opened("an allocation failed",
                     "6.5 MB (kept paths 1.0, gradient ramps 2.0, shape strips 3.0, tinted copies 0.5)"));
}

TEST_F(Window, MovingWallOpensAfterFiveSecondsAtTheCeiling) {
    memory_ceiling::MOVING_WALL = true;
    figures(1000, 1000 * MiB);
    // This look at 0 s starts the count at the ceiling. Without it the first tick would start the
    // count, and the window would open a second later than the five ticks below expect.
    look_window(Reading::current(), 0);
    for (int s = 1; s <= 4; ++s) {
        tick();
        EXPECT_EQ(stage(), Stage::Off) << s;
    }
    EXPECT_TRUE(said().empty());
    tick();
    EXPECT_EQ(stage(), Stage::Refusing);
    EXPECT_TRUE(PAST_REFUSING.load());
    auto l = said();
    ASSERT_EQ(l.size(), 1u);
    EXPECT_EQ(l[0].text, opened("past the memory ceiling for 5 s"));
    memory_ceiling::USED = 999 * MiB;
    // The flag follows the latest reading: it drops at the first look under the ceiling, 1 s
    // later, without waiting for a lift.
    tick();
    EXPECT_FALSE(PAST_REFUSING.load());
}

TEST_F(Window, MovingWallLiftHoldGrowsWithQuickReentries) {
    memory_ceiling::MOVING_WALL = true;
    figures(1000, 900 * MiB);
    alloc_admission::note_alloc_failed();
    ASSERT_EQ(stage(), Stage::Refusing);
    said();
    std::vector<std::uint64_t> holds;
    for (int entry = 2; entry <= 6; ++entry) {
        // Looks every second until the window lifts, counting quiet seconds.
        int waited = 0;
        // The bound of 200 keeps a window that doesn't lift from hanging the test. The longest
        // wait in this loop is 70 s: 10 s for the failure to age and a 60 s hold.
        while (stage() != Stage::Lifting && waited < 200) {
            tick();
            ++waited;
        }
        ASSERT_EQ(stage(), Stage::Lifting);
        said();
        // Short again within 120 s of the lift: re-entered with a longer hold.
        alloc_admission::note_alloc_failed();
        auto l = said();
        ASSERT_EQ(l.size(), 1u);
        // A re-entry within the episode is a Debug line; the Warn line was for its opening.
        EXPECT_EQ(l[0].level, Level::Debug);
        std::uint64_t hold = 0;
        ASSERT_EQ(l[0].text.rfind(fmt::format("Memory: refusal window Refusing (entry {}, lift hold ", entry), 0), 0u)
            << l[0].text;
        // For an ending such as "hold 10 s)" the search from size - 4 begins on the last digit,
        // past the space before the s, and finds the space in front of the number; stoull then
        // stops at the next space.
        hold = std::stoull(l[0].text.substr(l[0].text.rfind(' ', l[0].text.size() - 4) + 1));
        holds.push_back(hold);
    }
    EXPECT_EQ(holds, (std::vector<std::uint64_t>{10, 20, 40, 60, 60}));
    // The last hold really lasts 60 s once the failure is 10 s old.
    for (int s = 1; s <= 69; ++s) {
        tick();
        ASSERT_EQ(stage(), Stage::Refusing) << s;
    }
    tick();
    EXPECT_EQ(stage(), Stage::Lifting);
    tick();
    tick();
    EXPECT_EQ(stage(), Stage::Off);
    auto l = said();
    ASSERT_EQ(l.size(), 2u);
    EXPECT_EQ(l[1].text.rfind("Memory: fine again after ", 0), 0u);
    EXPECT_NE(l[1].text.find("memory stayed under the line by what they give back (0.0 MB) for 60 s, at any level "
                             "(trio redesign, rule D)"),
              std::string::npos)
        << l[1].text;
}

TEST_F(Window, LongStayIsSaidOnceAnEpisode) {
    memory_ceiling::MOVING_WALL = true;
    figures(1000, 1001 * MiB);
    look_window(Reading::current(), 0);
    for (int s = 0; s < 5; ++s) tick();
    ASSERT_EQ(stage(), Stage::Refusing);
    said();
    // The 60 s run from the opening at 5 s: 59 looks are silent and the 60th speaks. The 60 looks
    // after it show that the line isn't repeated in the same episode.
    for (int s = 0; s < 59; ++s) tick();
    EXPECT_TRUE(said().empty());
    tick();
    auto l = said();
    ASSERT_EQ(l.size(), 1u);
    EXPECT_EQ(l[0].level, Level::Warn);
    EXPECT_EQ(l[0].text,
              "Memory: caches stay refused while the game needs more than the system leaves now with every cache "
              "refused (1001 MB, ceiling 1000 MB): slower frames; past the hard line, filtered objects lose their "
              "filters on those frames (said once an episode, 60 s on with the lift never met; trio redesign, rule "
              "E); " +
                  HELD);
    for (int s = 0; s < 60; ++s) tick();
    EXPECT_TRUE(said().empty());
    EXPECT_EQ(stage(), Stage::Refusing);
}

// An Arm whose reserve is never had.
struct EmptyArm final : alloc_reserve::Arm {
    bool arm() noexcept override { return false; }
    bool armed() const noexcept override { return false; }
    std::uint64_t held() const noexcept override { return 0; }
    bool arm_cushion() noexcept override { return false; }
};

TEST_F(Window, WithoutCeilingASpentReserveHoldsTheWindow) {
    struct Case {
        std::uint32_t allocator_failures;
        const char* reserve_reason;
    };
    const Case cases[] = {
        {0,
         "the emergency reserve's 32 MB block was never had (no allocation has failed): it's had once the figure is "
         "96 MB under the line (the block and a band)"},
        {3,
         "the emergency reserve's 32 MB block, spent at a failure, isn't held again: it's taken back once the figure "
         "is 96 MB under the line (the block and a band), or 32 MB under its level at the failure after the "
         "episode's give-back"},
    };
    for (const Case& c : cases) {
        // install and PROCESS change the state of the whole process, so each case has a child of
        // its own. An empty string means that the case passed.
        std::string error = test::in_child([this, &c]() -> std::string {
            // Static, because install takes it by reference and it has to outlive the looks that
            // follow.
            static EmptyArm arm;
            alloc_reserve::install(arm);
            alloc_reserve::PROCESS.failures = c.allocator_failures;
            memory_ceiling::MOVING_WALL = true;
            figures(0, 0);
            said();
            alloc_admission::note_alloc_failed();
            for (int s = 0; s < 59; ++s) tick();
            // A failure alone would have let the window lift at 15 s; the missing reserve is what
            // keeps it refusing here.
            if (stage() != Stage::Refusing) return "lifted without the reserve";
            said();
            tick();
            auto l = said();
            if (l.size() != 1) return fmt::format("{} lines", l.size());
            const std::string expected =
                std::string(
                    "Memory: caches stay refused while allocations kept failing (each holds caches refused "
                    "10 s); and ") +
                c.reserve_reason +
                ": slower frames; past the hard line, filtered objects lose their filters on those frames (said once "
                "an episode, 60 s on with the lift never met; trio redesign, rule E); " +
                HELD;
            return l[0].text == expected ? "" : l[0].text;
        });
        EXPECT_EQ(error, "") << c.allocator_failures;
    }
}

TEST_F(Window, WithoutCeilingAHeldReserveLiftsByTime) {
    memory_ceiling::MOVING_WALL = true;
    alloc_admission::note_alloc_failed();
    for (int s = 0; s < 14; ++s) tick();
    EXPECT_EQ(stage(), Stage::Refusing);
    tick();  // failure 10 s old at 10 s; hold of 5 s met at 15 s
    EXPECT_EQ(stage(), Stage::Lifting);
    tick();
    tick();
    EXPECT_EQ(stage(), Stage::Off);
}

}  // namespace
}  // namespace pennon_memory::refusal::refusal_window_test
