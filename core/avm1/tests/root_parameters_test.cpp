// The movie's parameters (flash variables) given to a headless player become
// text variables of the AS2 root, beside $version, where the first frame's
// script reads them by name and through _root.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/avm1/tests/headless_script.hpp"
#include "core/loading/tests/headless.hpp"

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
    pennon_loading::testing::HeadlessOptions options;
    options.parameters = std::move(parameters);
    return avm1_headless::traced_lines(kScript, std::move(options), version);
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
