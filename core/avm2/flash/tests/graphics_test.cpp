// Graphics natives seen by a haxe program through the whole player: the
// errors scripts can catch, which check comes first, and the order in which
// gradient array elements are coerced (each through its valueOf).
#include <gtest/gtest.h>

#include "harness_run.hpp"

namespace graphics_test {

namespace {

using flash_test::program;
using flash_test::run_harness;

TEST(FlashGraphics, ChecksAndCoercionsAsScriptsSeeThem) {
    const auto run = run_harness(program("GraphicsRules"), 1);
    ASSERT_EQ(run.status, 0) << run.errors;
    const std::vector<std::string> want = {
        "same true",
        "new 2012 Error #2012: Graphics class cannot be instantiated.",
        // The type is checked before the colours; null reads as "null".
        "type 2008 Error #2008: Parameter type must be one of the accepted values.",
        "null type 2008 Error #2008: Parameter type must be one of the accepted values.",
        "colors 2007 Error #2007: Parameter colors must be non-null.",
        "line colors 2007 Error #2007: Parameter colors must be non-null.",
        "bitmap 2007 Error #2007: Parameter bitmap must be non-null.",
        "line bitmap 2007 Error #2007: Parameter bitmap must be non-null.",
        "copy 2007 Error #2007: Parameter sourceGraphics must be non-null.",
        "ragged ok",
        "one colour ok",
        "huge ok",
        "huge line ok",
        "huge length 1000000000",
        // Colour, alpha and ratio of each index in turn; the first throw ends it.
        "coercions 7 stopped at a1",
        "c0 a0 r0 c1 a1",
        "paths ok",
    };
    EXPECT_EQ(run.traces, want) << run.errors;
}

}  // namespace

}  // namespace graphics_test
