// Bitmap fills and bitmap strokes drawn by haxe programs through the harness
// on every renderer, against the picture cairo draws from the same calls
// (bitmap_scenes.py).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "core/avm2/flash/tests/drawing/picture_compare.hpp"
#include "testlib/files/temp_folder.hpp"

namespace pennon_avm2_flash::testing::bitmap_pictures_test {
namespace {

namespace fs = std::filesystem;

// Each scene named in bitmap_scenes.txt has a .swf and one reference .png in this folder. The
// movie is played for two frames under every entry of the renderer table, each into its own output
// folder, and both frames are judged against that same reference.
const fs::path kBitmapScenes = PICTURE_FIXTURES;

std::vector<std::string> bitmap_scene_names() {
    std::vector<std::string> names;
    std::ifstream list(kBitmapScenes / "bitmap_scenes.txt");
    for (std::string line; std::getline(list, line);)
        if (!line.empty()) names.push_back(line);
    return names;
}

// Both strings are pasted straight into the harness command, env before the program and flags
// after the output folder. A non-empty env therefore ends with a space and flags begins with one.
struct Renderer {
    const char* name;
    const char* env;
    const char* flags;
};

// The hybrid runs once as it chooses and once held on its GPU side.
constexpr Renderer kRenderers[] = {
    {"cpu", "", " --renderer cpu"},
    {"gpu", "", " --renderer gpu"},
    {"hybrid", "", " --renderer hybrid"},
    {"hybrid-gpu", "PENNON_ROUTE=gpu ", " --renderer hybrid --gpu-as-integrated"},
};

TEST(BitmapFillPictures, FillsStrokesAndDataMatchCairoOnEveryRenderer) {
    const auto names = bitmap_scene_names();
    // The exact list is required, so an unreadable or empty list file can't pass by looping over
    // nothing.
    ASSERT_EQ(names, (std::vector<std::string>{"BitmapFills", "BitmapGraphicsData"}));
    const testlib::TempFolder tmp("bitmap-fill-pictures");
    for (const auto& name : names) {
        const Picture ref = read_picture(kBitmapScenes / (name + ".png"));
        ASSERT_FALSE(ref.rgba.empty());
        // The regions depend on the reference alone, so one set serves all renderers.
        const Regions regions = regions_of(ref);
        for (const Renderer& r : kRenderers) {
            SCOPED_TRACE(fmt::format("{} on {}", name, r.name));
            const fs::path dir = tmp.path / r.name / name;
            const std::string said = run_harness(kBitmapScenes / (name + ".swf"), dir, 2, r.env, r.flags);
            // Must come before the check for silence, which this message would fail. The skip
            // leaves the whole test, so later renderers and scenes are not run; the CPU entry
            // stands first in the table and has been judged for the first scene by then.
            if (said.find("no GPU device") != std::string::npos) GTEST_SKIP() << "no Vulkan device";
            ASSERT_EQ(said, "");
            for (int f = 1; f <= 2; ++f) {
                const fs::path frame = dir / fmt::format("frame_{:04}.png", f);
                EXPECT_EQ(judge(read_picture(frame), ref, regions), "") << frame;
            }
        }
    }
}

}  // namespace
}  // namespace pennon_avm2_flash::testing::bitmap_pictures_test
