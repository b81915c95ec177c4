// Programs compiled by haxe run in the harness and print what haxe's own
// interpreter prints for the same sources (node running the JavaScript build
// for the program printing numbers), with the optimiser on and off.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <tuple>
#include <vector>

#include "harness.hpp"

namespace {

std::string movie(const std::string& name) { return std::string(AVM2_RUN_PROGRAMS) + "/" + name + ".swf"; }

std::vector<std::string> expected_lines(const std::string& name) {
    std::ifstream in(std::string(AVM2_RUN_PROGRAMS) + "/" + name + ".expected");
    std::vector<std::string> out;
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

class Programs : public ::testing::TestWithParam<std::tuple<const char*, bool>> {};

TEST_P(Programs, PrintWhatTheInterpreterPrints) {
    const auto [name, optimize] = GetParam();
    const std::vector<std::string> expected = expected_lines(name);
    ASSERT_FALSE(expected.empty()) << name;
    avm2_run::Options options;
    options.optimize = optimize;
    const avm2_run::Outcome out = avm2_run::run_swf(movie(name), options);
    EXPECT_EQ(out.uncaught, "");
    EXPECT_EQ(out.lines, expected);
}

INSTANTIATE_TEST_SUITE_P(Haxe, Programs,
                         ::testing::Combine(::testing::Values("Ints", "Classes", "Closures", "Exceptions", "Generics",
                                                              "Floats", "Strings", "Arrays", "Vectors", "Maps"),
                                            ::testing::Bool()));

}  // namespace
