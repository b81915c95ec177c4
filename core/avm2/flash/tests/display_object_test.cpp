// DisplayObject natives seen by a haxe program through the whole player.
#include <gtest/gtest.h>

#include "harness_run.hpp"

namespace display_object_test {

namespace {

using flash_test::program;
using flash_test::run_harness;

// x is kept in twips, cut toward zero and saturated; the root's default name
// comes from its depth.
TEST(FlashDisplayObject, RootXAndNameThroughTheDisplayList) {
    const auto run = run_harness(program("RootProperties"), 1);
    ASSERT_EQ(run.status, 0) << run.errors;
    const std::vector<std::string> want = {"name root1 x 0", "name renamed x 0.05", "x 107374182.35"};
    EXPECT_EQ(run.traces, want) << run.errors;
}

}  // namespace

}  // namespace display_object_test
