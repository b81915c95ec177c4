// The movie's parameters (flash variables) given to a headless player become
// text variables of the AS2 root, beside $version, where the first frame's
// script reads them by name and through _root.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "avm1asm/avm1asm.hpp"
#include "core/avm1/player_side.hpp"
#include "core/loading/tests/headless.hpp"
#include "swfbuild/swf_builder.hpp"
#include "testlib/files/temp_folder.hpp"

namespace avm1_root_parameters_test {

namespace {

// Traces level, typeof level, _root["player name"] and $version.
constexpr const char* kScript = R"(
Push "level"
GetVariable
Trace
Push "level"
GetVariable
TypeOf
Trace
Push "_root"
GetVariable
Push "player name"
GetMember
Trace
Push "$version"
GetVariable
Trace
End
)";

std::vector<std::string> run(std::uint8_t version, std::vector<std::pair<std::string, std::string>> parameters) {
    testlib::TempFolder dir{"avm1-root-parameters"};
    auto block = avm1asm::assemble_block(kScript);
    EXPECT_TRUE(block) << (block ? "" : block.error().to_string());
    if (!block) return {};
    swfbuild::MovieBuilder m(version);
    m.stage(100, 100);
    m.do_action(*block).show_frame().end();
    const auto bytes = m.build();
    const auto file = dir.path / "movie.swf";
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    auto lines = std::make_shared<std::vector<std::string>>();
    pennon_loading::testing::HeadlessOptions options;
    options.movie = file;
    options.parameters = std::move(parameters);
    options.avm1 = [] { return std::make_unique<pennon_core::avm1::PlayerAvm1Side>(); };
    options.trace = [lines](std::string_view line) { lines->emplace_back(line); };
    auto opened = pennon_loading::testing::Headless::open(options);
    EXPECT_TRUE(opened) << (opened ? "" : opened.error());
    if (!opened) return {};
    (*opened)->step();
    return *lines;
}

}  // namespace

TEST(Avm1RootParameters, FlashVariablesAreTextVariablesOfTheRoot) {
    for (const std::uint8_t version : {6, 8}) {
        SCOPED_TRACE(version);
        const auto lines = run(version, {{"level", "3"}, {"player name", "Ada & co"}});
        ASSERT_EQ(lines.size(), 4u);
        EXPECT_EQ(lines[0], "3");
        EXPECT_EQ(lines[1], "string");
        EXPECT_EQ(lines[2], "Ada & co");
        EXPECT_TRUE(lines[3].ends_with(",0,0,0")) << lines[3];
    }
}

TEST(Avm1RootParameters, AMovieWithoutParametersHasNone) {
    const auto lines = run(8, {});
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "undefined");
    EXPECT_EQ(lines[1], "undefined");
    EXPECT_EQ(lines[2], "undefined");
}

}  // namespace avm1_root_parameters_test
