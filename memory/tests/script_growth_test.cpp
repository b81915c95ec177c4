#include "memory/script_growth.hpp"

#include "memory/alloc_admission.hpp"
#include "memory/memory_ceiling.hpp"
#include "memory/timeline_growth.hpp"

#include "memory_test_support.hpp"
#include "platform/memory_footprint.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace pennon_memory::script_growth_test {
namespace {

using test::MiB;

// A ceiling this far above the process's footprint now, read as used.
void ceiling_above_footprint(std::uint64_t room) {
    const std::uint64_t footprint = pennon_platform::process_footprint().value_or(0);
    memory_ceiling::set_used(footprint);
    memory_ceiling::set_limit(footprint + room);
}

// The arena's count alone: a run's growth is weighed on the reading it began
// with, and a count past the room left is refused even while the footprint
// has not moved.
TEST(ScriptGrowth, TheCountedGrowthOverTheReadingMeetsTheCeiling) {
    test::reset_memory_state();
    test::Lines lines;
    ceiling_above_footprint(400 * MiB);
    ScriptGrowth growth;
    growth.begin(1000 * MiB);
    EXPECT_TRUE(growth.admits(1000 * MiB + 100 * MiB, "a script's objects"));
    EXPECT_TRUE(growth.admits(1000 * MiB + 300 * MiB, "a script's objects"));
    EXPECT_FALSE(growth.admits(1000 * MiB + 450 * MiB, "a script's objects"));
    EXPECT_GE(growth.weighed(), 450 * MiB);
    // A new run starts from its own count.
    growth.begin(1450 * MiB);
    EXPECT_TRUE(growth.admits(1450 * MiB + 8 * MiB, "a script's objects"));
    bool said = false;
    for (const auto& l : lines.take())
        said = said || l.text.find("in the runs since a reading of") != std::string::npos;
    EXPECT_TRUE(said);
    test::reset_memory_state();
}

// Runs between the same two published readings grow on the first one's
// start: a run that never grew a step of its own (nothing asked) is weighed
// with the next run's, so many short runs are refused at the ceiling. After
// a new reading a run starts from its own count, and without readings each does.
TEST(ScriptGrowth, RunsBetweenTwoReadingsGrowOnTheFirstOnesStart) {
    struct Case {
        const char* what;
        std::uint64_t second_reading;  // publications when the second run begins
        bool goes_on;
    };
    const Case cases[] = {
        {"the same reading", 1, true},
        {"a new reading", 2, false},
        {"no readings", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::reset_memory_state();
        ceiling_above_footprint(400 * MiB);
        alloc_admission::testing::set_publishes(c.second_reading == 0 ? 0 : 1);
        ScriptGrowth growth;
        EXPECT_FALSE(growth.begin(1000 * MiB));
        // The first run grows 300 MiB in steps too small to ask.
        alloc_admission::testing::set_publishes(c.second_reading);
        EXPECT_EQ(growth.begin(1300 * MiB), c.goes_on);
        EXPECT_EQ(growth.admits(1300 * MiB + 150 * MiB, "a script's objects"), !c.goes_on);
        EXPECT_EQ(growth.weighed(), c.goes_on ? 450 * MiB : 150 * MiB);
    }
    test::reset_memory_state();
}

// What the count misses, the footprint sees: memory the process takes after
// the first question is weighed though the count stands still.
TEST(ScriptGrowth, TheFootprintWeighsWhatTheCountMisses) {
    test::reset_memory_state();
    ceiling_above_footprint(96 * MiB);
    ScriptGrowth growth;
    growth.begin(0);
    ASSERT_TRUE(growth.admits(4 * MiB, "a script's objects"));
    // 128 MiB written (so resident) outside any count.
    const std::size_t size = 128 * MiB;
    std::unique_ptr<char[]> block(new char[size]);
    std::memset(block.get(), 1, size);
    EXPECT_FALSE(growth.admits(8 * MiB, "a script's objects"));
    EXPECT_GE(growth.weighed(), 100 * MiB);
    EXPECT_EQ(block[size - 1], 1);
    test::reset_memory_state();
}

// A block about to be made is weighed on the footprint now.
TEST(ScriptGrowth, ABlockIsWeighedOnTheFootprintNow) {
    test::reset_memory_state();
    ceiling_above_footprint(64 * MiB);
    EXPECT_TRUE(admits_script_block(16 * MiB, "a script's objects"));
    EXPECT_FALSE(admits_script_block(128 * MiB, "a script's objects"));
    test::reset_memory_state();
}

// The next drawing takes its working memory on top of what scripts and the
// timeline make: the room the questions see is the ceiling less that figure.
TEST(ScriptGrowth, TheDrawingsWorkingMemoryLeavesLessRoom) {
    struct Case {
        std::uint64_t drawing;
        bool fits;
    };
    for (const Case c : {Case{0, true}, Case{40 * MiB, true}, Case{80 * MiB, false}}) {
        SCOPED_TRACE(c.drawing / MiB);
        test::reset_memory_state();
        ceiling_above_footprint(100 * MiB);
        memory_ceiling::set_drawing_work(c.drawing);
        ScriptGrowth growth;
        growth.begin(0);
        EXPECT_EQ(growth.admits(48 * MiB, "a script's objects"), c.fits);
        EXPECT_EQ(admits_script_block(48 * MiB, "a script's objects"), c.fits);
        // The timeline's gate reads the footprint with the figure beside it.
        timeline_growth::testing::reset();
        memory_ceiling::set_limit(pennon_platform::process_footprint().value_or(0) + 60 * MiB);
        EXPECT_EQ(timeline_growth::admits(), c.drawing < 60 * MiB);
    }
    test::reset_memory_state();
}

}  // namespace
}  // namespace pennon_memory::script_growth_test
