// Graphics drawn by haxe programs through the harness, every frame against
// the picture cairo draws from the same calls (scenes.py).
#include <gtest/gtest.h>
#include <filesystem>
#include <string>

#include <fmt/format.h>

#include "core/avm2/flash/tests/drawing/picture_compare.hpp"
#include "testlib/files/temp_folder.hpp"

namespace pennon_avm2_flash::testing::pictures_test {
namespace {

namespace fs = std::filesystem;

const fs::path kScenes = PICTURE_FIXTURES;
constexpr int kFrames = 60;

TEST(GraphicsPictures, EveryFrameOfTheMoviesMatchesCairo) {
    const auto names = scene_names(kScenes);
    ASSERT_FALSE(names.empty());
    // A folder of this run's own: other runs of the test may be going at once.
    const testlib::TempFolder tmp("graphics-pictures");
    const fs::path out = tmp.path;
    for (const auto& name : names) {
        SCOPED_TRACE(name);
        const Picture ref = read_picture(kScenes / (name + ".png"));
        ASSERT_FALSE(ref.rgba.empty());
        const Regions regions = regions_of(ref);
        const fs::path dir = out / name;
        fs::remove_all(dir);
        ASSERT_EQ(run_harness(kScenes / (name + ".swf"), dir, kFrames), "");
        for (int f = 1; f <= kFrames; ++f) {
            const fs::path frame = dir / fmt::format("frame_{:04}.png", f);
            ASSERT_EQ(judge(read_picture(frame), ref, regions), "") << frame;
        }
        fs::remove_all(dir);
    }
}

}  // namespace
}  // namespace pennon_avm2_flash::testing::pictures_test
