// gotoAndStop by number, numeric text, label and scene on a ten-frame root
// with two scenes, run as SWF 10 and as SWF 11: numbers count from the
// current or given scene, labels ignore the scene's offset, a missing label
// is frame 0 before SWF 11 and ArgumentError #2109 from SWF 11 on.
#include <gtest/gtest.h>

#include "harness_run.hpp"

namespace goto_scenes_test {

namespace {

using flash_test::program;
using flash_test::run_harness;

std::vector<std::string> common_start() {
    return {
        "start: 1 Intro start",
        "3: 3 Intro loop",
        "3 in Main: 3 Main main",
        "2 in the current scene: 2 Main main",
        "text 4: 4 Intro loop",
        "label loop: 3 Intro loop",
        "label end in Main: 5 Main end",
        "label main in Intro: Error #2109: Frame label main not found in scene Intro.",
        "label in Outro: Error #2108: Scene Outro was not found.",
    };
}

TEST(FlashGotoScenes, Swf10MissingLabelsGoToTheFirstFrame) {
    const auto run = run_harness(program("GotoScenes10"), 1);
    ASSERT_EQ(run.status, 0) << run.errors;
    auto want = common_start();
    for (const char* line : {
             "missing label: 1 Intro start",
             "2.5: 1 Intro start",
             "0: 1 Intro start",
             "nextScene: 1 Main main",
             "prevScene: 1 Intro start",
             "scenes Intro/4[start@1,loop@3] Main/6[main@1,end@5] total 10",
         })
        want.push_back(line);
    EXPECT_EQ(run.traces, want) << run.errors;
}

TEST(FlashGotoScenes, Swf11MissingLabelsRaise2109) {
    const auto run = run_harness(program("GotoScenes11"), 1);
    ASSERT_EQ(run.status, 0) << run.errors;
    auto want = common_start();
    for (const char* line : {
             "missing label: Error #2109: Frame label missing not found in scene missing.",
             "2.5: Error #2109: Frame label 2.5 not found in scene 2.5.",
             // Still on frame 9, in Main: frame 0 of the current scene is frame 4.
             "0: 4 Intro loop",
             "nextScene: 1 Main main",
             "prevScene: 1 Intro start",
             "scenes Intro/4[start@1,loop@3] Main/6[main@1,end@5] total 10",
         })
        want.push_back(line);
    EXPECT_EQ(run.traces, want) << run.errors;
}

}  // namespace

}  // namespace goto_scenes_test
