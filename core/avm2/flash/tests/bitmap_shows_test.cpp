// The BitmapShows program: Bitmaps made by script read back their
// BitmapData, smoothing and pixel snapping, refuse unknown snapping names,
// and are drawn in the harness's frame where the program put them.
#include <gtest/gtest.h>

#include <array>

#include "core/avm2/flash/tests/harness_run.hpp"
#include "core/loading/tests/headless.hpp"
#include "testlib/files/temp_folder.hpp"

namespace pennon_avm2_flash::bitmap_shows_test {
namespace {

constexpr const char* kRefused =
    "ArgumentError 2008 Error #2008: Parameter pixelSnapping must be one of the accepted "
    "values.";

TEST(BitmapShows, ValuesAndRefusals) {
    auto run = flash_test::run_harness(flash_test::program("BitmapShows"), 1);
    ASSERT_EQ(run.status, 0) << run.errors;
    auto traces = run.traces;
    while (!traces.empty() && traces.back().empty()) traces.pop_back();
    const std::vector<std::string> expected = {
        "shown true always true 20x20",
        // Without a BitmapData the bitmap shows an empty one no script sees.
        "plain null auto false 0",
        "set null null 0x0",
        "setter true never true 30x10",
        std::string("bad setter ") + kRefused + " kept never",
        // Names match exactly; null is the name "null".
        std::string("bad constructor ") + kRefused,
        std::string("null constructor ") + kRefused,
        "shared true",
        "pixel 00FF00",
    };
    EXPECT_EQ(traces, expected) << run.errors;
}

TEST(BitmapShows, DrawnWhereTheyArePlaced) {
    testlib::TempFolder out("bitmap_shows");
    const auto frames = out.path / "frames";
    const std::string cmd = std::string(HARNESS_EXE) + " '" + flash_test::program("BitmapShows") + "' 1 '" +
                            frames.string() + "' >'" + (out.path / "log").string() + "' 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << testlib::read_file(out.path / "log");
    std::uint32_t width = 0, height = 0;
    const auto rgba = pennon_loading::testing::read_png(frames / "frame_0001.png", width, height);
    ASSERT_TRUE(rgba);
    ASSERT_EQ(width, 100u);
    ASSERT_EQ(height, 40u);
    struct Probe {
        std::uint32_t x, y;
        std::array<std::uint8_t, 3> rgb;
    };
    const Probe probes[] = {
        {20, 20, {255, 0, 0}},                             // the red bitmap at (10, 10)
        {10, 10, {255, 0, 0}},                             // its first pixel
        {5, 5, {255, 255, 255}},                           // the stage outside it
        {30, 20, {255, 255, 255}}, {60, 15, {0, 0, 255}},  // the blue one, given through the setter
        {50, 10, {0, 255, 0}},                             // the pixel set after it was shown
        {60, 25, {255, 255, 255}},
    };
    for (const auto& p : probes) {
        const std::uint8_t* px = &(*rgba)[(std::size_t(p.y) * width + p.x) * 4];
        EXPECT_EQ((std::array<std::uint8_t, 3>{px[0], px[1], px[2]}), p.rgb) << p.x << "," << p.y;
    }
}

}  // namespace
}  // namespace pennon_avm2_flash::bitmap_shows_test
