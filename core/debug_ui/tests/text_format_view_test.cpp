// Text formats and style sheets as the debug windows show them: the value
// texts of every attribute kind, then the drawn grids and sections of a
// toolkit context of the test's own.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/debug_ui/style_sheet_view.hpp"
#include "core/debug_ui/text_format_rows.hpp"
#include "core/debug_ui/text_format_view.hpp"
#include "gui_log.hpp"

namespace pennon_debug_ui::text_format_view_test {
namespace {

using pennon_text::SharedStr;
using pennon_text::TabStops;
using pennon_text::TextFormat;
using pennon_wstr::WString;

// The two number formatters differ on purpose in these tables: 12.0 is "12" as a plain number but
// a tab stop of 10.0 keeps its ".0", and 2.5e-5 is "0.000025" in the first and "2.5e-5" in the
// second.
TEST(DebugTextFormat, NumberTexts) {
    const double inf = std::numeric_limits<double>::infinity();
    const std::pair<double, const char*> plain[] = {
        {12.0, "12"},         {12.5, "12.5"},        {0.001, "0.001"},
        {-3.0, "-3"},         {0.1, "0.1"},          {1e21, "1000000000000000000000"},
        {2.5e-5, "0.000025"}, {std::nan(""), "NaN"}, {inf, "inf"},
        {-inf, "-inf"},
    };
    // The texts are compared, not the numbers, so the NaN row works although NaN equals nothing.
    for (const auto& [v, want] : plain) EXPECT_EQ(plain_number_text(v), want) << want;
    // The rows sit on both sides of the switch to exponents. 9999999999999998.0 is the largest
    // double below 1e16 and is still written out, while 1e16 is not; at the small end 1e-4 gives
    // "0.0001" and 2.5e-5 takes an exponent.
    const std::pair<double, const char*> tabs[] = {
        {10.0, "10.0"},
        {12.5, "12.5"},
        {0.0, "0.0"},
        {1e16, "1e16"},
        {9999999999999998.0, "9999999999999998.0"},
        {2.5e-5, "2.5e-5"},
        {1e-4, "0.0001"},
        {-1.5e20, "-1.5e20"},
        {std::nan(""), "NaN"},
        {-inf, "-inf"},
    };
    for (const auto& [v, want] : tabs) EXPECT_EQ(tab_stop_text(v), want) << want;
}

// Sets one attribute or more of each value type (string, number, colour, enum, flag, list) and
// leaves the others unset, so the rows must tell a missing value from one that is false or empty.
TEST(DebugTextFormat, EveryAttributeKind) {
    TextFormat f;
    f.font = SharedStr(WString::from_utf8("Times \xc3\xa9"));
    f.size = 12.0;
    f.color = swf::Color{255, 0, 0, 255};
    f.align = pennon_text::TextAlign::Justify;
    f.bold = true;
    f.italic = false;
    f.left_margin = 2.5;
    f.tab_stops = TabStops({10.0, 20.0});
    // A string that is set but empty: its row holds an empty text, whereas Target, never set here,
    // holds no value.
    f.url = SharedStr();
    f.display = pennon_text::TextDisplay::None;
    const auto rows = text_format_rows(f);
    // The order is part of the check, and an unset attribute still has its row, with nullopt as
    // the value. Later checks count on these positions.
    const std::vector<std::pair<std::string, std::optional<std::string>>> want = {
        {"Font Face", "Times \xc3\xa9"},
        {"Font Size", "12"},
        {"Color", "Color(0xff0000ff)"},
        {"Align", "Justify"},
        {"Bold?", "true"},
        {"Italic?", "false"},
        {"Underline?", std::nullopt},
        {"Left Margin", "2.5"},
        {"Right Margin", std::nullopt},
        {"Indent", std::nullopt},
        {"Block Indent", std::nullopt},
        {"Kerning?", std::nullopt},
        {"Leading", std::nullopt},
        {"Letter Spacing", std::nullopt},
        {"Tab Stops", "[10.0, 20.0]"},
        {"Bullet?", std::nullopt},
        {"URL", ""},
        {"Target", std::nullopt},
        {"Display", "None"},
    };
    // Both lists are indexed by the same counter below, so unequal lengths have to end the test
    // first.
    ASSERT_EQ(rows.size(), want.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].label, want[i].first);
        EXPECT_EQ(rows[i].value, want[i].second) << want[i].first;
    }
    TextFormat empty_tabs;
    empty_tabs.tab_stops = TabStops();
    // Row 14, counted from zero, is "Tab Stops". A list that is set but has no stops reads "[]"
    // and must not turn into an unset row.
    EXPECT_EQ(text_format_rows(empty_tabs)[14].value, "[]");
}

// Runs a bare ImGui context without a player or a renderer; what was drawn is judged by the logged
// texts.
class DebugTextFormatGrid : public ::testing::Test {
protected:
    void SetUp() override {
        gui = ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        // Without a file name ImGui neither loads nor saves window settings, so no run depends on
        // an earlier one.
        io.IniFilename = nullptr;
        // No platform backend fills in the display size and the frame time, so they are given here
        // before the first frame.
        io.DisplaySize = ImVec2(800, 600);
        io.DeltaTime = 1.0f / 60.0f;
        unsigned char* pixels;
        int w, h;
        // Called for its side effect: asking for the pixels builds the font atlas, which a
        // renderer backend would otherwise see to before the first frame. The pixels themselves
        // are not used.
        io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
    }
    void TearDown() override { ImGui::DestroyContext(gui); }

    // Draws the body in a window of fixed place and size for one frame and returns the texts
    // logged. The window's title is the first entry, so a body that draws nothing gives just
    // "formats" and row i of a grid is found at i + 1.
    std::vector<std::string> in_window(const std::function<void()>& body) {
        return testing::logged_frame([&] {
            ImGui::SetNextWindowPos(ImVec2(0, 0));
            ImGui::SetNextWindowSize(ImVec2(600, 580));
            ImGui::Begin("formats");
            body();
            ImGui::End();
        });
    }

    ImGuiContext* gui = nullptr;
};

TEST_F(DebugTextFormatGrid, UnsetRowsShowNoneOrAreLeftOut) {
    TextFormat f;
    f.display = pennon_text::TextDisplay::None;
    f.target = SharedStr();
    const auto all = in_window([&] { show_text_format(f, false); });
    // The title and the 19 attribute rows. Target is row 17 and Display row 18, hence entries 18
    // and 19 below.
    ASSERT_EQ(all.size(), 20u);
    EXPECT_EQ(all[0], "formats");
    EXPECT_EQ(all[1], "Font Face None");
    // In the grid a set but empty string reads "Empty", which keeps it apart from the "None" of an
    // unset attribute. Display also reads "None" here, but as its real value, so it survives the
    // set-only view below.
    EXPECT_EQ(all[18], "Target Empty");
    EXPECT_EQ(all[19], "Display None");
    const auto set_only = in_window([&] { show_text_format(f, true); });
    EXPECT_EQ(set_only, (std::vector<std::string>{"formats", "Target Empty", "Display None"}));
    EXPECT_EQ(in_window([&] { show_text_format(TextFormat{}, true); }), std::vector<std::string>{"formats"});
}

TEST_F(DebugTextFormatGrid, StylesAreSortedSectionsThatOpenOnTheirOwn) {
    pennon_text::StyleSheet sheet;
    EXPECT_EQ(in_window([&] { show_style_sheet(sheet); }), std::vector<std::string>{"formats"});
    // The names go in unsorted and cover the awkward cases: "B" sorts before "a" because the order
    // is by character code, "a.b" follows its own prefix "a", and "x##y" must be shown whole
    // although ImGui hides what follows "##" in a label.
    for (const char* name : {"b", "a", "B", "a.b", "x##y"}) {
        TextFormat f;
        // The size is the length of the name, so a row reveals whose style it belongs to: "a.b"
        // gives "Font Size 3".
        f.size = static_cast<double>(std::string_view(name).size());
        sheet.set_style(WString::from_utf8(name), f);
    }
    auto headers = in_window([&] { show_style_sheet(sheet); });
    // The title and five headers, with no attribute rows between them: the sections start closed.
    ASSERT_EQ(headers.size(), 6u);
    const char* order[] = {"B", "a", "a.b", "b", "x##y"};
    for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(headers[i + 1], order[i]);

    // Open "a.b" alone by its id: the name under the window's scope.
    const std::string name = "a.b";
    const auto opened = in_window([&] {
        // Has to run inside the window and before the sheet is drawn, because the storage and the
        // id scope are those of the current window and a header reads its open state when it is
        // submitted.
        ImGui::GetStateStorage()->SetInt(ImHashData(name.data(), name.size(), ImGui::GetID("")), 1);
        show_style_sheet(sheet);
    });
    // One entry more than with all sections closed. The single extra row stands between "a.b" and
    // "b", so only that section opened and its unset attributes were left out.
    ASSERT_EQ(opened.size(), 7u);
    EXPECT_EQ(opened[3], "a.b");
    EXPECT_EQ(opened[4], "Font Size 3");
    EXPECT_EQ(opened[5], "b");
}

}  // namespace
}  // namespace pennon_debug_ui::text_format_view_test
