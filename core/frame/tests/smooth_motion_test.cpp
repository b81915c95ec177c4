/*
 * A table of cases checks when a picture between two movie frames is worth rendering: the option
 * is on, the movie runs, something moved, and the frame rate does not already fill each refresh of
 * the screen.
 */
#include "core/frame/smooth_motion.hpp"

#include <gtest/gtest.h>

#include <optional>

namespace pennon_core::smooth_motion_test {
namespace {

TEST(SmoothMotion, NeedsInterpolatedRender) {
    struct Case {
        const char* what;
        bool on;
        double rate;
        std::optional<double> refresh;
        RunState state;
        bool moving;
        bool expected;
    };
    // The refresh is an interval in milliseconds, 1000 / 60 = 16.7 for 60 Hz. At 120 fps two
    // frames fall in one interval and interpolation is not needed; at 62 fps it is 1.03 frames,
    // which still counts as one.
    const Case cases[] = {
        {"30 fps, no refresh known, running, moving", true, 30, std::nullopt, RunState::Playing, true, true},
        {"off", false, 30, std::nullopt, RunState::Playing, true, false},
        {"120 fps on 60 Hz: two frames a refresh", true, 120, 1000.0 / 60, RunState::Playing, true, false},
        {"30 fps on 60 Hz", true, 30, 1000.0 / 60, RunState::Playing, true, true},
        {"62 fps on 60 Hz stays at one frame a refresh", true, 62, 1000.0 / 60, RunState::Playing, true, true},
        {"rate 0 passes the refresh test", true, 0, 1000.0 / 60, RunState::Playing, true, true},
        {"paused", true, 30, 1000.0 / 60, RunState::Paused, true, false},
        {"one step counts as running", true, 30, 1000.0 / 60, RunState::StepOnce, true, true},
        {"the last picture did not move", true, 30, 1000.0 / 60, RunState::Playing, false, false},
    };
    // Each case gets a new loop and state, so no setting carries over.
    for (const Case& c : cases) {
        FrameLoop loop;
        loop.set_refresh_interval(c.refresh);
        loop.run_state = c.state;
        SmoothMotion smooth;
        smooth.frame_interpolation = c.on;
        smooth.moving_between_frames = c.moving;
        EXPECT_EQ(needs_interpolated_render(smooth, loop, c.rate), c.expected) << c.what;
    }
}

}  // namespace
}  // namespace pennon_core::smooth_motion_test
