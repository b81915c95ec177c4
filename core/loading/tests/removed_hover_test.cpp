// A hovered ActionScript 3 button taken off the display list keeps the hover:
// the next move or press rolls it out, off the stage, with the field that held
// it already null (timeline games read that field in their rollOut handlers
// and throw #1009). A resting pointer sends nothing.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/loading/tests/command_lines.hpp"

namespace removed_hover_test {
namespace {

namespace fs = std::filesystem;
using pennon_loading::testing::command_lines;

struct Case {
    const char* what;
    const char* after_click;  // input lines after the click at frame 3
    std::vector<std::string> want;
};

TEST(RemovedHover, TheNextMoveOrPressRollsTheRemovedButtonOut) {
    const std::vector<std::string> clicked = {"0 rollOver on the stage", "1 click on the stage"};
    const std::vector<std::string> rolled_out = {"4 mouseOut off the stage, its field null",
                                                 "4 rollOut off the stage, its field null"};
    auto with = [&](std::vector<std::string> tail) {
        std::vector<std::string> all = clicked;
        all.insert(all.end(), tail.begin(), tail.end());
        return all;
    };
    const Case cases[] = {
        {"the pointer rests", "", with({})},
        {"the pointer moves on the place, then off it", "6 mouse move 60 60\n8 mouse move 150 120\n", with(rolled_out)},
        {"a press where it was", "6 mouse down 50 50\n6 mouse up 50 50\n", with(rolled_out)},
    };
    const fs::path dir = fs::temp_directory_path() / ("pennon-removed-hover-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    for (const auto& c : cases) {
        const fs::path script = dir / "hover.input";
        std::ofstream(script) << "2 mouse move 50 50\n3 mouse down 50 50\n3 mouse up 50 50\n" << c.after_click;
        const auto lines = command_lines(std::string(HARNESS_EXE) + " --trace '" +
                                         (fs::path(LOADING_FIXTURES) / "removed_hover.swf").string() +
                                         "' 10 --input='" + script.string() + "' 2>/dev/null");
        EXPECT_EQ(lines, c.want) << c.what;
    }
    fs::remove_all(dir);
}

}  // namespace
}  // namespace removed_hover_test
