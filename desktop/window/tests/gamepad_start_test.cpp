/*
 * Tests when the game controller subsystem may start, and that it starts once and stops with its
 * owner. The first test feeds hand-made times to the pure decision, so it needs neither SDL nor a
 * clock. The second runs real SDL and watches its process-wide subsystem state.
 */
#include "desktop/window/gamepad_start.hpp"

#include <SDL.h>
#include <gtest/gtest.h>

#include <optional>

namespace pennon_window::gamepad_start_test {
namespace {

using std::chrono::milliseconds;

// Both limits are inclusive: a wake-up exactly room_needed away leaves enough room and one 1 ms
// nearer does not, while a wait of exactly longest_wait starts it whatever else is pending.
TEST(GamepadStart, DueAtATurnWithRoomAfterTheFirstPictureOrAfterTheLongestWait) {
    const pennon_platform::Instant opened{};
    const auto room = GamepadStart::room_needed;
    const auto wait = GamepadStart::longest_wait;
    struct Case {
        bool first_presented;
        milliseconds since;
        std::optional<milliseconds> next_wake_in;  // none: no wake-up planned
        bool due;
    } cases[] = {
        {false, milliseconds(0), std::nullopt, false},
        {false, wait - milliseconds(1), std::nullopt, false},
        {false, wait, milliseconds(0), true},
        {true, milliseconds(0), std::nullopt, true},
        {true, milliseconds(0), room, true},
        // A frame due soon (or a redraw waiting) puts the start off...
        {true, milliseconds(0), room - milliseconds(1), false},
        {true, milliseconds(30), milliseconds(0), false},
        // ...until the longest wait is over.
        {true, wait, milliseconds(0), true},
        {true, milliseconds(5000), milliseconds(1), true},
    };
    for (const Case& c : cases) {
        const pennon_platform::Instant now = opened + c.since;
        std::optional<pennon_platform::Instant> next;
        // The table holds the wake-up relative to now, but due() takes a point in time.
        if (c.next_wake_in) next = now + *c.next_wake_in;
        EXPECT_EQ(GamepadStart::due(c.first_presented, opened, now, next), c.due)
            << c.first_presented << " " << c.since.count() << " " << (c.next_wake_in ? c.next_wake_in->count() : -1);
    }
}

TEST(GamepadStart, StartsTheSubsystemOnceAndStopsIt) {
    // SDL counts starts per process, so the checks below mean something only if nothing else has
    // started the subsystem.
    ASSERT_EQ(SDL_WasInit(SDL_INIT_GAMECONTROLLER), 0u);
    const pennon_platform::Instant opened = pennon_platform::now();
    {
        GamepadStart start(opened);
        // Every call passes the opening time as now, so the longest wait never decides here.
        start.start_if_due(false, opened, std::nullopt);
        EXPECT_FALSE(start.started());
        // A frame due now leaves no room.
        start.start_if_due(true, opened, opened);
        EXPECT_FALSE(start.started());
        EXPECT_EQ(SDL_WasInit(SDL_INIT_GAMECONTROLLER), 0u);
        start.start_if_due(true, opened, std::nullopt);
        ASSERT_TRUE(start.started());
        EXPECT_NE(SDL_WasInit(SDL_INIT_GAMECONTROLLER), 0u);
        // Once only: the subsystem's count stays at one.
        start.start_if_due(true, opened, std::nullopt);
    }
    // Leaving the scope destroyed start. One stop brings the count to zero only if the repeated
    // call above added no second start.
    EXPECT_EQ(SDL_WasInit(SDL_INIT_GAMECONTROLLER), 0u);
}

}  // namespace
}  // namespace pennon_window::gamepad_start_test
