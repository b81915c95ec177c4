// Movies compiled by the Apache Royale compiler against the library as an
// external library: calls it binds to the builtin AS3 namespace on typed
// receivers, an Array subclass declaring the public methods Array has only
// as prototype functions, and a subclass of each non-final library class
// overriding every method it may. They load without a VerifyError and trace
// what the player gives.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "harness_run.hpp"

namespace builtin_names_test {
namespace {

std::string first_line(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

TEST(BuiltinNames, CompilerBoundNamesAndOverridesRunThroughThePlayer) {
    const std::string dir(AVM2_FLASH_ROYALE);
    const std::string overrides = first_line(dir + "/BuiltinOverrides.expected");
    ASSERT_FALSE(overrides.empty());
    const struct {
        std::string movie;
        std::vector<std::string> traces;
    } cases[] = {
        {dir + "/BuiltinNames.swf",
         {"typed 3 2 1 1-2-3", "numbers 3.14 3.14159 -7 ff 3.14 true a,b Hi", "untyped 1+2+3 2 2.5 1,2,3",
          "subclass joined own joined 4 own", "no debugger: goes on"}},
        {dir + "/BuiltinOverrides.swf", {overrides}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.movie);
        const flash_test::HarnessRun run = flash_test::run_harness(c.movie, 2);
        EXPECT_EQ(run.status, 0) << run.errors;
        EXPECT_EQ(run.traces, c.traces) << run.errors;
        EXPECT_EQ(run.errors.find("VerifyError"), std::string::npos) << run.errors;
    }
}

}  // namespace
}  // namespace builtin_names_test
