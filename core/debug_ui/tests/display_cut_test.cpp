// Long values are cut where a row shows them, never where they are edited:
// the cut's texts, the AVM2 value snapshot of a long string, and an AVM1
// string longer than the cut that the window shows cut, hands its editor
// whole and writes back whole.
#include <gtest/gtest.h>

#include "avm1_debug_fixture.hpp"
#include "avm2_fixture.hpp"
#include "core/debug/avm2_value_widget.hpp"
#include "core/debug_ui/display_cut.hpp"
#include "gui_log.hpp"

namespace pennon_debug_ui::display_cut_test {
namespace {

std::string repeated_text(char c, std::size_t n) { return std::string(n, c); }

TEST(DisplayCut, ShortTextsStayAndLongOnesEndInAnEllipsis) {
    const std::string at_limit = repeated_text('a', kDisplayCutUnits);
    const std::string over = repeated_text('b', kDisplayCutUnits + 1);
    // A pair of surrogates across the cut goes whole to the left-out part.
    const std::string astral = repeated_text('c', kDisplayCutUnits - 1) + "\xF0\x9F\x98\x80" + "d";
    const std::string wide = repeated_text('e', kDisplayCutUnits - 1) + "\xC3\xA9\xC3\xA9";
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"short", "short"},
        {at_limit, at_limit},
        {over, repeated_text('b', kDisplayCutUnits) + "\u2026"},
        {astral, repeated_text('c', kDisplayCutUnits - 1) + "\u2026"},
        {wide, repeated_text('e', kDisplayCutUnits - 1) + "\xC3\xA9\u2026"},
    };
    for (const auto& [in, want] : cases)
        EXPECT_EQ(display_cut_utf8(pennon_wstr::WString::from_utf8(in).as_wstr()), want) << in.size();
}

using DisplayCutAvm2 = testing::Avm2WindowTest;

TEST_F(DisplayCutAvm2, AStringSnapshotShowsTheStartOfALongString) {
    const std::string long_text = repeated_text('x', 5000);
    with_ctx([&](UpdateContext& ctx) {
        const auto widget = pennon_core::ValueWidget::make(ctx, a2::Value::string(script_string(ctx, long_text)));
        const auto* s = std::get_if<pennon_core::ValueWidget::String>(&widget.alternative());
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->text, repeated_text('x', kDisplayCutUnits) + "\u2026");
    });
}

class DisplayCutAvm1 : public testing::Avm1DebugUiTest {};

TEST_F(DisplayCutAvm1, ALongStringIsShownCutAndEditedAndWrittenWhole) {
    // A long label with its end marked, so a cut anywhere shows.
    const std::string long_text = repeated_text('y', 3000) + "END";
    with_activation([&](UpdateContext& ctx, testing::Activation& a) {
        const auto key = pennon_common::avm_string::AvmString::new_utf8(a.gc(), "label");
        ASSERT_TRUE(inspected(a, ctx).set(
            key, testing::Value::string(pennon_common::avm_string::AvmString::new_utf8(a.gc(), long_text)), a));
    });
    const auto name = open_inspect_window("label");
    // Wide enough for the cut label and the buttons after it.
    ImGui::SetWindowSize(name.c_str(), ImVec2(1270, 160));
    frame();
    const auto lines = testing::logged_frame([&] { player().show_debug_ui(gui, 0.0); });
    const std::string shown = repeated_text('y', kDisplayCutUnits) + "\u2026";
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& l) {
        return l.find(shown) != std::string::npos;
    })) << lines.size();
    EXPECT_FALSE(std::any_of(lines.begin(), lines.end(),
                             [](const std::string& l) { return l.find("END") != std::string::npos; }));
    // The editor starts from the whole value, and setting it unchanged writes it whole.
    ASSERT_TRUE(click_item(name, row_item(name, "label", "\u270F")));
    EXPECT_EQ(window().edit_buffer, long_text);
    frame();
    ASSERT_TRUE(click_item(name, row_item(name, "label", "\u2714")));
    EXPECT_EQ(next_trace(), "boolean true, number 42, string " + long_text);
}

}  // namespace
}  // namespace pennon_debug_ui::display_cut_test
