// Graphics drawn by haxe programs through the harness, every frame against
// the picture cairo draws from the same calls (scenes.py).
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include <fmt/format.h>

#include "core/avm2/flash/tests/drawing/picture_compare.hpp"

namespace pennon_avm2_flash::testing {
namespace {

namespace fs = std::filesystem;

const fs::path kScenes = PICTURE_FIXTURES;
constexpr int kFrames = 60;

// What the harness said on stderr, with its status when not 0.
std::string run_harness(const fs::path& movie, const fs::path& out, int frames) {
    const std::string cmd =
        fmt::format("{} '{}' {} '{}' 2>&1 >/dev/null", HARNESS_EXE, movie.string(), frames, out.string());
    FILE* p = ::popen(cmd.c_str(), "r");
    std::string said;
    char buf[512];
    while (std::fgets(buf, sizeof buf, p)) said += buf;
    const int status = ::pclose(p);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) said += fmt::format(" (status {})", status);
    return said;
}

TEST(GraphicsPictures, EveryFrameOfTheMoviesMatchesCairo) {
    const auto names = scene_names(kScenes);
    ASSERT_FALSE(names.empty());
    const fs::path out = fs::path(::testing::TempDir()) / "graphics_pictures";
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
}  // namespace pennon_avm2_flash::testing
