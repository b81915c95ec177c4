#include "desktop/window/gamepad_start.hpp"

#include <SDL.h>
#include <gtest/gtest.h>

namespace pennon_window::gamepad_start_test {
namespace {

using std::chrono::milliseconds;

TEST(GamepadStart, DueAtTheFirstPictureOrAfterTheLongestWait) {
    const pennon_platform::Instant opened{};
    struct Case {
        bool first_presented;
        milliseconds since;
        bool due;
    } cases[] = {
        {false, milliseconds(0), false},           {false, GamepadStart::longest_wait - milliseconds(1), false},
        {false, GamepadStart::longest_wait, true}, {true, milliseconds(0), true},
        {true, milliseconds(5000), true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GamepadStart::due(c.first_presented, opened, opened + c.since), c.due)
            << c.first_presented << " " << c.since.count();
}

TEST(GamepadStart, StartsTheSubsystemOnceAndStopsIt) {
    ASSERT_EQ(SDL_WasInit(SDL_INIT_GAMECONTROLLER), 0u);
    const pennon_platform::Instant opened = pennon_platform::now();
    {
        GamepadStart start(opened);
        start.start_if_due(false, opened);
        EXPECT_FALSE(start.started());
        EXPECT_EQ(SDL_WasInit(SDL_INIT_GAMECONTROLLER), 0u);
        start.start_if_due(true, opened);
        ASSERT_TRUE(start.started());
        EXPECT_NE(SDL_WasInit(SDL_INIT_GAMECONTROLLER), 0u);
        // Once only: the subsystem's count stays at one.
        start.start_if_due(true, opened);
    }
    EXPECT_EQ(SDL_WasInit(SDL_INIT_GAMECONTROLLER), 0u);
}

}  // namespace
}  // namespace pennon_window::gamepad_start_test
