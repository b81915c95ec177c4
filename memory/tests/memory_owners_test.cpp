#include "memory/memory_owners.hpp"

#include "memory_test_support.hpp"
#include "platform/clock.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace pennon_memory::memory_owners_test {
namespace {

using namespace std::chrono_literals;
using test::MiB;

TEST(Summary, Texts) {
    pennon_platform::ManualClock clock;
    test::reset_memory_state();
    EXPECT_EQ(memory_owners::summary(),
              "held: refusable caches 0 MB, frame textures 0 MB, the player's own not counted yet");
    refusal::set_ledger([](refusal::LedgerFigures& f) {
        f.kept_paths = MiB;
        f.tinted_copies = MiB / 2;
    });
    memory_transient::TRANSIENT = 1;
    memory_owners::GC_OBJECTS = 12345;
    memory_owners::SWF_BYTES = 3 * MiB + 1;
    memory_owners::MOVIES = 2;
    memory_owners::SOUNDS = 7;
    memory_owners::COUNTED = memory_owners::now_ms() + 1000;
    clock.advance(5500ms);
    EXPECT_EQ(memory_owners::summary(),
              "held: refusable caches 2 MB, frame textures 1 MB, 12345 collector objects, SWF bodies 4 MB in 2 movies, "
              "7 sounds (counted 4 s ago)");
    test::reset_memory_state();
}

// Notes `n` frames of one time and answers the room after each.
std::vector<bool> note(frame_room::FrameRoom& room, int n, float time, float budget = 10.0f, bool judge = true) {
    std::vector<bool> out;
    for (int i = 0; i < n; ++i) {
        room.note(judge, time, budget);
        out.push_back(room.room());
    }
    return out;
}

TEST(FrameRoom, FifthNoteJudges) {
    frame_room::FrameRoom room;
    EXPECT_EQ(note(room, 4, 1.0f), std::vector<bool>(4, false));
    EXPECT_EQ(note(room, 1, 1.0f), std::vector<bool>{true});
    frame_room::FrameRoom unjudged;
    EXPECT_EQ(note(unjudged, 6, 1.0f, 10.0f, false), std::vector<bool>(6, false));
}

TEST(FrameRoom, Hysteresis) {
    frame_room::FrameRoom room;
    note(room, 5, 7.5f);
    EXPECT_TRUE(room.room());  // 75% while no
    frame_room::FrameRoom strict;
    note(strict, 5, 7.6f);
    EXPECT_FALSE(strict.room());
    // While yes, a median right at the budget keeps it.
    note(room, 5, 10.0f);
    EXPECT_TRUE(room.room());
    // NaN sorts above every number in the total order.
    room.note(true, std::nanf(""), 10.0f);
    EXPECT_TRUE(room.room());
}

// Turns the answer to yes, then drops it to no; answers the notes it stays no.
int held_notes(frame_room::FrameRoom& room) {
    int to_yes = 0;
    while (!room.room() && to_yes < 1000) {
        room.note(true, 1.0f, 10.0f);
        ++to_yes;
    }
    // Median over budget: three slow frames turn it to no.
    int n = 0;
    while (room.room()) room.note(true, 50.0f, 10.0f);
    // Fast frames again: count the notes until yes.
    while (!room.room() && n < 1000) {
        room.note(true, 1.0f, 10.0f);
        ++n;
    }
    return n;
}

TEST(FrameRoom, HoldBacksOff) {
    frame_room::FrameRoom room;
    note(room, 5, 1.0f);
    ASSERT_TRUE(room.room());
    // The median needs three fast frames again after the hold: the hold is what
    // stays no beyond that, so the counts are hold lengths + 1 (the hold ends on
    // a note that still answers no, then the next one judges with 5 fast times).
    std::vector<int> counts;
    for (int i = 0; i < 5; ++i) counts.push_back(held_notes(room));
    EXPECT_EQ(counts, (std::vector<int>{25, 49, 97, 193, 193}));
    // 48 steady frames reset the hold length.
    note(room, 48, 1.0f);
    EXPECT_EQ(held_notes(room), 25);
}

TEST(PhysicalShort, ForgetsAfter120Seconds) {
    const auto t0 = pennon_platform::now();
    struct Case {
        pennon_platform::Duration since;
        bool kept;
    };
    for (Case c : {Case{119s, true}, Case{120s, false}}) {
        physical_short::PhysicalShort p;
        p.short_since = t0;
        p.short_count = 3;
        p.look(t0 + c.since);
        EXPECT_EQ(p.short_since.has_value(), c.kept);
        EXPECT_EQ(p.short_count, c.kept ? 3u : 0u);
    }
    // Seen short at this look: kept whatever its age.
    physical_short::PhysicalShort seen;
    seen.short_since = t0;
    seen.seen_short = true;
    seen.marks = {t0, t0, t0};
    seen.look(t0 + 500s);
    EXPECT_TRUE(seen.short_since.has_value());
    EXPECT_FALSE(seen.seen_short);
    EXPECT_FALSE(seen.marks[0] || seen.marks[1] || seen.marks[2]);
    EXPECT_EQ(seen.last_look, t0 + 500s);
}

TEST(BitmapStats, Switch) {
    EXPECT_FALSE(bitmap_stats::parse(nullptr));
    EXPECT_FALSE(bitmap_stats::parse("0"));
    EXPECT_TRUE(bitmap_stats::parse("00"));
    EXPECT_TRUE(bitmap_stats::parse("1"));
    EXPECT_TRUE(bitmap_stats::parse(""));
}

}  // namespace
}  // namespace pennon_memory::memory_owners_test
