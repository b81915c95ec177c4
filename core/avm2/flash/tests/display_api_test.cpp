// The display API seen by a haxe program through the whole player:
// containers, their errors, properties and the stage.
#include <gtest/gtest.h>

#include "harness_run.hpp"

namespace display_api_test {

namespace {

using flash_test::program;
using flash_test::run_harness;

// Runs the compiled DisplayApi movie and holds its whole trace output against one list in a single
// comparison. The order, number and exact text of the lines all count, so a trace added to the
// movie needs its entry at the same place here. Error cases are traced as class name and message,
// which pins both.
TEST(FlashDisplayApi, ContainersPropertiesAndErrorsThroughThePlayer) {
    const auto run = run_harness(program("DisplayApi"), 1);
    // Stops here on a failed run, so its errors are reported instead of a long mismatch of traces.
    ASSERT_EQ(run.status, 0) << run.errors;
    // Neighbouring literals with no comma between them join into one entry, as for
    // addChild(parent) and stage.x. In the numbers, x 0.05 is one twip (1/20 pixel), and alpha
    // 127.99609375 is 32767/256, the largest signed 8.8 fixed-point value.
    const std::vector<std::string> want = {
        "children c,a,b parent true stage true",
        "moved b,a,c index 1 byName c",
        "addChild(self): ArgumentError Error #2024: An object cannot be added as a child of itself.",
        "addChild(parent): ArgumentError Error #2150: An object cannot be added as a child to one of it's children "
        "(or children's children, etc.).",
        "addChild(stage): ArgumentError Error #3783: A Stage object cannot be added as the child of another object.",
        "addChildAt(4): RangeError Error #2006: The supplied index is out of bounds.",
        "removeChild(stranger): ArgumentError Error #2025: The supplied DisplayObject must be a child of the caller.",
        "getChildAt(-1): RangeError Error #2006: The supplied index is out of bounds.",
        "removeChildren(2,1): RangeError Error #2006: The supplied index is out of bounds.",
        "blendMode Normal: ArgumentError Error #2008: Parameter blendMode must be one of the accepted values.",
        "tabIndex -2: RangeError Error #2027: Parameter tabIndex must be a non-negative number; got -2.",
        "stage.x: IllegalOperationError Error #2071: The Stage class does not implement this property "
        "or method.",
        "scaleMode: ArgumentError Error #2008: Parameter scaleMode must be one of the accepted values.",
        "x 0.05 alpha 127.99609375 rotation -90",
        "global 5.05,-10",
        "frameRate 30",
        "left 0 a.parent null",
        "stage 0,0 10,NaN",
        "heard 120,60",
        "focus target",
        "no focus null",
        "clip frames 1 current 1 scenes 1 scene frames 1",
    };
    // The run's errors are printed with a mismatch too.
    EXPECT_EQ(run.traces, want) << run.errors;
}

}  // namespace

}  // namespace display_api_test
