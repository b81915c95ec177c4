/*
 * Moves a manual clock to fixed offsets from the process start, notes a milestone at each, and
 * compares the one-line summary built from them.
 */
#include <gtest/gtest.h>

#include "desktop/player/startup_line.hpp"
#include "desktop/startup.hpp"
#include "platform/clock.hpp"

namespace pennon_player::startup_line_test {
namespace {

TEST(StartupLine, MilestonesInTheirOrderWithTheLaunchersLead) {
    pennon_platform::ManualClock clock;
    // The clock is already in place here, and the start has to be noted before it is read, because
    // the offsets below count from it.
    pennon_desktop::startup::note_process_start();
    const auto start = pennon_desktop::startup::started();
    using M = pennon_desktop::startup::Milestone;
    pennon_desktop::startup::Startup s;
    clock.advance_to(start + std::chrono::milliseconds(250));
    // Noted before the window on purpose: the summary still names the window first, so its order
    // is fixed and not by time.
    s.note(M::MovieLoaded, "movie loaded");
    clock.advance_to(start + std::chrono::milliseconds(500));
    s.note(M::WindowShown, "window shown");
    clock.advance_to(start + std::chrono::milliseconds(1500));
    s.note(M::FirstFrame, "first frame");
    s.note(M::FirstFrame, "first frame");  // noted once
    EXPECT_EQ(startup_line(s, std::nullopt),
              "Startup, since the process started: window shown at 0.5 s, movie loaded at 0.25 s, first frame at "
              "1.5 s");
    EXPECT_EQ(startup_line(s, std::chrono::milliseconds(2000)),
              "Startup, since the process started, Play pressed 2 s before it started: window shown at 0.5 s, movie "
              "loaded at 0.25 s, first frame at 1.5 s");
}

}  // namespace
}  // namespace pennon_player::startup_line_test
