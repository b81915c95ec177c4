// Movies compiled against the public API by haxe and by the Apache Royale
// compiler, overriding library members with their public types (Sound's
// length and byte counts, MouseEvent's relatedObject, BitmapData's
// applyFilter) and reading fixed members in those types: they load without
// a VerifyError and trace what the player gives.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness_run.hpp"

namespace public_types_test {
namespace {

struct Case {
    std::string movie;
    std::vector<std::string> traces;
};

TEST(PublicTypes, OverridesAndTypedReadsRunThroughThePlayer) {
    const Case cases[] = {
        {flash_test::program("PublicTypes"),
         {"sound 1234.5 77 66 plain 0 0", "related true 1 click", "aimed true", "applied 1 FF0000", "shader null",
          "vector 32 -3 6 -3 14 8775 27 true"}},
        {std::string(AVM2_FLASH_ROYALE) + "/PublicTypes.swf",
         {"sound 99.5 3 4 plain 0", "related true true 4", "shader null null", "key 65 updated",
          "tabs 2 40 taken 1 ab left 1", "snapshot null", "stage snapshot threw 2071", "stage transform threw 2071",
          "vector 5 5 0.6 0.8 1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.movie);
        const flash_test::HarnessRun run = flash_test::run_harness(c.movie, 2);
        EXPECT_EQ(run.status, 0) << run.errors;
        EXPECT_EQ(run.traces, c.traces) << run.errors;
        EXPECT_EQ(run.errors.find("VerifyError"), std::string::npos) << run.errors;
        EXPECT_EQ(run.errors.find("Error running"), std::string::npos) << run.errors;
    }
}

}  // namespace
}  // namespace public_types_test
