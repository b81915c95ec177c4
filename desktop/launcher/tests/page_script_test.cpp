#include "desktop/launcher/page/page_script.hpp"
#include "desktop/launcher/page/page_script_source.hpp"
#include "testlib/files/temp_folder.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace pennon_launcher::page_script_test {
namespace {

TEST(PageScript, Substitutions) {
    std::string text =
        "LAUNCHER_ORIGIN|INTEROP_VERSION|STARTING_TIMEOUT_MS|GAME_URLS|SMOOTH_MOTION|AUTO_SCALE|SOFTER_EDGES|"
        "EXIT_TO_TRAY|REPORT_REASONS";
    auto filled = fill_page_script(text, "https://Launcher.example:444/x", {true, false, true, false},
                                   " a = https://a.example/ ,noeq, b\"=x=y");
    EXPECT_EQ(filled,
              "\"https://launcher.example:444\"|220|32000|{\"a\": \"https://a.example/\", \"b\\\"\": \"x=y\"}|"
              "true|false|true|false|"
              "[[\"wont_start\",\"Game won't start\"],[\"black_screen\",\"Black or frozen screen\"],"
              "[\"crashed\",\"Crashed\"],[\"slow\",\"Slow or laggy\"],[\"graphics\",\"Graphics look wrong\"],"
              "[\"sound\",\"Sound\"],[\"input\",\"Keyboard/mouse/touch\"],[\"other\",\"Other\"]]");
    EXPECT_EQ(fill_page_script("LAUNCHER_ORIGIN", "not a url", {}, ""), "\"\"");
    EXPECT_EQ(game_urls_literal(""), "{}");
}

// The prepared script is valid JavaScript: node parses it.
TEST(PageScript, NodeParsesThePreparedScript) {
    if (std::system("node --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "no node";
    testlib::TempFolder dir("lnchweb-script");
    auto file = dir.path / "page.js";
    std::ofstream(file, std::ios::binary) << prepare_page_script("https://launcher.example/", {});
    std::string command = "node --check " + file.string();
    EXPECT_EQ(std::system(command.c_str()), 0);
    for (auto name : {"LAUNCHER_ORIGIN", "GAME_URLS", "REPORT_REASONS", "SMOOTH_MOTION"})
        EXPECT_EQ(prepare_page_script("https://l.example/", {}).find(name), std::string::npos) << name;
}

}  // namespace
}  // namespace pennon_launcher::page_script_test
