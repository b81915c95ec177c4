// The haxe movie's TextFormat and StyleSheet objects drawn by the views
// the object windows use, with the values the movie gave them.
#include <gtest/gtest.h>

#include "class_ui_fixture.hpp"
#include "core/avm2/flash/text/style_sheet_object.hpp"
#include "core/avm2/flash/text/text_format_object.hpp"
#include "core/debug_ui/style_sheet_view.hpp"
#include "core/debug_ui/text_format_view.hpp"

namespace pennon_debug_ui::movie_text_format_test {
namespace {

using L = std::vector<std::string>;
using pennon_core::avm2::ObjectKind;

class DebugMovieTextFormats : public testing::ClassUiTest {
protected:
    // One frame of a window of the test's own, drawn inside an update.
    L probe(const std::function<void(UpdateContext&)>& body) {
        ImGui::SetCurrentContext(gui);
        return testing::logged_frame([&] {
            with_ctx([&](UpdateContext& ctx) {
                ImGui::SetNextWindowPos(ImVec2(0, 0));
                ImGui::SetNextWindowSize(ImVec2(500, 900));
                ImGui::Begin("probe");
                body(ctx);
                ImGui::End();
            });
        });
    }
};

TEST_F(DebugMovieTextFormats, TheMoviesTextFormat) {
    const auto draw = [&](bool hide_unset) {
        return probe([&](UpdateContext& ctx) {
            const auto format = pennon_avm2_flash::text_format_of(
                pennon_core::avm2::Value::object(root_object(ctx, "format", ObjectKind::TextFormatObject)));
            ASSERT_TRUE(format);
            show_text_format(*format, hide_unset);
        });
    };
    // new TextFormat("Arial", 12, 0xff0000, true, false, null, "http://example.com/", "", CENTER, 2.5)
    // with tabStops [10, 20]: what is set, in the rows' order, as the
    // player keeps it (the colour without alpha, the margin whole).
    EXPECT_EQ(draw(true), (L{"probe", "Font Face Arial", "Font Size 12", "Color Color(0xff000000)", "Align Center",
                             "Bold? true", "Italic? false", "Left Margin 2", "Tab Stops [10.0, 20.0]",
                             "URL http://example.com/", "Target Empty"}));
    const auto all = draw(false);
    ASSERT_EQ(all.size(), 20u);
    EXPECT_EQ(all[7], "Underline? None");
    EXPECT_EQ(all[19], "Display None");
}

TEST_F(DebugMovieTextFormats, TheMoviesStyleSheet) {
    std::string open_style;
    const auto draw = [&](bool open) {
        return probe([&](UpdateContext& ctx) {
            const auto sheet = pennon_avm2_flash::style_sheet_of(
                pennon_core::avm2::Value::object(root_object(ctx, "sheet", ObjectKind::StyleSheetObject)));
            ASSERT_TRUE(sheet);
            if (open)
                ImGui::GetStateStorage()->SetInt(ImHashData(open_style.data(), open_style.size(), ImGui::GetID("")), 1);
            show_style_sheet(*sheet);
        });
    };
    // setStyle lowercases the name: "B" took the place of "b".
    EXPECT_EQ(draw(false), (L{"probe", "a", "a.b", "b"}));
    // setStyle("a", {color: "#00ff00", fontWeight: "bold"}): the style's set attributes only.
    open_style = "a";
    EXPECT_EQ(draw(true), (L{"probe", "a", "Color Color(0x00ff0000)", "Bold? true", "a.b", "b"}));
    open_style = "b";
    EXPECT_EQ(draw(true), (L{"probe", "a", "Color Color(0x00ff0000)", "Bold? true", "a.b", "b", "Italic? true"}));
}

}  // namespace
}  // namespace pennon_debug_ui::movie_text_format_test
