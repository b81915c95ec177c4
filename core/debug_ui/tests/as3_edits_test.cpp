// Edits through the debug windows on the haxe movie (EditsMovie.hx: the
// debug test movie with an input and an HTML field) against the copy
// EditsScripted.hx, whose script makes the same change: after each edit the
// next frame of the edited player is the copy's.
#include <gtest/gtest.h>

#include "edit_comparison_fixture.hpp"

namespace pennon_debug_ui {
namespace {

using pennon_core::Panel;

class As3Edits : public testing::EditComparisonTest, public ::testing::WithParamInterface<testing::EditCase<As3Edits>> {
public:
    using EditComparisonTest::choose;
    using EditComparisonTest::drag_item;
    using EditComparisonTest::item_id;

    std::filesystem::path movie_path() override { return std::filesystem::path(DEBUG_UI_FIXTURES) / "EditsMovie.swf"; }
    static pennon_loading::testing::HeadlessOptions options_for(const char* movie) {
        pennon_loading::testing::HeadlessOptions options;
        options.movie = std::filesystem::path(DEBUG_UI_FIXTURES) / movie;
        options.avm2 = [] { return pennon_avm2_flash::make_avm2_side(); };
        return options;
    }
    void SetUp() override {
        EditComparisonTest::SetUp();
        if (HasFatalFailure()) return;
        auto scripted = options_for("EditsScripted.swf");
        scripted.parameters = {{"edit", GetParam().name}};
        open_copy(scripted);
        if (HasFatalFailure()) return;
        open_plain(options_for("EditsMovie.swf"));
    }

    // The window of the root's child of that name, on the panel; tall
    // enough for the text field tab's sections.
    std::string open(const char* child, Panel panel) {
        DisplayObject object;
        with_ctx([&](UpdateContext& ctx) { object = named(ctx, child); });
        const auto name = open_window_on(object, panel);
        ImGui::SetWindowSize(name.c_str(), ImVec2(600, 1000));
        frame();
        return name;
    }
    void click(const std::string& name, std::initializer_list<const char*> path) {
        ASSERT_TRUE(click_item(name, item_id(name, path))) << *std::rbegin(path);
    }
    // The "HTML Text" section opened, its editor typed over, then "Set".
    void set_html(const char* child, const std::string& text) {
        const auto name = open(child, Panel::KindSpecific);
        click(name, {"HTML Text"});
        ASSERT_TRUE(type_over(name, item_id(name, {"##html"}), text));
        EXPECT_EQ(ui().display_objects.begin()->second.html_text_buffer, text);
        click(name, {"Set"});
    }
};

TEST_P(As3Edits, TheNextFrameIsTheScriptedCopys) {
    const auto& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(c.edit(*this));
    expect_next_frame_as_scripted(c.then, c.changes_picture, c.name);
}

using Case = testing::EditCase<As3Edits>;

const Case kAs3EditCases[] = {
    {"visible",
     [](As3Edits& t) {
         const auto name = t.open("heroSprite", Panel::Display);
         t.click(name, {"##display", "Visible"});
     }},
    {"blend",
     [](As3Edits& t) {
         const auto name = t.open("heroSprite", Panel::Display);
         ASSERT_TRUE(t.choose(name, t.item_id(name, {"##display", "##blend"}), "Difference"));
     }},
    {"cache",
     [](As3Edits& t) {
         const auto name = t.open("group", Panel::Display);
         t.click(name, {"##display", "Enabled##cache"});
     },
     // A cached group draws as it did.
     false},
    {"focus",
     [](As3Edits& t) {
         const auto name = t.open("entry", Panel::Interactive);
         t.click(name, {"##interactive", "Focus"});
     }},
    {"tab_index",
     [](As3Edits& t) {
         const auto name = t.open("entry", Panel::Interactive);
         t.click(name, {"##interactive", "##has_tab_index"});
         // From 0, four points at a quarter each.
         ASSERT_TRUE(t.drag_item(name, t.item_id(name, {"##interactive", "##tab_index"}), 4.0f));
     },
     // Tab then goes to the field alone rather than to the button first in the automatic order.
     true, testing::press_tab},
    {"text", [](As3Edits& t) { t.set_html("label", "changed"); }},
    {"html", [](As3Edits& t) { t.set_html("notes", "<p><i>new</i> notes</p>"); }},
    {"autosize",
     [](As3Edits& t) {
         const auto name = t.open("notes", Panel::KindSpecific);
         ASSERT_TRUE(t.choose(name, t.item_id(name, {"##edit_text", "##autosize"}), "Left"));
     }},
    {"scroll",
     [](As3Edits& t) {
         const auto name = t.open("notes", Panel::KindSpecific);
         // From line 1, eight points at a quarter line each.
         ASSERT_TRUE(t.drag_item(name, t.item_id(name, {"##edit_text", "##vscroll"}), 8.0f));
     }},
    {"hscroll",
     [](As3Edits& t) {
         const auto name = t.open("entry", Panel::KindSpecific);
         ASSERT_TRUE(t.drag_item(name, t.item_id(name, {"##edit_text", "##hscroll"}), 10.0f));
     }},
};

INSTANTIATE_TEST_SUITE_P(Haxe, As3Edits, ::testing::ValuesIn(kAs3EditCases), testing::edit_case_name<As3Edits>);

}  // namespace
}  // namespace pennon_debug_ui
