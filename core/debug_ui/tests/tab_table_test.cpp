// The display object window's tabs per kind: the pure table over every kind,
// then the test movie's objects of the kinds a haxe movie makes.
#include <gtest/gtest.h>

#include "core/debug_ui/tab_row.hpp"
#include "debug_ui_fixture.hpp"

namespace pennon_debug_ui::tab_table_test {
namespace {

using pennon_display::Kind;

// Keeps only the label texts, in row order, so one comparison with a list checks the names, their
// count and their order together. The panels are dropped here, which is why the table test
// compares them on their own at its end.
std::vector<std::string> labels(const std::vector<Tab>& tabs) {
    std::vector<std::string> out;
    for (const auto& t : tabs) out.push_back(t.label);
    return out;
}

// The rows are written out in full instead of being built from rules, so a change of order shows
// up as a plain difference of two lists. Position and Display open each row and Preview closes it;
// whatever a kind adds stands between them.
TEST(DebugTabTable, EveryKindWithAndWithoutChildren) {
    using L = std::vector<std::string>;
    struct Case {
        Kind kind;
        L no_children, three_children;
    };
    const L plain = {"Position", "Display", "Preview"};
    // Where the two columns differ, the second has "Children (3)" just before Preview, and the
    // first has no Children tab at all instead of a "Children (0)". Where they are equal, as for
    // Avm2Button, the count must leave the row alone. The table is kept by hand: a kind added to
    // the enum is not covered until it gets a row here.
    const Case cases[] = {
        {Kind::Stage,
         {"Position", "Display", "Interactive", "Stage", "Preview"},
         {"Position", "Display", "Interactive", "Stage", "Children (3)", "Preview"}},
        {Kind::Bitmap, {"Position", "Display", "Bitmap", "Preview"}, {"Position", "Display", "Bitmap", "Preview"}},
        {Kind::Avm1Button,
         {"Position", "Display", "Interactive", "Preview"},
         {"Position", "Display", "Interactive", "Children (3)", "Preview"}},
        {Kind::Avm2Button,
         {"Position", "Display", "Interactive", "Avm2Button", "Preview"},
         {"Position", "Display", "Interactive", "Avm2Button", "Preview"}},
        {Kind::EditText,
         {"Position", "Display", "Interactive", "EditText", "Preview"},
         {"Position", "Display", "Interactive", "EditText", "Preview"}},
        {Kind::TextLine,
         {"Position", "Display", "Interactive", "Preview"},
         {"Position", "Display", "Interactive", "Preview"}},
        {Kind::Graphic, plain, plain},
        {Kind::MorphShape, plain, plain},
        {Kind::MovieClip,
         {"Position", "Display", "Interactive", "MovieClip", "Preview"},
         {"Position", "Display", "Interactive", "MovieClip", "Children (3)", "Preview"}},
        {Kind::Text, plain, plain},
        {Kind::Video, plain, plain},
        {Kind::LoaderDisplay,
         {"Position", "Display", "Interactive", "Preview"},
         {"Position", "Display", "Interactive", "Children (3)", "Preview"}},
    };
    // The checks below report the same two source lines for each kind, so the trace is what tells
    // which kind failed.
    for (const auto& c : cases) {
        SCOPED_TRACE(pennon_display::kind_name(c.kind));
        EXPECT_EQ(labels(tabs_for_kind(c.kind, 0)), c.no_children);
        // Only containers count children; a leaf given a count ignores it.
        EXPECT_EQ(labels(tabs_for_kind(c.kind, 3)), c.three_children);
    }
    // Each label selects its own panel.
    const auto stage = tabs_for_kind(Kind::Stage, 2);
    // The tab labelled "Stage" selects KindSpecific: the label varies with the kind while the
    // panel value is shared.
    const std::vector<pennon_core::Panel> panels = {pennon_core::Panel::Position,    pennon_core::Panel::Display,
                                                    pennon_core::Panel::Interactive, pennon_core::Panel::KindSpecific,
                                                    pennon_core::Panel::Children,    pennon_core::Panel::Preview};
    // Stops the test on a length mismatch, because the loop below indexes the row by the length of
    // the expected list.
    ASSERT_EQ(stage.size(), panels.size());
    for (std::size_t i = 0; i < panels.size(); ++i) EXPECT_EQ(stage[i].panel, panels[i]);
}

using DebugTabsOfMovie = testing::DebugUiTest;

// Goes through tabs_for, which takes a live object, so the kind and the number of children come
// from the movie and not from arguments as in the table test.
TEST_F(DebugTabsOfMovie, ObjectsOfTheHaxeMovie) {
    with_ctx([&](pennon_core::UpdateContext& ctx) {
        using L = std::vector<std::string>;
        EXPECT_EQ(labels(tabs_for(named(ctx, "heroSprite"))),
                  (L{"Position", "Display", "Interactive", "MovieClip", "Children (1)", "Preview"}));
        EXPECT_EQ(labels(tabs_for(named(ctx, "group"))),
                  (L{"Position", "Display", "Interactive", "MovieClip", "Children (2)", "Preview"}));
        EXPECT_EQ(labels(tabs_for(named(ctx, "picture"))), (L{"Position", "Display", "Bitmap", "Preview"}));
        EXPECT_EQ(labels(tabs_for(named(ctx, "label"))),
                  (L{"Position", "Display", "Interactive", "EditText", "Preview"}));
        EXPECT_EQ(labels(tabs_for(named(ctx, "pressMe"))),
                  (L{"Position", "Display", "Interactive", "Avm2Button", "Preview"}));
        // The third argument makes "group" the place to look in, since this object lies inside it
        // and not directly in the root.
        EXPECT_EQ(labels(tabs_for(named(ctx, "other", named(ctx, "group")))), (L{"Position", "Display", "Preview"}));
        const auto stage = *pennon_display::stage_of(ctx);
        EXPECT_EQ(labels(tabs_for(stage)),
                  (L{"Position", "Display", "Interactive", "Stage", "Children (1)", "Preview"}));
    });
}

}  // namespace
}  // namespace pennon_debug_ui::tab_table_test
