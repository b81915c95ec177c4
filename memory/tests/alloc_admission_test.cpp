/*
 * Sets the ceiling, the use and the reading counters by hand, asks for memory, and checks the
 * answer together with its side effects: sheds run, lines logged, bytes left pending. This state
 * is shared across the process, so the fixture clears it before and after each test, and a manual
 * clock makes time limits exact. A table covers single asks against one set of figures. The tests
 * after it make several asks in a row, where earlier answers, new readings and elapsed time change
 * the later ones. Figures must be in place before an ask, and its lines are read afterwards.
 */
#include "memory/alloc_admission.hpp"

#include "memory_test_support.hpp"
#include "platform/clock.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace pennon_memory::alloc_admission::alloc_admission_test {
namespace {

using namespace std::chrono_literals;
using memory_log::Level;
using test::MiB;

std::vector<std::string> texts(const std::vector<test::Line>& lines) {
    std::vector<std::string> out;
    for (const auto& l : lines) out.push_back(l.text);
    return out;
}

// Owns the clock, the captured lines and the shed counter for one test. As members they exist
// before SetUp and after TearDown, so both resets run while clock and capture are in place.
class Admission : public ::testing::Test {
protected:
    void SetUp() override { test::reset_memory_state(); }
    void TearDown() override { test::reset_memory_state(); }

    // Writes the figures straight into the ceiling's state without moving PUBLISHES. Where nothing
    // has been published, a changed USED counts as a new reading by itself, so calling this midway
    // can age pending bytes.
    void figures(std::uint64_t limit_mb, std::uint64_t used_mb) {
        memory_ceiling::LIMIT = limit_mb * MiB;
        memory_ceiling::USED = used_mb * MiB;
    }
    // A shed hook that frees `freed` bytes each call and counts its calls.
    void shed_hook(std::uint64_t freed) {
        // The hook captures this and writes to sheds, so it must not be called once the fixture is
        // gone.
        alloc_admission::set_shed_hook([this, freed] {
            ++sheds;
            return freed;
        });
    }

    pennon_platform::ManualClock clock;
    // take() hands over the lines said since the last take, so a second call with nothing new
    // gives none.
    test::Lines lines;
    int sheds = 0;
};

// The reckoning: one request against one set of figures, and the lines it leaves.
struct Reckon {
    const char* name;
    // 0 means no ceiling: the 5000 MB in use is then not held against the request.
    std::uint64_t limit_mb;
    std::uint64_t used_mb;
    // A moving wall makes a cache ask keep 64 MiB free: 950 + 20 fits 1000, but 950 + 20 + 64 =
    // 1034 does not.
    bool moving;
    // Half of it goes on top of the ceiling to give the hard line: 200 gives 1100 MB, 100 gives
    // 1050 MB, 0 leaves it at 1000 MB.
    std::uint64_t hard_basis_mb;
    // What a shed is expected to free, as opposed to what the hook then frees. With 1000 in use, a
    // hard line of 1050 and 80 asked for, an expected 100 makes a shed worth trying, but the 10 it
    // frees leave 1070 and the request is refused.
    std::uint64_t sheddable_mb;
    std::uint64_t shed_frees_mb;
    std::uint64_t unseen_mb;
    std::uint64_t counted_mb;  // the needed part of the unseen guess
    // In bytes, unlike the figures above, so a row can ask for 100 MiB and one byte more.
    std::uint64_t bytes;
    Kind kind;
    const char* what;
    bool admitted;
    int sheds;
    // Full texts in order; an empty list asserts that the answer was silent.
    std::vector<std::string> said;
};

class Reckoning : public Admission, public ::testing::WithParamInterface<Reckon> {};

// End of the long refusal line when nothing is held. As a std::string it lets the rows join
// literals with +, which two plain literals can't do.
const std::string HELD = "held: refusable caches 0 MB, frame textures 0 MB, the player's own not counted yet";

// Puts the row's whole state in place, makes one ask, then compares what it left. The lines are
// compared as a list, so an extra or missing one fails too.
TEST_P(Reckoning, AnswerAndLines) {
    const Reckon& c = GetParam();
    figures(c.limit_mb, c.used_mb);
    memory_ceiling::MOVING_WALL = c.moving;
    HARD_BASIS = c.hard_basis_mb * MiB;
    SHEDDABLE = c.sheddable_mb * MiB;
    memory_ceiling::UNSEEN = c.unseen_mb * MiB;
    memory_ceiling::set_needed_unseen({c.unseen_mb * MiB, c.counted_mb * MiB});
    shed_hook(c.shed_frees_mb * MiB);
    EXPECT_EQ(admits_weighed(c.bytes, c.kind, c.what), c.admitted);
    EXPECT_EQ(sheds, c.sheds);
    EXPECT_EQ(texts(lines.take()), c.said);
}

// Landing exactly on a limit is admitted. An accelerator also leaves 64 MiB free: 900 + 36 + 64 =
// 1000 fits, 37 makes 1001 and is refused. Cache, accelerator and scratch refusals give a short
// line; frame and working ones give the long line with the whole reckoning. The row's name becomes
// part of the gtest name, so it must be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, Reckoning,
    ::testing::Values(
        // Within the machine's own ceiling (never under 768 MiB); past it see
        // Fallible.WithoutACeilingNoBufferPassesTheMachinesCeiling.
        Reckon{"no_ceiling_admits_within_the_machines_ceiling",
               0,
               5000,
               false,
               0,
               0,
               0,
               0,
               0,
               512ull << 20,
               Kind::Needed,
               "a bitmap's pixels",
               true,
               0,
               {}},
        Reckon{"no_ceiling_admits_scratch",
               0,
               5000,
               true,
               0,
               0,
               0,
               0,
               0,
               512ull << 20,
               Kind::Scratch,
               "raster band scratch",
               true,
               0,
               {}},
        Reckon{"cache_under_the_ceiling_fixed_wall",
               1000,
               950,
               false,
               0,
               0,
               0,
               0,
               0,
               20 * MiB,
               Kind::Cache,
               "a cache texture",
               true,
               0,
               {}},
        // On a moving wall a cache ask is weighed as an accelerator: 64 MiB of room kept.
        Reckon{"cache_on_a_moving_wall",
               1000,
               950,
               true,
               0,
               0,
               0,
               0,
               0,
               20 * MiB,
               Kind::Cache,
               "a cache texture",
               false,
               0,
               {"Memory ceiling: 20 MB for a cache texture refused, 950 MB in use of 1000 MB (said once; KX-162)"}},
        Reckon{"accelerator_keeps_64_mb",
               1000,
               900,
               false,
               0,
               0,
               0,
               0,
               0,
               37 * MiB,
               Kind::Accelerator,
               "kept shape strips",
               false,
               0,
               {"Memory ceiling: 37 MB for kept shape strips refused, 900 MB in use of 1000 MB (said once; KX-162)"}},
        Reckon{"accelerator_exactly_fits",
               1000,
               900,
               false,
               0,
               0,
               0,
               0,
               0,
               36 * MiB,
               Kind::Accelerator,
               "kept shape strips",
               true,
               0,
               {}},
        Reckon{"scratch_exactly_at_the_ceiling",
               1000,
               900,
               false,
               500,
               0,
               0,
               0,
               0,
               100 * MiB,
               Kind::Scratch,
               "raster band scratch",
               true,
               0,
               {}},
        // Scratch never uses the hard line; the size rounds up in the line.
        Reckon{"scratch_one_byte_over",
               1000,
               900,
               false,
               500,
               0,
               0,
               0,
               0,
               100 * MiB + 1,
               Kind::Scratch,
               "raster band scratch",
               false,
               0,
               {"Memory ceiling: 101 MB for raster band scratch refused, 900 MB in use of 1000 MB (said once; "
                "KX-162)"}},
        // Past the ceiling, under the hard line once the caches are shed.
        Reckon{"needed_after_a_shed",
               1000,
               990,
               false,
               200,
               30,
               30,
               0,
               0,
               50 * MiB,
               Kind::Needed,
               "a bitmap's pixels",
               true,
               1,
               {"Memory ceiling: 50 MB for a bitmap's pixels admitted after a shed, 990 MB in use of 1000 MB, the "
                "hard line 1100 MB (said once; KX-162)"}},
        Reckon{"frame_past_the_hard_line",
               1000,
               990,
               false,
               0,
               0,
               0,
               0,
               0,
               50 * MiB,
               Kind::Frame,
               "a frame texture",
               false,
               0,
               {"Memory ceiling: 50 MB for a frame texture REFUSED (Frame): 990 MB in use = max(reading 990 + admitted "
                "since 0 + band scratch 0 + frame textures 0, resident now unread) + unseen GPU 0; the ceiling 1000 "
                "MB, the hard line 1000 MB (estimated kill line, basis 0 MB), 0 MB sheddable; " +
                HELD + " (KX-162)"}},
        // The unseen GPU guess: 100 MiB unseen, 40 of them counted for needed data.
        Reckon{"working_refused_with_the_guess",
               1000,
               900,
               false,
               0,
               0,
               0,
               100,
               40,
               200 * MiB,
               Kind::Working,
               "an image decode's buffers",
               false,
               0,
               {"Memory ceiling: 200 MB for an image decode's buffers REFUSED (Working): 1000 MB in use = max(reading "
                "900 + admitted since 0 + band scratch 0 + frame textures 0, resident now unread) + unseen GPU 100 "
                "(unseen GPU guessed, weighed at 130% for needed data: 40 MB, 940 MB in use against the hard line); "
                "the ceiling 1000 MB, the hard line 1000 MB (estimated kill line, basis 0 MB), 0 MB sheddable; " +
                HELD + " (KX-162)"}},
        Reckon{"working_refused_after_a_shed",
               1000,
               1000,
               false,
               100,
               100,
               10,
               0,
               0,
               80 * MiB,
               Kind::Working,
               "an image decode's buffers",
               false,
               1,
               {"Memory ceiling: 80 MB for an image decode's buffers REFUSED (Working): 1000 MB in use = max(reading "
                "1000 + admitted since 0 + band scratch 0 + frame textures 0, resident now unread) + unseen GPU 0, "
                "less 10 MB a shed just freed; the ceiling 1000 MB, the hard line 1050 MB (estimated kill line, basis "
                "100 MB), 100 MB sheddable; " +
                HELD + " (KX-162)"}},
        // Admitted only because of the guess (the hard line with it is 1060 MB).
        Reckon{"needed_admitted_on_the_guess",
               1000,
               900,
               false,
               0,
               0,
               0,
               100,
               40,
               30 * MiB,
               Kind::Needed,
               "a bitmap's pixels",
               true,
               1,
               {"Memory ceiling: 30 MB for a bitmap's pixels admitted on the unseen GPU guessed, weighed at 130% for "
                "needed data: 940 MB in use against the hard line 1000 MB (1000 MB with the guess at the family's "
                "factor; said once; F4, KX-162)",
                "Memory ceiling: 30 MB for a bitmap's pixels admitted after a shed, 1000 MB in use of 1000 MB, the "
                "hard line 1000 MB (said once; KX-162)"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Both asks pass on the reduced unseen part: 940 + 30 = 970, then 970 + 10 = 980 against 1000.
// With the whole unseen figure they come to 1030 and 1040, which is what GUESS_MOST_PAST measures.
TEST_F(Admission, GuessCountsItsAdmissions) {
    figures(1000, 900);
    memory_ceiling::UNSEEN = 100 * MiB;
    memory_ceiling::set_needed_unseen({100 * MiB, 40 * MiB});
    ASSERT_TRUE(admits_weighed(30 * MiB, Kind::Needed, "a bitmap's pixels"));
    ASSERT_TRUE(admits_weighed(10 * MiB, Kind::Needed, "a bitmap's pixels"));
    EXPECT_EQ(GUESS_ADMITS.load(), 2u);
    // The second came after the first's 30 MiB: 1040 MiB against the 1000 MiB line.
    EXPECT_EQ(GUESS_MOST_PAST.load(), 40 * MiB);
    // Said once.
    EXPECT_EQ(lines.take().size(), 2u);
    // The GPU backend's own asks take no guess.
    NO_GUESS = true;
    // With the guess switched off the full 100 counts again: 900 + 100 + 40 pending + 10 = 1050,
    // over 1000. With it on, the sum would be 990 and pass.
    EXPECT_FALSE(admits_weighed(10 * MiB, Kind::Working, "an image decode's buffers"));
    NO_GUESS = false;
}

// 850 in use plus the 100 asked for is 950 and fits 1000; with the 100 of frame textures it is
// 1050 and doesn't. The answer therefore shows whether they were counted.
TEST_F(Admission, FrameTexturesLeaveNeededAsksOnceEveryStretchEndedAndWasRead) {
    struct Case {
        // The textures drop out of a Working ask once started equals ended and publishes is past
        // ended_at. Equal numbers, as 5 and 5, mean that no reading has come since the end.
        std::uint64_t started, ended, ended_at, publishes;
        Kind kind;
        bool admitted;
    };
    const Case cases[] = {
        {2, 2, 4, 5, Kind::Working, true},   // ended and read since: not counted
        {2, 2, 5, 5, Kind::Working, false},  // ended, no reading since
        {3, 2, 4, 5, Kind::Working, false},  // one still running
        {2, 2, 4, 5, Kind::Frame, false},    // frames always count them
        {2, 2, 4, 5, Kind::Scratch, false},
    };
    for (const Case& c : cases) {
        test::reset_memory_state();
        figures(1000, 850);
        memory_transient::TRANSIENT = 100 * MiB;
        memory_transient::STARTED = c.started;
        memory_transient::ENDED = c.ended;
        memory_transient::ENDED_AT = c.ended_at;
        PUBLISHES = c.publishes;
        EXPECT_EQ(admits_weighed(100 * MiB, c.kind, "a frame texture"), c.admitted)
            << c.started << " " << c.ended << " " << c.ended_at << " " << kind_name(c.kind);
    }
}

// Each refusal has the same cause, a use of 990 or more plus 50 over a hard line of 1000, so the
// label, the kind and the time decide whether a line is written. The answer stays a refusal while
// the line is held back.
TEST_F(Admission, RefusalLinesAreRateLimitedPerLabel) {
    figures(1000, 990);
    ASSERT_FALSE(admits_weighed(50 * MiB, Kind::Frame, "a frame texture"));
    EXPECT_EQ(lines.take().size(), 1u);
    clock.advance(30s);
    ASSERT_FALSE(admits_weighed(50 * MiB, Kind::Frame, "a frame texture"));
    EXPECT_TRUE(lines.take().empty());
    clock.advance(31s);
    ASSERT_FALSE(admits_weighed(50 * MiB, Kind::Frame, "a frame texture"));
    auto said = texts(lines.take());
    ASSERT_EQ(said.size(), 1u);
    // Counts the one refusal held back at 30 s, and pins its place between the sheddable figure
    // and the held list.
    EXPECT_NE(said[0].find(", 0 MB sheddable; 1 more since the last line; held:"), std::string::npos) << said[0];

    // Other long forms: once a second.
    ASSERT_FALSE(admits_weighed(50 * MiB, Kind::Working, "an AMF write"));
    clock.advance(999ms);
    ASSERT_FALSE(admits_weighed(50 * MiB, Kind::Working, "an AMF write"));
    EXPECT_EQ(lines.take().size(), 1u);
    clock.advance(1ms);
    ASSERT_FALSE(admits_weighed(50 * MiB, Kind::Working, "an AMF write"));
    said = texts(lines.take());
    ASSERT_EQ(said.size(), 1u);
    EXPECT_NE(said[0].find("; 1 more since the last line;"), std::string::npos) << said[0];

    // Short forms: once per label, ever.
    ASSERT_FALSE(admits_weighed(50 * MiB, Kind::Scratch, "raster band scratch"));
    // Even an hour doesn't bring a short form back, unlike the long ones, which return with a
    // count.
    clock.advance(3600s);
    ASSERT_FALSE(admits_weighed(50 * MiB, Kind::Scratch, "raster band scratch"));
    EXPECT_EQ(lines.take().size(), 1u);
}

// Walks through one refusal window with the reading fixed at the ceiling and a shed that frees
// nothing, so an admission here can only be a last resort. Times run from the opening of the first
// gap: asks at 0, 1 and 1.5 s share its allowance, and the ask at 2 s opens the next.
TEST_F(Admission, LastResortGapsWhileTheWindowHolds) {
    figures(1000, 1000);
    shed_hook(0);
    // Refused while the window is off: the failure opens it, the request opens a gap.
    ASSERT_TRUE(admits_weighed(10 * MiB, Kind::Needed, "a bitmap's pixels"));
    EXPECT_EQ(FAILURES.load(), 1u);
    EXPECT_EQ(refusal::stage(), refusal::Stage::Refusing);
    EXPECT_EQ(refusal::entry(), 1u);
    EXPECT_EQ(LAST_RESORTS.load(), 1u);
    // One shed from the failure, one from the gap.
    EXPECT_EQ(sheds, 2);
    // The failure is reported ahead of the admission, because it opens the window that the last
    // resort needs.
    auto said = lines.take();
    ASSERT_EQ(said.size(), 2u);
    EXPECT_EQ(said[0].text.rfind("Memory: short of memory (an allocation failed):", 0), 0u) << said[0].text;
    EXPECT_EQ(said[1].level, Level::Warn);
    EXPECT_EQ(said[1].text,
              "Memory ceiling: 10 MB for a bitmap's pixels admitted past the hard line as a last resort (up to 64 MB a "
              "2 s while the refusal window holds; said once an entry, later ones at debug): 1000 MB in use against "
              "the hard line 1000 MB; shed 0 MB, freed memory given back (skipped: not on the asking thread on Apple "
              "(the zone relief locks each magazine; apple.md: off the main thread)), 1000 MB in use after it (still "
              "past it); refused, the game would wait on it (a room's map that never loads; stall-2gb, shed-design "
              "B4)");
    // The admitted bytes are pending, which is why the next ask reports 1000 + 10 = 1010 MB in
    // use.
    EXPECT_EQ(pending_now(), 10 * MiB);

    // Inside the gap: up to 64 MiB less a byte, the opener included.
    clock.advance(1000ms);
    ASSERT_TRUE(admits_weighed(50 * MiB, Kind::Needed, "a bitmap's pixels"));
    said = lines.take();
    ASSERT_EQ(said.size(), 1u);
    EXPECT_EQ(said[0].level, Level::Debug);
    EXPECT_EQ(said[0].text,
              "Memory ceiling: 50 MB for a bitmap's pixels admitted past the hard line as a last resort, inside the 2 "
              "s gap of the one that shed and gave back (up to 64 MB more a gap): 1010 MB in use against the hard "
              "line 1000 MB (stall-2gb, shed-design B4)");
    clock.advance(500ms);
    // 10 + 50 + 4 = 64 MiB would reach the limit exactly and is refused; one byte less passes, and
    // then not even a single byte is left. A refused ask takes nothing from the allowance.
    EXPECT_FALSE(admits_weighed(4 * MiB, Kind::Needed, "a bitmap's pixels"));
    EXPECT_TRUE(admits_weighed(4 * MiB - 1, Kind::Needed, "a bitmap's pixels"));
    EXPECT_FALSE(admits_weighed(1, Kind::Needed, "a bitmap's pixels"));
    EXPECT_EQ(LAST_RESORTS.load(), 3u);

    // 2 s after the gap opened, a new one opens with a new shed.
    clock.advance(500ms);
    lines.take();
    ASSERT_TRUE(admits_weighed(10 * MiB, Kind::Needed, "a bitmap's pixels"));
    // One more than when the first gap opened, so asks inside a gap, admitted or refused, ran no
    // shed of their own.
    EXPECT_EQ(sheds, 3);
    EXPECT_EQ(LAST_RESORTS.load(), 4u);
    said = lines.take();
    ASSERT_EQ(said.size(), 1u);
    EXPECT_EQ(said[0].level, Level::Debug);  // said at warn once an entry
}

// A gap lets through no single request bigger than its allowance: a huge needed
// request past the hard line is refused as usual, and opens no gap.
TEST_F(Admission, LastResortDoesNotAdmitOneRequestOfAnySize) {
    figures(1000, 1000);
    // One byte over the allowance is printed as 64 MB below, which fits an allowance of 64 MiB
    // less a byte.
    EXPECT_FALSE(admits_weighed(GAP_ALLOWANCE + 1, Kind::Needed, "a loaded SWF's body"));
    // The refusal still counts as a failure and opens the window, though no gap follows.
    EXPECT_EQ(refusal::stage(), refusal::Stage::Refusing);
    EXPECT_EQ(LAST_RESORTS.load(), 0u);
    auto said = texts(lines.take());
    ASSERT_EQ(said.size(), 2u);
    EXPECT_EQ(said[1].rfind("Memory ceiling: 64 MB for a loaded SWF's body REFUSED (Needed): 1000 MB in use", 0), 0u)
        << said[1];
    // No gap was opened: a small one still opens one.
    EXPECT_TRUE(admits_weighed(MiB, Kind::Needed, "a loaded SWF's body"));
    EXPECT_EQ(LAST_RESORTS.load(), 1u);
    // While that gap is open, a big one is refused too.
    EXPECT_FALSE(admits_weighed(1ull << 32, Kind::Needed, "a loaded SWF's body"));
    // Unchanged, as the 4 GiB ask got nothing. Cut to 32 bits its size would be 0 and would fit.
    EXPECT_EQ(LAST_RESORTS.load(), 1u);
}

// The figures that open the window for a needed ask leave it shut here: refusals of these kinds
// aren't noted as failures, so their callers must cope with a plain no.
TEST_F(Admission, OtherKindsGetNoLastResort) {
    figures(1000, 1000);
    EXPECT_FALSE(admits_weighed(10 * MiB, Kind::Working, "an AMF write"));
    EXPECT_FALSE(admits_weighed(10 * MiB, Kind::Frame, "a frame texture"));
    EXPECT_EQ(FAILURES.load(), 0u);
    EXPECT_EQ(refusal::stage(), refusal::Stage::Off);
}

// Admitted bytes stay pending until the reading count has moved on twice: admitted at 1, still
// counted at 2, gone at 3. IN_FLIGHT is added on top and doesn't age, hence the 3 MiB left over.
TEST_F(Admission, PendingBytesLiveThroughTwoReadings) {
    figures(1000, 100);
    IN_FLIGHT = 3 * MiB;
    PUBLISHES = 1;
    ASSERT_TRUE(admits_weighed(10 * MiB, Kind::Needed, "a bitmap's pixels"));
    ASSERT_TRUE(admits_weighed(10 * MiB, Kind::Working, "an image decode's buffers"));  // not pending
    EXPECT_EQ(pending_now(), 13 * MiB);
    PUBLISHES = 2;
    EXPECT_EQ(pending_now(), 13 * MiB);
    PUBLISHES = 3;
    EXPECT_EQ(pending_now(), 3 * MiB);
    // Two readings at once see everything.
    ASSERT_TRUE(admits_weighed(10 * MiB, Kind::Cache, "a cache texture"));
    PUBLISHES = 5;
    EXPECT_EQ(pending_now(), 3 * MiB);
}

// While PUBLISHES stays 0, the clock and changes of USED do the ageing instead. The bytes outlast
// the first second and go at the next, just as they outlast one new value of USED and go at the
// second.
TEST_F(Admission, PendingBytesBeforeAnyPublication) {
    figures(1000, 100);
    ASSERT_TRUE(admits_weighed(10 * MiB, Kind::Accelerator, "kept shape strips"));
    EXPECT_EQ(pending_now(), 10 * MiB);
    clock.advance(1s);
    EXPECT_EQ(pending_now(), 10 * MiB);
    clock.advance(1s);
    EXPECT_EQ(pending_now(), 0u);
    // A new reading value rolls at once.
    ASSERT_TRUE(admits_weighed(10 * MiB, Kind::Accelerator, "kept shape strips"));
    memory_ceiling::USED = 110 * MiB;
    EXPECT_EQ(pending_now(), 10 * MiB);
    memory_ceiling::USED = 111 * MiB;
    EXPECT_EQ(pending_now(), 0u);
}

// Bytes noted outside an ask count only with a ceiling set and from 1 MiB up. Smaller amounts are
// dropped, not added up: after MiB - 1 and MiB the total is exactly MiB.
TEST_F(Admission, NoteHeld) {
    note_held(10 * MiB);  // no ceiling: nothing
    figures(1000, 100);
    EXPECT_EQ(pending_now(), 0u);
    note_held(MiB - 1);
    EXPECT_EQ(pending_now(), 0u);
    note_held(MiB);
    EXPECT_EQ(pending_now(), MiB);
}

// Bytes freed before a reading saw them come off the newest pending first, then
// the older; never below nothing.
TEST_F(Admission, NoteFreedTakesBytesOffThePending) {
    note_freed(10 * MiB);  // no ceiling: nothing
    figures(1000, 100);
    PUBLISHES = 1;
    ASSERT_TRUE(admits_weighed(10 * MiB, Kind::Needed, "a bitmap's pixels"));
    // Moving the count on between the two asks puts 10 MiB in the older share and 6 MiB in the
    // newest.
    PUBLISHES = 2;
    ASSERT_TRUE(admits_weighed(6 * MiB, Kind::Needed, "a bitmap's pixels"));
    EXPECT_EQ(pending_now(), 16 * MiB);
    note_freed(4 * MiB);
    EXPECT_EQ(pending_now(), 12 * MiB);
    note_freed(5 * MiB);  // the rest of the newest, and 3 MiB of the older
    EXPECT_EQ(pending_now(), 7 * MiB);
    // More than the 7 MiB left: the total stops at 0, where a plain unsigned subtraction would
    // wrap to a huge figure.
    note_freed(100 * MiB);
    EXPECT_EQ(pending_now(), 0u);
}

// A failure counts as recent for less than two seconds: yes at 1999 ms, no at 2000 ms. Noting one
// runs the shed hook and returns what that freed.
TEST_F(Admission, FailedLately) {
    EXPECT_FALSE(failed_lately());
    shed_hook(7 * MiB);
    EXPECT_EQ(note_alloc_failed(), 7 * MiB);
    EXPECT_EQ(FAILURES.load(), 1u);
    clock.advance(1999ms);
    EXPECT_TRUE(failed_lately());
    clock.advance(1ms);
    EXPECT_FALSE(failed_lately());
}

// A repeated needed ask within one reading gets the remembered result. The amount is the same as a
// new shed would give, so only the sheds counter tells the two apart.
TEST_F(Admission, ShedOncePerReading) {
    shed_hook(5 * MiB);
    PUBLISHES = 1;
    EXPECT_EQ(shed_once(Kind::Needed), 5 * MiB);
    EXPECT_EQ(shed_once(Kind::Needed), 5 * MiB);  // the last result, no new shed
    EXPECT_EQ(sheds, 1);
    PUBLISHES = 2;
    EXPECT_EQ(shed_once(Kind::Frame), 0u);  // frames wait a second; the reading moved on
    EXPECT_EQ(sheds, 1);
    EXPECT_EQ(shed_once(Kind::Needed), 5 * MiB);
    EXPECT_EQ(sheds, 2);
    // PUBLISHES is still 2, the reading of the last shed, so for a frame it is the full second
    // that allows a new one.
    clock.advance(1s);
    EXPECT_EQ(shed_once(Kind::Frame), 5 * MiB);
    EXPECT_EQ(sheds, 3);
}

// The ceiling is already full, so the small body passes for being under 1 MiB, not because there
// is room. The big one is also beyond the last-resort allowance, so it can't get through that way.
TEST_F(Admission, SwfBodies) {
    figures(1000, 1000);
    EXPECT_TRUE(admits_swf_body(MiB - 1));
    EXPECT_TRUE(lines.take().empty());
    EXPECT_FALSE(admits_swf_body(200 * MiB));
    auto said = texts(lines.take());
    ASSERT_FALSE(said.empty());
    EXPECT_NE(said.back().find("200 MB for a loaded SWF's body REFUSED (Needed)"), std::string::npos) << said.back();
}

}  // namespace
}  // namespace pennon_memory::alloc_admission::alloc_admission_test
