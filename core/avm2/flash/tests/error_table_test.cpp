// One table of every failure of the display, drawing, event and support
// natives, raised by a haxe program the way scripts meet them: the error's
// class, number and message for each operation.
#include <gtest/gtest.h>

#include "built_movie.hpp"

namespace error_table_test {

namespace {

// Wraps the ErrorTable program in a movie built here, runs that movie through the harness and
// compares its trace with the table by position. A failing operation gives one row, "operation:
// class number message", with the number repeated inside the message. The order in which the
// program tries things is therefore part of the expectation: a new operation needs its row at the
// same place here.
TEST(FlashErrorTable, EveryFailureAsScriptsSeeIt) {
    // A child placed by the root's first frame, for the name rule, and a
    // scene for the label rule.
    auto mb = flash_test::movie_around("ErrorTable");
    // The scene's name is what separates two rows of the table: gotoAndStop(x, Nowhere) fails on
    // the scene itself with 2108, while gotoAndStop(x, Intro) finds the scene and fails on the
    // label with 2109.
    mb.scenes({{0, "Intro"}}, {});
    swfbuild::TagStream kid;
    // A sprite has a timeline of its own, here one empty frame. Its end tag closes the sprite's
    // stream; the movie's stream is closed separately below.
    kid.show_frame().end();
    // The definition has to come before the placement, which refers to the sprite by its id.
    mb.define_sprite(1, kid);
    swfbuild::Place place;
    // Depth and id are both 1 but unrelated: the depth is the child's slot in the root's stacking
    // order, the id picks the sprite defined above.
    place.depth = 1;
    place.id = 1;
    // The name comes from the placement tag and not from script. That is the condition for error
    // 2078, since a child created by script may be renamed.
    place.name = "kid";
    // The placement precedes show_frame, so the child belongs to the first frame, the one frame
    // this run plays.
    mb.place(place).show_frame().end();
    // Keep the folder object in scope until the harness has returned, because the movie it plays
    // is read from there.
    testlib::TempFolder dir("flash-errors");
    const auto path = dir.path / "errors.swf";
    flash_test::write_movie(mb, path);
    const auto run = flash_test::run_harness(path.string(), 1);
    // Checked before the traces: a run that broke off could leave a partial table, and the
    // harness's own errors explain that better than mismatched rows would.
    ASSERT_EQ(run.status, 0) << run.errors;
    // Long rows are split into adjacent literals that the language joins, so a comma missing
    // between two rows merges them and one too many cuts a row in half. Either way the size check
    // below fails before a row is compared. One row expects "no error": in SWF 10 a jump to the
    // label "gone" must pass quietly, so raising an error there is a failure too.
    const std::vector<std::string> want = {
        "new flash.display.DisplayObject: ArgumentError 2012 Error #2012: DisplayObject class cannot be instantiated.",
        "new flash.display.InteractiveObject: ArgumentError 2012 Error #2012: InteractiveObject class cannot be "
        "instantiated.",
        "new flash.display.DisplayObjectContainer: ArgumentError 2012 Error #2012: DisplayObjectContainer class "
        "cannot be instantiated.",
        "new flash.display.Graphics: ArgumentError 2012 Error #2012: Graphics class cannot be instantiated.",
        "new flash.display.Stage: ArgumentError 2012 Error #2012: Stage class cannot be instantiated.",
        "new flash.display.LoaderInfo: ArgumentError 2012 Error #2012: LoaderInfo class cannot be instantiated.",
        "new Class: TypeError 1115 Error #1115: Class$ is not a constructor.",
        "blendMode = null: TypeError 2007 Error #2007: Parameter blendMode must be non-null.",
        "blendMode = Normal: ArgumentError 2008 Error #2008: Parameter blendMode must be one of the accepted values.",
        "scale9Grid beyond the bounds: ArgumentError 2004 Error #2004: One of the parameters is invalid.",
        "scale9Grid of nothing drawn: ArgumentError 2004 Error #2004: One of the parameters is invalid.",
        "name of a timeline child: IllegalOperationError 2078 Error #2078: The name property of a Timeline-placed "
        "object cannot "
        "be modified.",
        "metaData = null: TypeError 2007 Error #2007: Parameter metaData must be non-null.",
        "hitTestObject(null): TypeError 2007 Error #2007: Parameter obj must be non-null.",
        "localToGlobal(null): TypeError 2007 Error #2007: Parameter point must be non-null.",
        "globalToLocal(null): TypeError 2007 Error #2007: Parameter point must be non-null.",
        "addChild(null): TypeError 2007 Error #2007: Parameter child must be non-null.",
        "addChildAt(child, 5): RangeError 2006 Error #2006: The supplied index is out of bounds.",
        "addChild(itself): ArgumentError 2024 Error #2024: An object cannot be added as a child of itself.",
        "addChild(its parent): ArgumentError 2150 Error #2150: An object cannot be added as a child to one of it's "
        "children (or children's children, etc.).",
        "addChild(stage): ArgumentError 3783 Error #3783: A Stage object cannot be added as the child of another "
        "object.",
        "removeChild(stranger): ArgumentError 2025 Error #2025: The supplied DisplayObject must be a child of the "
        "caller.",
        "removeChildAt(3): RangeError 2006 Error #2006: The supplied index is out of bounds.",
        "getChildAt(-1): RangeError 2006 Error #2006: The supplied index is out of bounds.",
        "getChildIndex(stranger): ArgumentError 2025 Error #2025: The supplied DisplayObject must be a child of the "
        "caller.",
        "getChildIndex(null): TypeError 2007 Error #2007: Parameter child must be non-null.",
        "contains(null): TypeError 2007 Error #2007: Parameter child must be non-null.",
        "setChildIndex(a, 2): RangeError 2006 Error #2006: The supplied index is out of bounds.",
        "swapChildren(a, null): TypeError 2007 Error #2007: Parameter child must be non-null.",
        "swapChildrenAt(0, 4): RangeError 2006 Error #2006: The supplied index is out of bounds.",
        "removeChildren(2, 1): RangeError 2006 Error #2006: The supplied index is out of bounds.",
        "getObjectsUnderPoint(null): TypeError 2007 Error #2007: Parameter point must be non-null.",
        "removeChild while removed: Error 2094 Error #2094: Event dispatch recursion overflow.",
        "tabIndex = -2: RangeError 2027 Error #2027: Parameter tabIndex must be a non-negative number; got -2.",
        "soundTransform = null: TypeError 2007 Error #2007: Parameter soundTransform must be non-null.",
        "beginGradientFill(conic): ArgumentError 2008 Error #2008: Parameter type must be one of the accepted values.",
        "beginGradientFill(linear, null): TypeError 2007 Error #2007: Parameter colors must be non-null.",
        "lineGradientStyle(conic): ArgumentError 2008 Error #2008: Parameter type must be one of the accepted values.",
        "beginBitmapFill(null): TypeError 2007 Error #2007: Parameter bitmap must be non-null.",
        "lineBitmapStyle(null): TypeError 2007 Error #2007: Parameter bitmap must be non-null.",
        "copyFrom(null): TypeError 2007 Error #2007: Parameter sourceGraphics must be non-null.",
        "addFrameScript(): ArgumentError 2001 Error #2001: Too few arguments were specified; got 0, 1 expected.",
        "addFrameScript(0): ArgumentError 2001 Error #2001: Too few arguments were specified; got 1, 2 expected.",
        "gotoAndStop(x, Nowhere): ArgumentError 2108 Error #2108: Scene Nowhere was not found.",
        "gotoAndStop(x, Intro): ArgumentError 2109 Error #2109: Frame label x not found in scene Intro.",
        "gotoAndStop(gone) in SWF 10: no error",
        "scaleMode = no scale: ArgumentError 2008 Error #2008: Parameter scaleMode must be one of the accepted values.",
        "displayState = null: ArgumentError 2008 Error #2008: Parameter displayState must be one of the accepted "
        "values.",
        "stage.x = 5: IllegalOperationError 2071 Error #2071: The Stage class does not implement this property or "
        "method.",
        "stage.colorCorrection = null: TypeError 2007 Error #2007: Parameter colorCorrection must be non-null.",
        "addEventListener(t, null): TypeError 2007 Error #2007: Parameter listener must be non-null.",
        "removeEventListener(t, null): TypeError 2007 Error #2007: Parameter listener must be non-null.",
        // dispatchEvent reads the event's target before its native runs.
        "dispatchEvent(null): TypeError 1009 Error #1009: Cannot access a property or method of a null object "
        "reference.",
        "casi32 at 2: RangeError 1506 Error #1506: The specified range is invalid.",
    };
    // This has to stop the test, since the loop below indexes the traces by the table's size and
    // would read past the end of a shorter run. It also catches extra trace lines, which the loop
    // would not look at.
    ASSERT_EQ(run.traces.size(), want.size()) << run.errors;
    // Comparing row by row names the exact text that differs and goes on to the remaining rows. If
    // one row was dropped and another added, the rows between them shift, so look at the first
    // mismatch.
    for (std::size_t i = 0; i < want.size(); ++i) EXPECT_EQ(run.traces[i], want[i]);
}

}  // namespace

}  // namespace error_table_test
