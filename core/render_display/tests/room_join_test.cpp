// Room joins, removed caches held through them, and idle-cache samples, on a fake clock.
#include <gtest/gtest.h>

#include <chrono>

#include "core/render_display/room_join.hpp"
#include "platform/clock.hpp"
#include "render/backend.hpp"
#include "testlib/logs/log_lines.hpp"

namespace room_join_test {

namespace {

namespace rd = pennon_render_display;
using namespace std::chrono_literals;

// The slot is the only holder of its new texture, so nothing else keeps the texture once the last
// reference to the slot goes. Its size is counted at four bytes a pixel: 100 by 100 makes 40,000.
pennon_display::CacheSlotRef slot_with(std::uint32_t w, std::uint32_t h) {
    auto s = std::make_shared<pennon_display::CacheSlot>();
    s->texture = std::make_shared<pennon_render::NullBitmapHandle>();
    s->alloc_width = w;
    s->alloc_height = h;
    return s;
}

}  // namespace

TEST(RoomJoin, EndsAfterThirtySecondsOrThreeWholeSecondsWithoutLoads) {
    pennon_platform::ManualClock clock;
    rd::RoomJoin join;
    join.after_hand_over(clock.now(), 0);
    EXPECT_EQ(join.phase(), 0);
    // Starting with 1 reads back as phase 2 and, further down, starting with 0 as phase 1; phase 0
    // stands for no join. The two loads passed next keep the quiet time from beginning.
    join.start(clock.now(), 1);
    join.after_hand_over(clock.now(), 2);
    EXPECT_EQ(join.phase(), 2);
    clock.advance(1s);
    join.after_hand_over(clock.now(), 0);  // quiet from here
    clock.advance(2900ms);
    join.after_hand_over(clock.now(), 0);
    EXPECT_EQ(join.phase(), 2) << "2.9 s of quiet do not end it";
    clock.advance(100ms);
    join.after_hand_over(clock.now(), 0);
    EXPECT_EQ(join.phase(), 0);
    // Loads all along: 30 seconds at most.
    join.start(clock.now(), 0);
    // Calls come at 0 to 28 seconds here, then at 29 and 30 after the loop. Each reports a load,
    // so the quiet rule can't end this join and only its age does.
    for (int s = 0; s < 29; ++s) {
        join.after_hand_over(clock.now(), 1);
        EXPECT_EQ(join.phase(), 1);
        clock.advance(1s);
    }
    join.after_hand_over(clock.now(), 1);
    EXPECT_EQ(join.phase(), 1);
    clock.advance(1s);
    join.after_hand_over(clock.now(), 1);
    EXPECT_EQ(join.phase(), 0);
}

TEST(RemovedCaches, HeldThroughAJoinThenParkedAViewportAtATime) {
    rd::RemovedCaches removed;
    const auto keeps = [](const pennon_render::BitmapHandle&) { return true; };
    std::vector<pennon_display::CacheSlotRef> slots{slot_with(100, 100), slot_with(100, 100), slot_with(100, 100),
                                                    std::make_shared<pennon_display::CacheSlot>()};
    removed.take(slots, true, keeps, 0, 5);
    EXPECT_EQ(removed.held(), 3u);
    EXPECT_EQ(removed.parked(), 1u) << "a slot without a texture is parked";
    EXPECT_EQ(removed.parked_at(), 5u);
    // After the join: 60,000 bytes of allowance move the first slot (40,000) and the one that uses it up.
    removed.take({}, false, keeps, 60000, 6);
    // The first slot leaves 20,000 of the 60,000, and that rest still moves the second slot whole.
    // The third finds nothing left and stays held, so the parked count goes from 1 to 3.
    EXPECT_EQ(removed.held(), 1u);
    EXPECT_EQ(removed.parked(), 3u);
    EXPECT_EQ(removed.parked_at(), 6u);
    // Textures nothing else holds go back to the renderer.
    int retired = 0;
    removed.drop_parked([&](const pennon_render::BitmapHandle&) { ++retired; });
    EXPECT_EQ(retired, 0) << "the test still holds the slots with textures";
    slots.clear();
    // One byte of allowance is enough to move a 40,000 byte slot. The count of 1 below, not 3,
    // also shows that the earlier drop emptied the parked list, even of slots whose textures it
    // didn't hand back.
    removed.take({}, false, keeps, 1, 7);
    removed.drop_parked([&](const pennon_render::BitmapHandle&) { ++retired; });
    EXPECT_EQ(retired, 1) << "the last held slot, now held by nothing else";
    EXPECT_EQ(removed.held(), 0u);
}

TEST(IdleCaches, SamplesTurnTheIdleAgeIntoARenderNumber) {
    pennon_platform::ManualClock clock;
    pennon::testing::LogLines log("pennon_core::player");
    rd::IdleCaches idle;
    std::uint32_t n = 100;
    EXPECT_FALSE(idle.idle_since(clock.now(), n, 5s)) << "nothing is five seconds old yet";
    for (int i = 0; i < 12; ++i) {
        clock.advance(500ms);
        n += 30;
        (void)idle.idle_since(clock.now(), n, 5s);
    }
    // Samples a second apart at most, about ten seconds of them.
    EXPECT_LE(idle.samples(), 7u);
    // The loop's last sample is n = 460, taken 6 seconds in. Now 30 seconds old, it must survive
    // the trimming of old samples because it is the newest one past five seconds; the render n + 1
    // is too fresh to count.
    clock.advance(30s);
    const auto since = idle.idle_since(clock.now(), n + 1, 5s);
    ASSERT_TRUE(since);
    EXPECT_EQ(*since, n) << "the newest sample at least five seconds old";
    EXPECT_LE(idle.samples(), 3u);
    idle.note_released(3 * 1024 * 1024, 5s, clock.now());
    // This falls in the same interval as the line just written, so the megabyte is only added up.
    // The call 31 seconds later reports it together with its own: 2 MB, 2 times.
    idle.note_released(1024 * 1024, 5s, clock.now());
    clock.advance(31s);
    idle.note_released(1024 * 1024, 5s, clock.now());
    const auto lines = log.starting("Memory: let go of");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0],
              "Memory: let go of 3 MB of bitmap caches not drawn for 5 s (1 times since the last line); "
              "they're drawn again if they're shown");
    EXPECT_EQ(lines[1].rfind("Memory: let go of 2 MB of bitmap caches not drawn for 5 s (2 times", 0), 0u);
}

}  // namespace room_join_test
