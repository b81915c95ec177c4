// Display-object properties as scripts set them: stored values and cache
// invalidation, names, nine-slice grids, scroll rectangles, backgrounds,
// hit tests, coordinate conversions and bounds.
#include <cmath>

#include "core/avm2/flash/display/logic/interactive_rules.hpp"
#include "core/avm2/flash/display/logic/object_rules.hpp"
#include "core/avm2/flash/display/logic/tests/common.hpp"
#include "testlib/logs/log_lines.hpp"

namespace pennon_core::avm2::flash::display::testing::object_rules_test {
namespace {

namespace api = pennon_core::avm2::flash::display;
namespace flag = pennon_display::flag;

bool invalid(const DisplayObject& o) { return o.base().has(flag::CACHE_INVALIDATED); }

// Each setter acts on leaf, and the marks are looked for on its parent mid and on mid's parent
// top. A change must therefore travel up the whole chain, and a write that stores the same value
// must leave both ancestors unmarked.
TEST(DisplayObjectRules, SettersInvalidateAncestorsOnlyWhenTheValueChanges) {
    TimelinePlayer p(scened_movie(10));
    p.run([&](UpdateContext& ctx) {
        auto top = sprite(ctx, p.root()), mid = sprite(ctx, p.root()), leaf = square(ctx, p.root(), 10);
        pennon_display::insert_at_index(ctx, top, mid, 0);
        pennon_display::insert_at_index(ctx, mid, leaf, 0);
        // Clears the mark on all three objects. Without this before every case, a mark left by a
        // changing case would still be there when a "the same" case expects none.
        auto settle = [&] {
            for (const auto& o : {top, mid, leaf}) o.base_mut().flags &= ~flag::CACHE_INVALIDATED;
        };
        struct Case {
            const char* what;
            std::function<void()> set;
            bool invalidates;
        };
        // The rows run in order and share leaf, so each "the same" row relies on the row before
        // it. Sameness is judged on the stored value: 3 pixels is 60 twips, and 3.01 pixels is
        // 60.2, cut to 60 as well. Likewise 0x1FF0000 and 0xFF0000 are one colour, because bits
        // above the low 24 are dropped.
        const Case cases[] = {
            {"alpha changed", [&] { api::set_alpha(leaf, 0.5); }, true},
            {"alpha the same", [&] { api::set_alpha(leaf, 0.5); }, false},
            {"x changed", [&] { api::set_x_pixels(leaf, 3); }, true},
            {"x the same", [&] { api::set_x_pixels(leaf, 3.01); }, false},
            {"blend mode changed", [&] { ASSERT_TRUE(api::set_blend_mode(leaf, w("multiply"))); }, true},
            {"blend mode the same", [&] { ASSERT_TRUE(api::set_blend_mode(leaf, w("multiply"))); }, false},
            {"background set", [&] { api::set_opaque_background(leaf, 0x1FF0000); }, true},
            {"background the same colour", [&] { api::set_opaque_background(leaf, 0xFF0000); }, false},
            {"background cleared", [&] { api::set_opaque_background(leaf, std::nullopt); }, true},
            {"no background cleared", [&] { api::set_opaque_background(leaf, std::nullopt); }, false},
        };
        for (const auto& c : cases) {
            settle();
            c.set();
            EXPECT_EQ(invalid(mid), c.invalidates) << c.what;
            EXPECT_EQ(invalid(top), c.invalidates) << c.what;
        }
        // The walk stops at the first ancestor already marked.
        settle();
        top.base_mut().flags |= flag::CACHE_INVALIDATED;
        mid.base_mut().flags |= flag::CACHE_INVALIDATED;
        api::set_alpha(leaf, 0.25);
        EXPECT_TRUE(invalid(mid));
    });
}

TEST(DisplayObjectRules, StoredValuesReadBack) {
    TimelinePlayer p(scened_movie(10));
    p.run([&](UpdateContext& ctx) {
        auto o = square(ctx, p.root(), 10);
        struct Case {
            double alpha, read;
        };
        // Alpha is kept in steps of 1/256, so the reading can differ from what was set. 0.001 ×
        // 256 is 0.256, cut to 0; 200 × 256 passes the signed 16-bit range and is held at 32767,
        // which reads as 127.99609375. Negative alpha is kept, and NaN becomes 0.
        for (auto c : {Case{0.5, 0.5}, Case{0.001, 0}, Case{200, 127.99609375}, Case{-0.5, -0.5}, Case{NAN, 0}}) {
            api::set_alpha(o, c.alpha);
            EXPECT_DOUBLE_EQ(api::alpha(o), c.read) << c.alpha;
        }
        // 0.07 pixels is 1.4 twips, cut to 1 twip, which reads back as 0.05.
        api::set_x_pixels(o, 0.07);
        EXPECT_DOUBLE_EQ(api::x_pixels(o), 0.05);
        api::set_x_pixels(o, NAN);
        EXPECT_DOUBLE_EQ(api::x_pixels(o), 0);
        // 270 degrees is brought into range as 270 − 360 = −90, so a script does not read back the
        // number it wrote.
        api::set_rotation(o, 270);
        EXPECT_NEAR(api::rotation(o), -90, 1e-9);
        api::set_scale_x(o, 2);
        EXPECT_NEAR(api::scale_x(o), 2, 1e-9);
        // The reference width is read after the rotation and scale have been applied, so the check
        // compares like with like and needs no fixed number.
        const double width = pennon_display::width(o);
        api::set_width(o, -5);
        api::set_width(o, NAN);
        EXPECT_DOUBLE_EQ(pennon_display::width(o), width) << "negative and NaN sizes are ignored";
        // The top byte is dropped when the colour is stored, so a script reads back 24 bits.
        api::set_opaque_background(o, 0xFFFFFFFFu);
        EXPECT_EQ(api::opaque_background(o), 0xFFFFFFu);
        ASSERT_TRUE(api::set_blend_mode(o, w("shader")));
        EXPECT_EQ(api::blend_mode(o), "shader");

        EXPECT_FALSE(api::cache_as_bitmap(o));
        api::set_cache_as_bitmap(o, true);
        EXPECT_TRUE(api::cache_as_bitmap(o));
        api::set_cache_as_bitmap(o, false);
        EXPECT_FALSE(api::cache_as_bitmap(o));

        // The text "null" is an ordinary name here and is stored letter for letter, not taken as a
        // missing value.
        ASSERT_TRUE(api::set_name(ctx, o, w("null").as_wstr()));
        EXPECT_EQ(*o.base().name, w("null"));
        // When the square is a Graphic, the root takes the index in its place. The next line reads
        // the root, so this check relies on the square being one.
        ASSERT_TRUE(api::set_tab_index(o.kind() == Kind::Graphic ? p.root() : o, 5));
        EXPECT_EQ(api::tab_index(p.root()), 5);
        ASSERT_TRUE(api::set_tab_index(p.root(), -1));
        EXPECT_EQ(api::tab_index(p.root()), -1);
        // Null reads back as no value, while Other reads back as false; the two must stay
        // distinct.
        api::set_focus_rect(p.root(), FocusRectValue::Null);
        EXPECT_EQ(api::focus_rect(p.root()), std::nullopt);
        api::set_focus_rect(p.root(), FocusRectValue::Other);
        EXPECT_EQ(api::focus_rect(p.root()), false);
    });
}

// Names are matched with case, so "Normal" fails with error 2008 and the mode set before it stays
// in force. The log is compared as a whole, which also shows that the accepted name "add" writes
// no line.
TEST(DisplayObjectRules, UnknownBlendModeIsLoggedAndChangesNothing) {
    pennon::testing::LogLines log("pennon_core::avm2::globals::flash::display::display_object");
    TimelinePlayer p(scened_movie(10));
    p.run([&](UpdateContext& ctx) {
        auto o = square(ctx, p.root(), 10);
        ASSERT_TRUE(api::set_blend_mode(o, w("add")));
        EXPECT_EQ(api::set_blend_mode(o, w("Normal")).error().code, 2008u);
        EXPECT_EQ(api::blend_mode(o), "add");
    });
    EXPECT_EQ(log.lines(), std::vector<std::string>{"Unknown blend mode Normal"});
}

// The sprite gets its bounds from the 40-pixel square inside it, so a valid grid needs edges
// strictly between 0 and 40 on both axes. For example, x 10 with width 30 ends at 40 and is
// refused.
TEST(DisplayObjectRules, ScaleNineGridMustLieStrictlyInsideTheBounds) {
    TimelinePlayer p(scened_movie(10));
    p.run([&](UpdateContext& ctx) {
        auto s = sprite(ctx, p.root());
        auto shape = square(ctx, p.root(), 40);
        pennon_display::insert_at_index(ctx, s, shape, 0);
        struct Case {
            PixelRect grid;
            bool accepted;
        };
        const Case cases[] = {
            {{10, 10, 20, 20}, true},         {{0, 10, 20, 20}, false},   // touches the left edge
            {{10, 10, 30, 20}, false},                                    // touches the right edge
            {{10, 10, 0, 20}, false},         {{10, 10, 20, -1}, false},  // no size
            {{10.9, 10.9, 20.5, 20.5}, true},                             // whole pixels, cut
        };
        // The order of the rows matters: the fractional grid comes last and is accepted, so it is
        // the one still stored when the grid is read after the loop.
        for (const auto& c : cases) {
            auto r = api::set_scale9_grid(s, c.grid);
            EXPECT_EQ(r.has_value(), c.accepted) << c.grid.x << "," << c.grid.width;
        }
        auto grid = api::scale9_grid(s);
        ASSERT_TRUE(grid);
        EXPECT_EQ(grid->x_min.get(), 200);
        EXPECT_EQ(grid->x_max.get(), 600) << "10.9 and 20.5 cut to 10 and 20: pixels 10 to 30";
        ASSERT_TRUE(api::set_scale9_grid(s, std::nullopt));
        EXPECT_EQ(api::scale9_grid(s), std::nullopt);
        // This new sprite has no children and so no bounds for a grid to lie in. The same 1 by 1
        // grid at (1, 1) would fit within the square used above.
        EXPECT_EQ(api::set_scale9_grid(sprite(ctx, p.root()), PixelRect{1, 1, 1, 1}).error().code, 2004u)
            << "an object without bounds";
    });
}

TEST(DisplayObjectRules, ScrollRectIsOnWholePixelsAndNullClearsIt) {
    TimelinePlayer p(scened_movie(10));
    p.run([&](UpdateContext& ctx) {
        auto o = sprite(ctx, p.root());
        // Ties go to the even pixel: 10.5 becomes 10, or 200 twips, while 11.5 below becomes 12,
        // or 240 twips. Two inputs are needed, since rounding halves down would also pass the
        // first.
        api::set_scroll_rect(o, PixelRect{10.5, 0, 20, 20});
        ASSERT_TRUE(api::scroll_rect(o));
        EXPECT_EQ(api::scroll_rect(o)->x_min.get(), 200);
        api::set_scroll_rect(o, PixelRect{11.5, 0, 20, 20});
        EXPECT_EQ(api::scroll_rect(o)->x_min.get(), 240);
        api::set_scroll_rect(o, std::nullopt);
        EXPECT_EQ(api::scroll_rect(o), std::nullopt);
    });
}

TEST(DisplayObjectRules, HitTestsConversionsAndBounds) {
    TimelinePlayer p(scened_movie(10));
    p.run([&](UpdateContext& ctx) {
        // The layout behind the numbers below: holder sits at (100, 50) with scale 2, a covers 0
        // to 10 inside it and b covers 10 to 20 across. On the stage, a therefore spans x 100 to
        // 120 and y 50 to 70.
        auto stage = *pennon_display::stage_of(ctx);
        auto holder = sprite(ctx, p.root());
        pennon_display::insert_at_index(ctx, p.root(), holder, 0);
        api::set_x_pixels(holder, 100);
        api::set_y_pixels(holder, 50);
        api::set_scale_x(holder, 2);
        api::set_scale_y(holder, 2);
        auto a = square(ctx, p.root(), 10), b = square(ctx, p.root(), 10);
        pennon_display::insert_at_index(ctx, holder, a, 0);
        pennon_display::insert_at_index(ctx, holder, b, 1);
        api::set_x_pixels(b, 10);  // shares an edge with a

        // The point is scaled first and then moved: 10 × 2 + 100 = 120 and 5 × 2 + 50 = 60. The
        // reverse conversion below must undo exactly this.
        auto g = api::local_to_global(a, PixelPoint{10, 5}).value();
        EXPECT_DOUBLE_EQ(g.x, 120);
        EXPECT_DOUBLE_EQ(g.y, 60);
        auto l = api::global_to_local(a, PixelPoint{120, 60}).value();
        EXPECT_DOUBLE_EQ(l.x, 10);
        EXPECT_DOUBLE_EQ(l.y, 5);

        EXPECT_TRUE(api::hit_test_object(a, b).value()) << "touching edges count";
        // The last argument chooses between the shape and the bounding box. (110, 60) lies inside
        // both for a square, and x 99 is one pixel left of the box.
        EXPECT_TRUE(api::hit_test_point(ctx, a, 110, 60, false));
        EXPECT_TRUE(api::hit_test_point(ctx, a, 110, 60, true));
        EXPECT_FALSE(api::hit_test_point(ctx, a, 99, 60, false));

        // This sprite is never inserted under the root. The shape test then fails even for a point
        // inside the square, while the bounding-box test still answers from the coordinates alone.
        auto off_stage = sprite(ctx, p.root());
        auto shape = square(ctx, p.root(), 10);
        pennon_display::insert_at_index(ctx, off_stage, shape, 0);
        EXPECT_FALSE(api::hit_test_point(ctx, shape, 5, 5, true)) << "not on the stage";
        EXPECT_TRUE(api::hit_test_point(ctx, shape, 5, 5, false));

        // With no target space the bounds are in holder's own coordinates, so its scale and
        // position do not count: the two squares end at 20 pixels, or 400 twips. Measured in the
        // stage's space, a runs from 100 to 120 pixels, or 2000 to 2400 twips.
        auto bounds = api::bounds_for_script(holder, std::nullopt, true);
        EXPECT_EQ(bounds.x_max.get(), 400);
        auto in_stage = api::bounds_for_script(a, stage, true);
        EXPECT_EQ(in_stage.x_min.get(), 2000);
        EXPECT_EQ(in_stage.x_max.get(), 2400);
        auto empty = api::bounds_for_script(sprite(ctx, p.root()), std::nullopt, false);
        EXPECT_EQ(empty, (Rect{})) << "empty bounds are (0, 0, 0, 0)";

        // A space that cannot be inverted gives the point back on whole twips.
        api::set_scale_x(holder, 0);
        // A zero scale leaves holder's matrix without an inverse. The point is still cut to twips:
        // 7.03 × 20 = 140.6 becomes 140, which reads as 7.0.
        auto same = api::global_to_local(a, PixelPoint{7.03, 1}).value();
        EXPECT_DOUBLE_EQ(same.x, 7.0);
    });
}

// The root's parent is the stage, and the stage counts as its own stage. A sprite that was created
// but not inserted has neither a stage nor a script root.
TEST(DisplayObjectRules, ParentStageAndScriptRoot) {
    TimelinePlayer p(scened_movie(10));
    p.run([&](UpdateContext& ctx) {
        auto stage = *pennon_display::stage_of(ctx);
        auto child = sprite(ctx, p.root());
        pennon_display::insert_at_index(ctx, p.root(), child, 0);
        EXPECT_EQ(api::parent_for_script(child), p.root());
        EXPECT_EQ(api::parent_for_script(p.root()), stage);
        EXPECT_EQ(api::stage_for_script(child), stage);
        EXPECT_EQ(api::stage_for_script(stage), stage);
        EXPECT_EQ(api::script_root(child), p.root());
        auto loose = sprite(ctx, p.root());
        EXPECT_EQ(api::stage_for_script(loose), std::nullopt);
        EXPECT_EQ(api::script_root(loose), std::nullopt);
    });
}

TEST(InteractiveRules, DragConstraintsAreOrderedAndCutNotRounded) {
    // A negative width swaps the edges: x runs from 10 to 10 − 5 = 5, so it is stored as 5 to 10
    // pixels, or 100 to 200 twips. Y runs from 10 to 30.
    Rect r = drag_constraint(PixelRect{10, 10, -5, 20});
    EXPECT_EQ(r, (Rect{swf::Twips{100}, swf::Twips{200}, swf::Twips{200}, swf::Twips{600}}));
    // 10.03 × 20 is 200.6, which rounding would turn into 201. Unlike scroll rectangles, drag
    // limits are not brought to whole pixels.
    EXPECT_EQ(drag_constraint(PixelRect{10.03, 0, 0, 0}).x_min.get(), 200);
    EXPECT_EQ(drag_constraint(std::nullopt), pennon_display::invalid_rect());
}

}  // namespace
}  // namespace pennon_core::avm2::flash::display::testing::object_rules_test
