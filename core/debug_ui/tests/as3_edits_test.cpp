// Edits through the debug windows on the haxe movie (EditsMovie.hx: the
// debug test movie with an input and an HTML field, on a timeline of six
// frames in two scenes) against the copy EditsScripted.hx, whose script
// makes the same change: display, focus and text edits, and the movie clip
// tab's play, stop, step and goto from the frame table. After each edit the
// next frame of the edited player is the copy's.
#include <gtest/gtest.h>

#include "edit_comparison_fixture.hpp"
#include "haxe_timeline_movie.hpp"
#include "testlib/files/temp_folder.hpp"

namespace pennon_debug_ui::as3_edits_test {
namespace {

using pennon_core::Panel;

class DebugAs3Edits : public testing::EditComparisonTest,
                      public ::testing::WithParamInterface<testing::EditCase<DebugAs3Edits>> {
public:
    // Haxe's movies on a timeline of six frames.
    std::filesystem::path on_timeline(const char* movie) {
        const auto out = folder.path / movie;
        EXPECT_TRUE(testing::write_haxe_on_timeline(std::filesystem::path(DEBUG_UI_FIXTURES) / movie, out)) << movie;
        return out;
    }
    std::filesystem::path movie_path() override { return on_timeline("EditsMovie.swf"); }
    static pennon_loading::testing::HeadlessOptions options_for(const std::filesystem::path& movie) {
        pennon_loading::testing::HeadlessOptions options;
        options.movie = movie;
        options.avm2 = [] { return pennon_avm2_flash::make_avm2_side(); };
        return options;
    }
    void SetUp() override {
        EditComparisonTest::SetUp();
        if (HasFatalFailure()) return;
        auto scripted = options_for(on_timeline("EditsScripted.swf"));
        scripted.parameters = {{"edit", GetParam().name}};
        open_copy(scripted);
        if (HasFatalFailure()) return;
        open_plain(options_for(folder.path / "EditsMovie.swf"));
    }

    testlib::TempFolder folder{"debug-ui-as3-edits"};
};

TEST_P(DebugAs3Edits, TheNextFrameIsTheScriptedCopys) {
    const auto& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(c.edit(*this));
    expect_next_frame_as_scripted(c.then, c.changes_picture, c.name);
}

using Case = testing::EditCase<DebugAs3Edits>;

const Case kAs3EditCases[] = {
    {"visible",
     [](DebugAs3Edits& t) {
         const auto name = t.open("heroSprite", Panel::Display);
         t.click(name, {"##display", "Visible"});
     }},
    {"blend",
     [](DebugAs3Edits& t) {
         const auto name = t.open("heroSprite", Panel::Display);
         ASSERT_TRUE(t.choose(name, t.item_id(name, {"##display", "##blend"}), "Difference"));
     }},
    {"cache",
     [](DebugAs3Edits& t) {
         const auto name = t.open("group", Panel::Display);
         t.click(name, {"##display", "Enabled##cache"});
     },
     // A cached group draws as it did.
     false},
    {"focus",
     [](DebugAs3Edits& t) {
         const auto name = t.open("entry", Panel::Interactive);
         t.click(name, {"##interactive", "Focus"});
     }},
    {"tab_index",
     [](DebugAs3Edits& t) {
         const auto name = t.open("entry", Panel::Interactive);
         t.click(name, {"##interactive", "##has_tab_index"});
         // From 0, four points at a quarter each.
         ASSERT_TRUE(t.drag_item(name, t.item_id(name, {"##interactive", "##tab_index"}), 4.0f));
     },
     // Tab then goes to the field alone rather than to the button first in the automatic order.
     true, testing::press_tab},
    {"text", [](DebugAs3Edits& t) { t.set_html("label", "changed"); }},
    {"html", [](DebugAs3Edits& t) { t.set_html("notes", "<p><i>new</i> notes</p>"); }},
    {"autosize",
     [](DebugAs3Edits& t) {
         const auto name = t.open("notes", Panel::KindSpecific);
         ASSERT_TRUE(t.choose(name, t.item_id(name, {"##edit_text", "##autosize"}), "Left"));
     }},
    {"scroll",
     [](DebugAs3Edits& t) {
         const auto name = t.open("notes", Panel::KindSpecific);
         // From line 1, eight points at a quarter line each.
         ASSERT_TRUE(t.drag_item(name, t.item_id(name, {"##edit_text", "##vscroll"}), 8.0f));
     }},
    {"hscroll",
     [](DebugAs3Edits& t) {
         const auto name = t.open("entry", Panel::KindSpecific);
         ASSERT_TRUE(t.drag_item(name, t.item_id(name, {"##edit_text", "##hscroll"}), 10.0f));
     }},
    {"stop",
     [](DebugAs3Edits& t) {
         const auto name = t.open(nullptr, Panel::KindSpecific);
         t.click(name, {"##movieclip", "Stop"});
     }},
    {"step",
     [](DebugAs3Edits& t) {
         // Two frames on: the next frame shows one the movie would not have reached.
         const auto name = t.open(nullptr, Panel::KindSpecific);
         t.click(name, {"##movieclip", "Next"});
         t.click(name, {"##movieclip", "Next"});
     }},
    {"play",
     [](DebugAs3Edits& t) {
         const auto name = t.open("wheel", Panel::KindSpecific);
         t.click(name, {"##movieclip", "Play"});
     }},
    {"goto_label", [](DebugAs3Edits& t) { t.goto_from_frame_table("Label", 1 /* middle */, 4, "Stop"); }},
    {"goto_scene", [](DebugAs3Edits& t) { t.goto_from_frame_table("Scene", 1 /* Ending */, 4, "Play"); }},
};

INSTANTIATE_TEST_SUITE_P(Haxe, DebugAs3Edits, ::testing::ValuesIn(kAs3EditCases),
                         testing::edit_case_name<DebugAs3Edits>);

}  // namespace
}  // namespace pennon_debug_ui::as3_edits_test
