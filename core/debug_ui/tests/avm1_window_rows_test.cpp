// What the AVM1 object window writes, read from the toolkit's log: rows in
// code-unit order of their keys, each value by its kind, a throwing getter's
// error without a type selector, a gone clip by its path, the refused
// number's explanation, and a style sheet object's styles on its own panel.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "avm1_debug_fixture.hpp"
#include "core/debug/identity_text.hpp"
#include "gui_log.hpp"

namespace pennon_debug_ui::avm1_window_rows_test {
namespace {

using testing::Activation;
using testing::Avm1DebugUiTest;
using testing::Object;
using testing::Value;

class Avm1WindowLog : public Avm1DebugUiTest {
protected:
    // The rows of one frame of the debug windows, the window made tall enough for all.
    std::vector<std::string> logged_rows(const std::string& name) {
        ImGui::SetWindowSize(name.c_str(), ImVec2(900, 900));
        frame();
        return testing::logged_frame([&] { player().show_debug_ui(gui, 0.0); });
    }
    static bool has_line(const std::vector<std::string>& lines, const std::string& line) {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
    static std::ptrdiff_t row_of(const std::vector<std::string>& lines, const std::string& key) {
        const auto it =
            std::find_if(lines.begin(), lines.end(), [&](const auto& l) { return l.rfind(key + " ", 0) == 0; });
        return it == lines.end() ? -1 : it - lines.begin();
    }
};

TEST_F(Avm1WindowLog, EachValueIsShownByItsKind) {
    std::string list;
    with_activation([&](UpdateContext& ctx, Activation& a) {
        list = pennon_core::identity_text(inspected(a, ctx, "list").ptr().header()->payload());
    });
    const auto rows = logged_rows(open_inspect_window(""));
    for (const std::string& line : std::vector<std::string>{
             "count 42 [ \u270F ] { Number } Type",
             "flag [x] { Bool } Type",
             "label hello [ \u270F ] { String } Type",
             "nothing { Null } Type",
             "fn Function { Object } Type",
             "list [ Array " + list + " ] { Object } Type",
             "clip [ MovieClip \"outer\" ] { MovieClip } Type",
             "deep [ MovieClip \"inner\" ] { MovieClip } Type",
             "lost Unknown movieclip _level0.temp { MovieClip } Type",
             // The getter throws: its error, and no selector.
             "failing A script has thrown a custom error.",
             // The getter of a property whose setter throws still reads.
             "guarded kept [ \u270F ] { String } Type",
         })
        EXPECT_TRUE(has_line(rows, line)) << line;
}

TEST_F(Avm1WindowLog, RowsFollowTheKeysCodeUnits) {
    const auto inspect = logged_rows(open_inspect_window(""));
    std::vector<std::string> keys;
    for (const auto& line : inspect)
        if (line.find(" Type") != std::string::npos || line.rfind("failing ", 0) == 0)
            keys.push_back(line.substr(0, line.find(' ')));
    ASSERT_GT(keys.size(), 20u);
    EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end())) << ::testing::PrintToString(keys);
    // `order` holds b, B and a.
    Object order;
    with_activation(
        [&](UpdateContext& ctx, Activation& a) { order = member(a, root_object(ctx), "order").get_object(); });
    with_ctx([&](UpdateContext& ctx) {
        handle = make_avm1_handle(ctx, order);
        ui().queue_message(pennon_core::debug_message::OpenAvm1ObjectWindow{handle});
    });
    frame();
    std::string name;
    with_ctx([&](UpdateContext& ctx) { name = avm1_window_name(ctx, handle); });
    const auto rows = logged_rows(name);
    const auto B = row_of(rows, "B"), a = row_of(rows, "a"), b = row_of(rows, "b");
    ASSERT_GE(B, 0);
    EXPECT_LT(B, a);
    EXPECT_LT(a, b);
}

TEST_F(Avm1WindowLog, TheRootsObjectListsItsNamedChildrenAndVariables) {
    std::map<std::string, std::string> expected;
    with_activation([&](UpdateContext& ctx, Activation& a) {
        // Made in the windows' own activation: the stage movie's version.
        EXPECT_EQ(a.swf_version(), 8);
        handle = make_avm1_handle(ctx, root_object(ctx));
        for (const char* key : {"outer", "btn", "field", "inspect", "sheet"}) {
            const auto v = member(a, root_object(ctx), key);
            ASSERT_TRUE(v.is_object()) << key;
            expected[key] = std::string(key) + " [ Object " +
                            pennon_core::identity_text(v.get_object().ptr().header()->payload()) + " ] { Object } Type";
        }
    });
    ui().queue_message(pennon_core::debug_message::OpenAvm1ObjectWindow{handle});
    frame();
    std::string name;
    with_ctx([&](UpdateContext& ctx) { name = avm1_window_name(ctx, handle); });
    const auto rows = logged_rows(name);
    for (const auto& [key, line] : expected) EXPECT_TRUE(has_line(rows, line)) << line;
}

TEST_F(Avm1WindowLog, AClipOnAMissingLevelIsUnknownAndTheLevelIsNotMade) {
    // A reference to a clip of a level since unloaded; a script resolving it
    // would make the level.
    with_activation([&](UpdateContext& ctx, Activation& a) {
        const auto ref = pennon_core::avm1::MovieClipReference::make(
            a.gc(), pennon_common::avm_string::AvmString::new_utf8(a.gc(), "_level3.ghost"));
        inspected(a, ctx).set_data(pennon_common::avm_string::AvmString::new_utf8(a.gc(), "ghost"),
                                   Value::movie_clip(ref), a.gc(), a.swf_version());
    });
    const auto rows = logged_rows(open_inspect_window("ghost"));
    EXPECT_TRUE(has_line(rows, "ghost Unknown movieclip _level3.ghost { MovieClip } Type"))
        << ::testing::PrintToString(rows);
    with_ctx([&](UpdateContext& ctx) {
        EXPECT_FALSE(pennon_display::container_of(*pennon_display::stage_of(ctx))->child_at_depth(3));
    });
}

TEST_F(Avm1WindowLog, TheFilterFoldsAsciiLettersOnly) {
    const auto name = open_inspect_window("LA");
    const auto rows = logged_rows(name);
    EXPECT_GE(row_of(rows, "label"), 0);
    EXPECT_GE(row_of(rows, "flag"), 0);
    EXPECT_EQ(row_of(rows, "count"), -1);
}

TEST_F(Avm1WindowLog, ARefusedNumberExplainsItselfOnItsDisabledButton) {
    const auto name = open_inspect_window("count");
    ASSERT_TRUE(click_item(name, row_item(name, "count", "\u270F")));
    type_in_edit_field(" 7");
    // Rest the pointer on each point of the row until the hover text shows.
    ImGuiWindow* w = ImGui::FindWindowByName(name.c_str());
    bool explained = false;
    for (float y = w->Rect().Min.y + 40; y < w->Rect().Min.y + 90 && !explained; y += 3) {
        for (float x = w->Rect().Min.x + 1; x < w->Rect().Max.x && !explained; x += 4) {
            const auto lines = testing::logged_frame([&] {
                ImGui::GetIO().MousePos = ImVec2(x, y);
                player().show_debug_ui(gui, 0.0);
            });
            explained = has_line(lines, "invalid float literal");
        }
    }
    EXPECT_TRUE(explained);
    EXPECT_TRUE(window().edited_key.has_value());
}

TEST_F(Avm1WindowLog, AStyleSheetShowsItsStylesOnItsPanel) {
    const auto name = open_inspect_window("", "sheet");
    window().open_panel = pennon_core::Avm1Panel::StyleSheet;
    const auto rows = logged_rows(name);
    EXPECT_TRUE(has_line(rows, "Object Style Sheet")) << ::testing::PrintToString(rows);
    EXPECT_TRUE(has_line(rows, ".warn")) << ::testing::PrintToString(rows);
}

}  // namespace
}  // namespace pennon_debug_ui::avm1_window_rows_test
