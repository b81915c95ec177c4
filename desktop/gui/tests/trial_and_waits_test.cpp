// The backend trial's verdict after five seconds of movie frames, and the GPU
// wait lines at most once a minute.
#include "desktop/gui/composition/gpu_wait_log.hpp"
#include "desktop/gui/composition/trial_verdict.hpp"
#include "desktop/gui/controller/gui_controller.hpp"
#include "testlib/files/temp_folder.hpp"

#include <gtest/gtest.h>

#include <chrono>

namespace pennon_gui::trial_and_waits_test {
namespace {

using namespace std::chrono_literals;

// Makes a trial that is already started, with a fixed build name and number so that the text of
// the worked file can be compared exactly.
std::optional<PendingTrial> pending_in(const std::filesystem::path& folder, std::string api, bool in_place_of_held) {
    auto trials = BackendTrials::for_build(folder, "test build", [] { return std::uint64_t{1000}; });
    auto trial = trials.start_trial(api);
    // start_trial has to run before this line, which moves both the trials and the api name away.
    return PendingTrial{std::move(trials), std::move(trial), std::nullopt, std::move(api), in_place_of_held};
}

TEST(TrialVerdict, FourPointNineSecondsLeaveTheTrialAndFiveFinishItOnce) {
    testlib::TempFolder folder("gui-trial");
    auto pending = pending_in(folder.path, "vulkan", false);
    // Taken now, because the verdict empties pending and the folder can't be asked for afterwards.
    const auto worked = pending->backend_trials.folder() / "worked";
    const auto t0 = pennon_platform::now();
    // Frames without a movie don't count.
    EXPECT_FALSE(give_trial_verdict(pending, false, t0));
    // The five seconds run from the first frame with a movie, so the call before left no start
    // time.
    EXPECT_FALSE(pending->first_frame_at);
    EXPECT_FALSE(give_trial_verdict(pending, true, t0));
    EXPECT_FALSE(give_trial_verdict(pending, true, t0 + 4900ms));
    ASSERT_TRUE(pending);
    EXPECT_FALSE(std::filesystem::exists(worked));
    // The limit is inclusive: exactly 5 s after the first movie frame is enough, where 4.9 s was
    // not.
    EXPECT_TRUE(give_trial_verdict(pending, true, t0 + 5s));
    EXPECT_FALSE(pending);
    // 1000 is the number pending_in's callback returns, and the space in the build name is written
    // as an underscore.
    EXPECT_EQ(testlib::read_file(worked), "vulkan 1 1000 0 0 test_build");
    // With pending empty, further frames do nothing.
    EXPECT_FALSE(give_trial_verdict(pending, true, t0 + 6s));
}

TEST(TrialVerdict, AnApiInPlaceOfAHeldOneIsNotRememberedAsWorked) {
    testlib::TempFolder folder("gui-trial");
    auto pending = pending_in(folder.path, "vulkan", true);
    const auto worked = pending->backend_trials.folder() / "worked";
    const auto t0 = pennon_platform::now();
    // This call only starts the five seconds; the next one gives the verdict.
    give_trial_verdict(pending, true, t0);
    EXPECT_TRUE(give_trial_verdict(pending, true, t0 + 5s));
    EXPECT_FALSE(std::filesystem::exists(worked));
}

TEST(GpuWaits, ShortWaitsAreNotCountedAndLinesComeAtMostOnceAMinute) {
    GpuWaitLog log;
    const auto t0 = pennon_platform::now();
    // One millisecond under the 100 ms a wait needs to count.
    EXPECT_FALSE(log.note(t0, 99ms, false));
    EXPECT_EQ(log.waits, 0u);
    // The first qualifying wait of a run logs at once.
    const auto first = log.note(t0, 2s, true);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->waits, 1u);
    EXPECT_EQ(first->timed_out, 1u);
    EXPECT_EQ(first->longest, 2s);
    // 30 s later: counted, no line; after 60 s: one line with both.
    EXPECT_FALSE(log.note(t0 + 30s, 150ms, false));
    // The count restarted when the first line was given, so this is 1 and not 2.
    EXPECT_EQ(log.waits, 1u);
    const auto next = log.note(t0 + 61s, 120ms, false);
    ASSERT_TRUE(next);
    // The 150 ms and 120 ms waits together. The 2 s wait and its timeout went out with the first
    // line, so the longest is 150 ms and none timed out.
    EXPECT_EQ(next->waits, 2u);
    EXPECT_EQ(next->timed_out, 0u);
    EXPECT_EQ(next->longest, 150ms);
    // The clock went back: counted, no line.
    EXPECT_FALSE(log.note(t0, 200ms, false));
}

// Whole milliseconds print without a fraction, as 1500, while 123,456,789 ns keeps its six
// decimals.
TEST(GpuWaits, TheLineGivesTheLongestWaitInItsShortestForm) {
    EXPECT_EQ(gpu_wait_line({1500ms, 3, 1}, "Vulkan", false),
              "GPU wait: waited 1500 ms for the GPU to draw the window's earlier pictures, 3 waits of 100 ms or more "
              "since the last line, 1 of them timed out after 1 s; Vulkan, window focused: false (KX-137, at most "
              "once a minute)");
    const auto line = gpu_wait_line({std::chrono::nanoseconds(123'456'789), 1, 0}, "Metal", true);
    EXPECT_NE(line.find("waited 123.456789 ms"), std::string::npos) << line;
    EXPECT_NE(line.find("Metal, window focused: true"), std::string::npos);
}

}  // namespace
}  // namespace pennon_gui::trial_and_waits_test
