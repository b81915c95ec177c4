// drawPath, drawTriangles, drawGraphicsData and the graphics data classes
// seen by a haxe program through the whole player: the failure table, the
// classes' defaults and validating setters, and what each call put in a
// drawing, read back as the size of a fresh Shape.
#include <gtest/gtest.h>

#include "harness_run.hpp"

namespace graphics_data_test {

namespace {

using flash_test::program;
using flash_test::run_harness;

TEST(FlashGraphicsData, FailuresClassesAndDrawingsAsScriptsSeeThem) {
    const auto run = run_harness(program("GraphicsDataRules"), 1);
    ASSERT_EQ(run.status, 0) << run.errors;
    const std::vector<std::string> want = {
        "path commands 2007 Error #2007: Parameter commands must be non-null.",
        "path data 2007 Error #2007: Parameter data must be non-null.",
        "path winding 2008 Error #2008: Parameter winding must be one of the accepted values.",
        "path odd 2004 Error #2004: One of the parameters is invalid.",
        // No commands: the data is not checked.
        "path empty odd ok",
        "triangles vertices 2007 Error #2007: Parameter vertices must be non-null.",
        "triangles culling 2004 Error #2004: One of the parameters is invalid.",
        "triangles five 2004 Error #2004: One of the parameters is invalid.",
        "triangles eight 2004 Error #2004: One of the parameters is invalid.",
        "triangles four indices 2004 Error #2004: One of the parameters is invalid.",
        "data null 2007 Error #2007: Parameter graphicsData must be non-null.",
        "data bitmap 2007 Error #2007: Parameter bitmap must be non-null.",
        "data culling 2008 Error #2008: Parameter culling must be one of the accepted values.",
        // A null culling reads as "null".
        "data null culling 2008 Error #2008: Parameter culling must be one of the accepted values.",
        "data type 2008 Error #2008: Parameter type must be one of the accepted values.",
        // The colours are checked before the type.
        "data colors first 2007 Error #2007: Parameter colors must be non-null.",
        // A script's own IGraphicsData class is skipped like a null.
        "data own and null ok",
        "data null path ok",
        "stroke caps 2008 Error #2008: Parameter caps must be one of the accepted values.",
        // Defaults; the validating setters leave a refused value out.
        "stroke NaN false normal none round 3 null",
        "stroke null caps 2008 Error #2008: Parameter caps must be one of the accepted values.",
        "stroke joints 2008 Error #2008: Parameter joints must be one of the accepted values.",
        "stroke scaleMode 2008 Error #2008: Parameter scaleMode must be one of the accepted values.",
        "stroke kept none round normal",
        "solid 0 1",
        "gradient linear pad rgb 0 null null",
        "gradient type conic",
        "bitmap null true false",
        "triangles none null",
        "triangles culling anything",
        "path winding set 2008 Error #2008: Parameter winding must be one of the accepted values.",
        "path evenOdd null null",
        "path nonZero 1,2,3,6,4,5 / 1,2,3,4,5,6,7,8,9,10,11,12,13,14,0,0,15,16,0,0,17,18",
        "read 0 false",
        // Sizes of what each call drew.
        "move and lines 100x50",
        "last pair unread 100x0",
        "stopped at 9 0x0",
        "wide move 20x30",
        "curve short 0x0",
        "one triangle 40x30",
        "first triple 10x10",
        "negative index 0x0",
        "positive culled 0x0",
        "negative drawn 10x10",
        "flat dropped 0x0",
        "data path and triangles 60x70",
        "data kept before error threw 2008",
        "data kept before error 50x25",
        // A 10-pixel line of a half-transparent solid fill.
        "data stroke 110x10",
        // A NaN thickness removes the line: the path's own extent only.
        "data stroke removed 100x0",
    };
    EXPECT_EQ(run.traces, want) << run.errors;
}

}  // namespace

}  // namespace graphics_data_test
