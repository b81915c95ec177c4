// Every failure of the display API's natives: the AS3 error class, number and
// message text, raised through the operation that fails.
#include <functional>

#include "core/avm2/flash/display/logic/clip_rules.hpp"
#include "core/avm2/flash/display/logic/container_rules.hpp"
#include "core/avm2/flash/display/logic/interactive_rules.hpp"
#include "core/avm2/flash/display/logic/object_rules.hpp"
#include "core/avm2/flash/display/logic/stage_rules.hpp"
#include "core/avm2/flash/display/logic/tests/common.hpp"

namespace pennon_core::avm2::flash::display::testing::error_table_test {
namespace {

// Provokes each listed failure through the script rule that raises it and compares the class name
// and full message with a table row. A row's lambda builds the objects it needs, makes the failing
// call and passes the result through error_of, which turns results of different value types into
// one ApiError. The loop then runs the rows in order on one shared player, so a row must leave the
// root fit for those after it; rows that need altered objects make fresh sprites. The second test
// checks which setting names are matched exactly and which without regard to case.
template <class T>
ApiError error_of(ApiResult<T> r) {
    EXPECT_FALSE(r.has_value()) << "the operation succeeded";
    // EXPECT does not return, so a call that wrongly succeeded still gets here; a default ApiError
    // is handed back because error() may not be read from a success.
    return r ? ApiError{} : r.error();
}

// operation only labels the row in a failure message. The error's number is not a column of its
// own, as it is part of the message text.
struct Row {
    const char* operation;
    // Takes the context and root as arguments because the table is built before either exists; the
    // generic lambdas accept the root as a const reference.
    std::function<ApiError(UpdateContext&, const DisplayObject& root)> run;
    const char* cls;
    const char* message;
};

TEST(ErrorTable, EveryFailureGivesItsClassNumberAndText) {
    using F = FrameArgument;
    // Nothing runs while the table is built. Indices are chosen to be the first bad one:
    // addChildAt uses an empty sprite, where 0 would still append, so 1 is refused. "displayState
    // = null" passes the four-letter text, which is just another name not accepted and so gives
    // #2008, not the null error #2007.
    const Row rows[] = {
        // Display objects.
        {"blendMode = null", [](auto&, auto& r) { return error_of(set_blend_mode(r, std::nullopt)); }, "TypeError",
         "Error #2007: Parameter blendMode must be non-null."},
        {"blendMode = \"Normal\"", [](auto&, auto& r) { return error_of(set_blend_mode(r, w("Normal"))); },
         "ArgumentError", "Error #2008: Parameter blendMode must be one of the accepted values."},
        {"scale9Grid outside the bounds",
         [](auto& ctx, auto& r) {
             // An empty sprite has no extent of its own, so the 10 pixel square is inserted first
             // to give it bounds for the grid to be checked against.
             auto s = sprite(ctx, r);
             pennon_display::insert_at_index(ctx, s, square(ctx, r, 10), 0);
             return error_of(set_scale9_grid(s, PixelRect{0, 0, 5, 5}));
         },
         "ArgumentError", "Error #2004: One of the parameters is invalid."},
        {"name of a timeline-placed object",
         [](auto& ctx, auto& r) {
             auto s = sprite(ctx, r);
             // Marks the sprite by hand as placed by the timeline, which is what makes its name
             // fixed; no timeline has placed it.
             s.base_mut().flags |= pennon_display::flag::INSTANTIATED_BY_TIMELINE;
             // Qualified because pennon_display has a set_name as well, which the argument types
             // would bring into an unqualified lookup; the one wanted here applies the script
             // rule.
             return error_of(display::set_name(ctx, s, w("x").as_wstr()));
         },
         "IllegalOperationError", "Error #2078: The name property of a Timeline-placed object cannot be modified."},
        {"metaData = null", [](auto& ctx, auto& r) { return error_of(set_meta_data(ctx, r, std::nullopt)); },
         "TypeError", "Error #2007: Parameter metaData must be non-null."},
        {"hitTestObject(null)", [](auto&, auto& r) { return error_of(hit_test_object(r, std::nullopt)); }, "TypeError",
         "Error #2007: Parameter obj must be non-null."},
        {"localToGlobal(null)", [](auto&, auto& r) { return error_of(local_to_global(r, std::nullopt)); }, "TypeError",
         "Error #2007: Parameter point must be non-null."},
        {"globalToLocal(null)", [](auto&, auto& r) { return error_of(global_to_local(r, std::nullopt)); }, "TypeError",
         "Error #2007: Parameter point must be non-null."},
        // Containers.
        {"addChild(null)", [](auto& ctx, auto& r) { return error_of(add_child(ctx, r, std::nullopt)); }, "TypeError",
         "Error #2007: Parameter child must be non-null."},
        {"addChildAt(child, numChildren + 1)",
         [](auto& ctx, auto& r) { return error_of(add_child_at(ctx, sprite(ctx, r), sprite(ctx, r), 1)); },
         "RangeError", "Error #2006: The supplied index is out of bounds."},
        {"addChild(itself)",
         [](auto& ctx, auto& r) {
             // One sprite is both receiver and child, so it has to be made first; two calls of
             // sprite() would give two different objects.
             auto s = sprite(ctx, r);
             return error_of(add_child(ctx, s, s));
         },
         "ArgumentError", "Error #2024: An object cannot be added as a child of itself."},
        {"addChild(its parent)",
         [](auto& ctx, auto& r) {
             // The first add has to succeed to make the chain: parent holds child, and putting
             // parent into child would then close a loop in the tree.
             auto parent = sprite(ctx, r), child = sprite(ctx, r);
             (void)add_child(ctx, parent, child);
             return error_of(add_child(ctx, child, parent));
         },
         "ArgumentError",
         "Error #2150: An object cannot be added as a child to one of it's children (or children's children, etc.)."},
        {"addChild(the stage)",
         [](auto& ctx, auto& r) { return error_of(add_child(ctx, sprite(ctx, r), pennon_display::stage_of(ctx))); },
         "ArgumentError", "Error #3783: A Stage object cannot be added as the child of another object."},
        {"addChild(AVM1 content) under a SWF 10 root",
         [](auto& ctx, auto& r) {
             // The clip is given a version 8 movie of its own, whereas sprite() would take over
             // the root's movie and so make ordinary content.
             auto avm1 = pennon_display::make_object(ctx.mc, Kind::MovieClip,
                                                     pennon_display::testing::make_movie(ctx.mc, 8, false));
             return error_of(add_child(ctx, sprite(ctx, r), avm1));
         },
         "ArgumentError",
         "Error #2180: It is illegal to move AVM1 content (AS1 or AS2) to a different part of the displayList when "
         "it has been loaded into AVM2 (AS3) content."},
        {"removeChild(not a child)",
         [](auto& ctx, auto& r) { return error_of(display::remove_child(ctx, sprite(ctx, r), sprite(ctx, r))); },
         "ArgumentError", "Error #2025: The supplied DisplayObject must be a child of the caller."},
        {"removeChild during its own removal",
         [](auto& ctx, auto& r) {
             // The child must really be attached, as otherwise the removal would fail with #2025
             // for a stranger and never reach the check meant here.
             auto parent = sprite(ctx, r), child = sprite(ctx, r);
             (void)add_child(ctx, parent, child);
             // Stands for a removal that is still under way. The removal is then refused instead
             // of being started a second time inside itself.
             child.base_mut().flags |= pennon_display::flag::IN_REMOVAL;
             return error_of(display::remove_child(ctx, parent, child));
         },
         "Error", "Error #2094: Event dispatch recursion overflow."},
        {"getObjectsUnderPoint(null)",
         [](auto& ctx, auto& r) { return error_of(objects_under_point(ctx, r, std::nullopt)); }, "TypeError",
         "Error #2007: Parameter point must be non-null."},
        // Interactive objects and bitmaps.
        {"tabIndex = -2", [](auto&, auto& r) { return error_of(set_tab_index(r, -2)); }, "RangeError",
         "Error #2027: Parameter tabIndex must be a non-negative number; got -2."},
        // Movie clips.
        {"addFrameScript()", [](auto&, auto&) { return error_of(check_frame_script_arguments(0)); }, "ArgumentError",
         "Error #2001: Too few arguments were specified; got 0, 1 expected."},
        {"addFrameScript(0)", [](auto&, auto&) { return error_of(check_frame_script_arguments(1)); }, "ArgumentError",
         "Error #2001: Too few arguments were specified; got 1, 2 expected."},
        {"gotoAndStop(\"main\", \"Nowhere\")",
         [](auto& ctx, auto& r) { return error_of(goto_and_stop(ctx, r, F::of_text(w("main")), w("Nowhere"), 11)); },
         "ArgumentError", "Error #2108: Scene Nowhere was not found."},
        {"gotoAndStop(\"main\", \"Intro\")",
         [](auto& ctx, auto& r) { return error_of(goto_and_stop(ctx, r, F::of_text(w("main")), w("Intro"), 11)); },
         "ArgumentError", "Error #2109: Frame label main not found in scene Intro."},
        {"gotoAndStop(\"gone\") from SWF 11",
         [](auto& ctx, auto& r) { return error_of(goto_and_stop(ctx, r, F::of_text(w("gone")), std::nullopt, 11)); },
         "ArgumentError", "Error #2109: Frame label gone not found in scene gone."},
        // The stage.
        {"scaleMode = \"no scale\"",
         [](auto& ctx, auto&) { return error_of(set_scale_mode_from_script(ctx, w("no scale").as_wstr())); },
         "ArgumentError", "Error #2008: Parameter scaleMode must be one of the accepted values."},
        {"displayState = null",
         [](auto& ctx, auto&) { return error_of(set_display_state_from_script(ctx, w("null").as_wstr())); },
         "ArgumentError", "Error #2008: Parameter displayState must be one of the accepted values."},
    };
    // The goto rows pass 11 themselves, and the missing label depends on it: with 10 the same call
    // would succeed and go to frame 1.
    TimelinePlayer p(scened_movie(11));
    for (const auto& row : rows) {
        p.run([&](UpdateContext& ctx) {
            // A successful operation shows up twice, once from error_of and again when the default
            // error is compared with the row.
            ApiError e = row.run(ctx, p.root());
            // Both sides are C strings, so they are compared by content; a plain equality check
            // would compare the pointers.
            EXPECT_STREQ(api_error_class_name(e.cls), row.cls) << row.operation;
            EXPECT_EQ(e.message_utf8(), row.message) << row.operation;
        });
    }
}

// Bitmap and pixel-snapping names are exact; the stage's settings ignore case.
TEST(ErrorTable, PixelSnappingNamesAreExactAndStageNamesIgnoreCase) {
    EXPECT_EQ(pixel_snapping_from_name(w("auto").as_wstr()), 1);
    // A different capital is enough for a refusal, and the result is an empty optional, not a
    // default mode.
    EXPECT_EQ(pixel_snapping_from_name(w("Auto").as_wstr()), std::nullopt);
    EXPECT_EQ(pixel_snapping_from_name(w("null").as_wstr()), std::nullopt);
    // The stage names are compared without regard to ASCII case, so text in capitals still finds
    // its mode.
    EXPECT_EQ(scale_mode_from_name(w("NOSCALE").as_wstr()), pennon_core::StageScaleMode::NoScale);
    EXPECT_EQ(quality_from_name(w("8X8LINEAR").as_wstr()), pennon_core::StageQuality::High8x8Linear);
    // Reading a setting back gives the canonical name, which need not be the text that was set:
    // "8X8LINEAR" is accepted as High8x8Linear, and that value is answered as "8X8".
    EXPECT_EQ(quality_name(pennon_core::StageQuality::High8x8Linear), "8X8");
}

}  // namespace
}  // namespace pennon_core::avm2::flash::display::testing::error_table_test
