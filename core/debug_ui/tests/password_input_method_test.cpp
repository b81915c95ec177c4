// The text field tab's "Password" box and the host's input method: a field
// that told the host it takes input tells it again with the new purpose and
// caret area, a read-only one withdraws, a field that told nothing is laid
// out again and says nothing; unticking "Editable" alone says nothing.
#include <gtest/gtest.h>

#include <variant>
#include <vector>

#include "base/channel.hpp"
#include "core/debug_ui/focus_change.hpp"
#include "core/text/edit_text.hpp"
#include "core/timeline/edit_text_object.hpp"
#include "debug_ui_fixture.hpp"

namespace pennon_debug_ui::password_input_method_test {
namespace {

namespace pn = pennon_core::player_notification;
using pennon_text::EditTextFlag;

class DebugPasswordInputMethod : public testing::DebugUiTest {
protected:
    void adjust_options(pennon_loading::testing::HeadlessOptions& options) override {
        auto [tx, rx] = pennon::channel<pennon_core::PlayerNotification>();
        options.notifications = std::move(tx);
        heard_rx.emplace(std::move(rx));
    }
    void SetUp() override {
        DebugUiTest::SetUp();
        if (HasFatalFailure()) return;
        with_ctx([&](UpdateContext& ctx) { label = named(ctx, "label"); });
        field = pennon_timeline::edit_text_of(label);
        ASSERT_NE(field, nullptr);
        name = open_window_on(label, pennon_core::Panel::KindSpecific);
    }

    std::vector<pennon_core::PlayerNotification> heard() {
        std::vector<pennon_core::PlayerNotification> out;
        while (auto n = heard_rx->try_recv()) out.push_back(*n);
        return out;
    }
    void click_box(const char* id) { ASSERT_TRUE(click_item(name, item_id(name, {"##edit_text", id}))); }
    // Editable, then focused: the field has told the host it takes input.
    void focus_editable_field() {
        if (field->has_flag(EditTextFlag::READ_ONLY)) click_box("Enabled##editable");
        ASSERT_FALSE(field->has_flag(EditTextFlag::READ_ONLY));
        with_ctx([&](UpdateContext& ctx) { refocus(ctx, label); });
        ASSERT_TRUE(field->ime_cursor_area);
        (void)heard();
    }

    std::optional<pennon::ChannelReceiver<pennon_core::PlayerNotification>> heard_rx;
    DisplayObject label;
    pennon_text::EditTextData* field = nullptr;
    std::string name;
};

TEST_F(DebugPasswordInputMethod, AnAnnouncedEditableFieldIsAnnouncedAgainWithItsNewPurpose) {
    focus_editable_field();
    click_box("Enabled##password");
    ASSERT_TRUE(field->has_flag(EditTextFlag::PASSWORD));
    auto said = heard();
    ASSERT_EQ(said.size(), 1u);
    const auto* ready = std::get_if<pn::ImeReady>(&said[0]);
    ASSERT_NE(ready, nullptr);
    EXPECT_EQ(ready->purpose, pn::ImePurpose::Password);
    // The caret area sent is the one the field keeps.
    ASSERT_TRUE(field->ime_cursor_area);
    const auto& kept = *field->ime_cursor_area;
    EXPECT_EQ(ready->cursor_area, (pn::CursorArea{kept[0], kept[1], kept[2], kept[3]}));
    EXPECT_GT(ready->cursor_area.height, 0.0);

    click_box("Enabled##password");
    said = heard();
    ASSERT_EQ(said.size(), 1u);
    ready = std::get_if<pn::ImeReady>(&said[0]);
    ASSERT_NE(ready, nullptr);
    EXPECT_EQ(ready->purpose, pn::ImePurpose::Standard);
}

TEST_F(DebugPasswordInputMethod, AnAnnouncedFieldMadeReadOnlyWithdrawsOnThePasswordChange) {
    focus_editable_field();
    // Unticking "Editable" only sets the flag: the host hears nothing yet.
    click_box("Enabled##editable");
    EXPECT_TRUE(field->has_flag(EditTextFlag::READ_ONLY));
    EXPECT_TRUE(heard().empty());
    EXPECT_TRUE(field->ime_cursor_area);

    click_box("Enabled##password");
    const auto said = heard();
    ASSERT_EQ(said.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<pn::ImeNotReady>(said[0]));
    EXPECT_FALSE(field->ime_cursor_area);
    // Withdrawn: the next change says nothing.
    click_box("Enabled##password");
    EXPECT_TRUE(heard().empty());
}

TEST_F(DebugPasswordInputMethod, AFieldThatToldNothingIsLaidOutAgainAndSaysNothing) {
    ASSERT_FALSE(field->ime_cursor_area);
    (void)heard();
    const auto plain = headless->render();
    click_box("Enabled##password");
    ASSERT_TRUE(field->has_flag(EditTextFlag::PASSWORD));
    EXPECT_TRUE(heard().empty());
    // Laid out again at once: "hello" drawn as five stars.
    EXPECT_NE(headless->render(), plain);
    click_box("Enabled##password");
    EXPECT_EQ(headless->render(), plain);
    EXPECT_TRUE(heard().empty());
}

}  // namespace
}  // namespace pennon_debug_ui::password_input_method_test
