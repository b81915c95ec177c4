// Nested Sprites moved, rotated, scaled, faded and re-parented on every
// enterFrame, 60 harness frames against cairo's pictures of the same tree
// (motion.py).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <fmt/format.h>

#include "core/avm2/flash/tests/drawing/picture_compare.hpp"
#include "testlib/files/temp_folder.hpp"

namespace pennon_avm2_flash::testing::motion_test {
namespace {

namespace fs = std::filesystem;

const fs::path kScenes = PICTURE_FIXTURES;

TEST(GraphicsPictures, MotionFramesMatchCairo) {
    // A folder of this run's own: other runs of the test may be going at once.
    const testlib::TempFolder tmp("graphics-motion");
    const fs::path dir = tmp.path / "frames";
    ASSERT_EQ(run_harness(kScenes / "Motion.swf", dir, 60), "");
    for (int f = 1; f <= 60; ++f) {
        const Picture ref = read_picture(kScenes / fmt::format("Motion_{:04}.png", f));
        ASSERT_FALSE(ref.rgba.empty());
        const fs::path frame = dir / fmt::format("frame_{:04}.png", f);
        ASSERT_EQ(judge(read_picture(frame), ref, regions_of(ref)), "") << frame;
    }
}

}  // namespace
}  // namespace pennon_avm2_flash::testing::motion_test
