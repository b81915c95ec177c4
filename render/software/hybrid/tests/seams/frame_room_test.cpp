// The frame room weighs GPU frames as it weighs CPU frames and remembers the
// side its answer was taken on; a marked restart empties it first.
#include <gtest/gtest.h>

#include "render/software/hybrid/cpu_timing/cpu_frame_timing.hpp"

namespace frame_room_test {

namespace {

namespace hy = pennon_render_software::hybrid;

TEST(HybridFrameRoom, GpuFramesFillTheRoomOfTheSideThatDrewThem) {
    hy::Router router(pennon_platform::Instant{}, {});
    router.around().refresh_ms = 16.0f;
    hy::CpuFrameTiming timing;
    EXPECT_FALSE(timing.room_side().has_value());
    for (int i = 0; i < 4; ++i) timing.note_room(router, 5.0f, hy::Side::Gpu);
    EXPECT_FALSE(timing.room().room());  // five frames are weighed
    timing.note_room(router, 5.0f, hy::Side::Gpu);
    EXPECT_TRUE(timing.room().room());
    EXPECT_EQ(timing.room_side(), hy::Side::Gpu);
    // Slow frames take the room away.
    for (int i = 0; i < 3; ++i) timing.note_room(router, 30.0f, hy::Side::Gpu);
    EXPECT_FALSE(timing.room().room());
    // A restart empties the record before the next frame.
    timing.reset_room();
    timing.note_room(router, 5.0f, hy::Side::Cpu);
    EXPECT_FALSE(timing.room().room());
    EXPECT_EQ(timing.room_side(), hy::Side::Cpu);
}

}  // namespace

}  // namespace frame_room_test
