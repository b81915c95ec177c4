// drawPath, drawTriangles and drawGraphicsData in haxe programs through the
// harness, each frame against the picture cairo draws from the same calls
// (data_scenes.py).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "core/avm2/flash/tests/drawing/picture_compare.hpp"
#include "testlib/files/temp_folder.hpp"

namespace pennon_avm2_flash::testing::data_pictures_test {
namespace {

namespace fs = std::filesystem;

// Every scene listed in data_scenes.txt pairs a .swf with one reference .png. The harness plays
// the movie for three frames into a temporary folder, and each frame written must match that
// single picture, so the drawing has to stay the same from frame to frame.
const fs::path kDataScenes = PICTURE_FIXTURES;

// Blank lines are dropped, and a file that can't be opened gives an empty list, which the test's
// comparison of names rejects.
std::vector<std::string> data_scene_names() {
    std::vector<std::string> names;
    std::ifstream list(kDataScenes / "data_scenes.txt");
    for (std::string line; std::getline(list, line);)
        if (!line.empty()) names.push_back(line);
    return names;
}

TEST(GraphicsDataPictures, PathsTrianglesAndGraphicsDataMatchCairo) {
    const auto names = data_scene_names();
    ASSERT_EQ(names, (std::vector<std::string>{"Paths", "Triangles", "GraphicsData"}));
    const testlib::TempFolder tmp("graphics-data-pictures");
    for (const auto& name : names) {
        SCOPED_TRACE(name);
        const Picture ref = read_picture(kDataScenes / (name + ".png"));
        ASSERT_FALSE(ref.rgba.empty());
        const Regions regions = regions_of(ref);
        const fs::path dir = tmp.path / name;
        // The returned text is the harness's error output, with the status added on failure, so an
        // empty string means a silent run that exited with 0.
        ASSERT_EQ(run_harness(kDataScenes / (name + ".swf"), dir, 3), "");
        for (int f = 1; f <= 3; ++f) {
            const fs::path frame = dir / fmt::format("frame_{:04}.png", f);
            EXPECT_EQ(judge(read_picture(frame), ref, regions), "") << frame;
        }
    }
}

}  // namespace
}  // namespace pennon_avm2_flash::testing::data_pictures_test
