// The text field's tab over the haxe movie's field: its boxes write the
// field's flags, and the "HTML Text" editor sets the field's text.
#include <gtest/gtest.h>

#include "core/text/edit_text.hpp"
#include "core/timeline/edit_text_object.hpp"
#include "debug_ui_fixture.hpp"
#include "wstr/utf8.hpp"

namespace pennon_debug_ui::edit_text_panel_test {
namespace {

using pennon_text::EditTextFlag;
using DebugEditTextPanel = testing::DebugUiTest;

TEST_F(DebugEditTextPanel, BoxesWriteFlagsAndTheHtmlEditorSetsTheText) {
    DisplayObject label;
    with_ctx([&](UpdateContext& ctx) { label = named(ctx, "label"); });
    auto* field = pennon_timeline::edit_text_of(label);
    ASSERT_NE(field, nullptr);
    const auto name = open_window_on(label, pennon_core::Panel::KindSpecific);
    // Tall enough for the editor's buttons below the grid and the sections.
    ImGui::SetWindowSize(name.c_str(), ImVec2(600, 1000));
    frame();

    const bool word_wrap = field->has_flag(EditTextFlag::WORD_WRAP);
    ASSERT_TRUE(click_item(name, item_id(name, {"##edit_text", "Enabled##word_wrap"})));
    EXPECT_EQ(field->has_flag(EditTextFlag::WORD_WRAP), !word_wrap);
    const bool read_only = field->has_flag(EditTextFlag::READ_ONLY);
    ASSERT_TRUE(click_item(name, item_id(name, {"##edit_text", "Enabled##editable"})));
    EXPECT_EQ(field->has_flag(EditTextFlag::READ_ONLY), !read_only);

    if (!field->has_flag(EditTextFlag::HTML)) {
        ASSERT_TRUE(click_item(name, item_id(name, {"##edit_text", "Enabled##html"})));
    }
    EXPECT_TRUE(field->has_flag(EditTextFlag::HTML));

    // The section opened as a click on its header would; the editor keeps what is typed.
    ImGui::FindWindowByName(name.c_str())->StateStorage.SetInt(item_id(name, {"HTML Text"}), 1);
    frame();
    auto& window = ui().display_objects.begin()->second;
    window.html_text_buffer = "<p>changed <b>text</b></p>";
    frame();
    ASSERT_TRUE(click_item(name, item_id(name, {"Set"})));
    EXPECT_EQ(pennon_wstr::WStrToUtf8(field->text().as_wstr()).to_utf8_lossy().into_string(), "changed text");
    ASSERT_TRUE(click_item(name, item_id(name, {"Reset"})));
    EXPECT_NE(window.html_text_buffer.find("changed"), std::string::npos);
    EXPECT_NE(window.html_text_buffer.find("<B>text</B>"), std::string::npos) << window.html_text_buffer;
}

}  // namespace
}  // namespace pennon_debug_ui::edit_text_panel_test
