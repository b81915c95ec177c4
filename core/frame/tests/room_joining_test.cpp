// Whether a room join is under way, on a fake clock.
#include <gtest/gtest.h>

#include <chrono>

#include "core/frame/room_joining.hpp"
#include "platform/clock.hpp"

namespace room_joining_test {

namespace {

using namespace std::chrono_literals;
using pennon_core::JoinSignals;

// The steps build on each other: the signals and the start of the current run of loads carry over
// from call to call, so moving a step changes the ones after it.
TEST(RoomJoining, FollowsSceneChangesTheBoostAndLoads) {
    pennon_platform::ManualClock clock;
    std::optional<pennon_platform::Instant> since;
    JoinSignals s;
    s.loads = 0;
    EXPECT_FALSE(pennon_core::joining(s, clock.now(), since));
    s.scene_changes = 1;
    EXPECT_TRUE(pennon_core::joining(s, clock.now(), since)) << "a scene change no render handled";
    s.seen_scene_changes = 1;
    s.scene_at = clock.now();
    EXPECT_FALSE(pennon_core::joining(s, clock.now(), since)) << "an episode whose boost hasn't started";
    // The boost counts for four seconds: 3.9 s after it the join is still on, at 4.1 s it is over.
    s.settled_at = clock.now();
    clock.advance(3900ms);
    EXPECT_TRUE(pennon_core::joining(s, clock.now(), since));
    clock.advance(200ms);
    EXPECT_FALSE(pennon_core::joining(s, clock.now(), since));
    s.settled_at = clock.now() + 10s;
    EXPECT_TRUE(pennon_core::joining(s, clock.now(), since)) << "a boost in the future counts as just started";
    // With the boost gone only the loads can keep the join going. The first call that sees a load
    // sets the start, and 59 s later it still holds, 61 s later it doesn't.
    s.settled_at.reset();
    s.loads = 1;
    EXPECT_TRUE(pennon_core::joining(s, clock.now(), since));
    clock.advance(59s);
    EXPECT_TRUE(pennon_core::joining(s, clock.now(), since));
    clock.advance(2s);
    EXPECT_FALSE(pennon_core::joining(s, clock.now(), since)) << "loads without a break for a minute";
    // A break counts only when a call sees zero loads; that call empties the stored start, and
    // without it the next load would still belong to the expired run.
    s.loads = 0;
    EXPECT_FALSE(pennon_core::joining(s, clock.now(), since));
    EXPECT_FALSE(since);
    // A break in the loads starts the minute again.
    s.loads = 2;
    EXPECT_TRUE(pennon_core::joining(s, clock.now(), since));
    clock.advance(50s);
    EXPECT_TRUE(pennon_core::joining(s, clock.now(), since));
    clock.advance(20s);
    EXPECT_FALSE(pennon_core::joining(s, clock.now(), since));
    s.loads = 0;
    EXPECT_FALSE(pennon_core::joining(s, clock.now(), since));
    s.loads = 1;
    EXPECT_TRUE(pennon_core::joining(s, clock.now(), since)) << "a new run of loads";
}

TEST(RoomJoining, TheRendererIsToldOfOneMoreLoadForFourSecondsOfBoost) {
    pennon_platform::ManualClock clock;
    const auto at = clock.now();
    EXPECT_EQ(pennon_core::loads_told(2, std::nullopt, std::nullopt, at), 2u);
    EXPECT_EQ(pennon_core::loads_told(2, at, std::nullopt, at), 2u) << "no boost yet";
    // The extra load ends at exactly 4 s: 2 becomes 3 at 3,999 ms, while 0 stays 0 at 4,000 ms.
    EXPECT_EQ(pennon_core::loads_told(2, at, at, at + 3999ms), 3u);
    EXPECT_EQ(pennon_core::loads_told(0, at, at, at + 4s), 0u);
    // The largest count stays as it is, since adding one would wrap to 0 and report no loads.
    EXPECT_EQ(pennon_core::loads_told(~0u, at, at, at), ~0u);
}

}  // namespace

}  // namespace room_joining_test
