// The AVM1 object window over the AVM1 test movie: edits of a boolean, a
// number and a string and type changes reach the movie's next trace; a
// setter that throws is logged; getters that throw show their error; object
// and clip values open their windows, as does the position panel's button.
#include <gtest/gtest.h>

#include "avm1_debug_fixture.hpp"
#include "core/debug/identity_text.hpp"
#include "core/debug_ui/avm1_object_name.hpp"
#include "testlib/logs/log_lines.hpp"

namespace pennon_debug_ui::avm1_object_window_test {
namespace {

namespace m = pennon_core::debug_message;
using testing::Activation;
using testing::Avm1DebugUiTest;
using testing::Object;
using testing::Value;
using Avm1ObjectWindow = Avm1DebugUiTest;

// Clicks through the AVM1 object window and checks the result in the movie's next trace line, in
// the window's own state or in the set of open windows. Most tests open the window on `inspect`
// with a filter naming one key, then find that row's items by the same id hashing the window uses.
// Traces come from the movie's onEnterFrame, so next_trace() must step the movie after an edit.
// This constant is the line of an unedited movie, and seeing it again shows that the three traced
// values were left alone.
constexpr const char* kFirstTrace = "boolean true, number 42, string hello";

TEST_F(Avm1ObjectWindow, ClickingTheCheckboxWritesTheOppositeBoolean) {
    EXPECT_EQ(next_trace(), kFirstTrace);
    const auto name = open_inspect_window("flag");
    ASSERT_TRUE(click_item(name, row_item(name, "flag", "##toggle")));
    EXPECT_EQ(next_trace(), "boolean false, number 42, string hello");
}

// Follows a whole edit: the pencil button opens the editor, the check mark writes and closes it.
// The text is read as a number, not stored as typed: "-2.5e1" is -2.5 * 10, and the trace shows
// -25 with its type still "number".
TEST_F(Avm1ObjectWindow, ANumberTypedAndSetIsSeenByTheNextTrace) {
    const auto name = open_inspect_window("count");
    ASSERT_TRUE(click_item(name, row_item(name, "count", "\u270F")));
    // The editor starts from the label's text.
    ASSERT_TRUE(window().edited_key.has_value());
    EXPECT_EQ(window().edit_buffer, "42");
    type_in_edit_field("-2.5e1");
    ASSERT_TRUE(click_item(name, row_item(name, "count", "\u2714")));
    EXPECT_FALSE(window().edited_key.has_value());
    EXPECT_EQ(next_trace(), "boolean true, number -25, string hello");
}

// One editor gets a refused text and then an accepted one. Enter closes it only when the text
// reads as a number, so `edited_key` tells the two outcomes apart.
TEST_F(Avm1ObjectWindow, EnterAcceptsANumberAtOnceAndAnUnparsableOneIsNeverWritten) {
    const auto name = open_inspect_window("count");
    ASSERT_TRUE(click_item(name, row_item(name, "count", "\u270F")));
    // A leading blank cannot be read: Enter leaves the edit open, nothing is written.
    type_in_edit_field(" 7");
    // Shows that the blank arrived in the buffer, so the refusal below is due to the text and not
    // to lost key input.
    EXPECT_EQ(window().edit_buffer, " 7");
    press_enter();
    EXPECT_TRUE(window().edited_key.has_value());
    EXPECT_EQ(next_trace(), kFirstTrace);
    // The refused edit is still open; it is cancelled here so that the next one starts afresh.
    ASSERT_TRUE(click_item(name, row_item(name, "count", "\U0001F5D9")));
    ASSERT_TRUE(click_item(name, row_item(name, "count", "\u270F")));
    type_in_edit_field("1e3");
    press_enter();
    EXPECT_FALSE(window().edited_key.has_value());
    EXPECT_EQ(next_trace(), "boolean true, number 1000, string hello");
}

// Strings differ from numbers in that only the check mark writes them. The typed text holds two
// letters of two UTF-8 bytes each, and the trace must give back the same bytes after the trip
// through the player's string type.
TEST_F(Avm1ObjectWindow, AStringSetFromItsEditorAndEnterDoesNothingThere) {
    const auto name = open_inspect_window("label");
    ASSERT_TRUE(click_item(name, row_item(name, "label", "\u270F")));
    EXPECT_EQ(window().edit_buffer, "hello");
    type_in_edit_field("h\xC3\xA9llo w\xC3\xB6rld");
    press_enter();
    // The edit is still open after Enter, and the unchanged trace below shows that nothing was
    // written behind it.
    EXPECT_TRUE(window().edited_key.has_value());
    EXPECT_EQ(next_trace(), kFirstTrace);
    ASSERT_TRUE(click_item(name, row_item(name, "label", "\u2714")));
    EXPECT_FALSE(window().edited_key.has_value());
    EXPECT_TRUE(window().edit_buffer.empty());
    EXPECT_EQ(next_trace(), "boolean true, number 42, string h\xC3\xA9llo w\xC3\xB6rld");
}

// Types a valid number first, so that the old value in the trace is owed to the cancel button and
// not to an unreadable text.
TEST_F(Avm1ObjectWindow, CancelLeavesTheEditWithoutWriting) {
    const auto name = open_inspect_window("count");
    ASSERT_TRUE(click_item(name, row_item(name, "count", "\u270F")));
    type_in_edit_field("5");
    ASSERT_TRUE(click_item(name, row_item(name, "count", "\U0001F5D9")));
    EXPECT_FALSE(window().edited_key.has_value());
    EXPECT_EQ(next_trace(), kFirstTrace);
}

// Chooses an entry of the type selector of a key's row.
struct TypeChoice {
    // Names the member of `inspect`; it serves both as the window's filter and as the row in which
    // the selector is looked up.
    const char* key;
    const char* type;
    // The whole line expected after the choice, so a change to one of the other two traced members
    // would fail the case too.
    const char* trace;
};

class Avm1TypeSelector : public Avm1DebugUiTest, public ::testing::WithParamInterface<TypeChoice> {};

// The list of a combo box is a window of its own in Dear ImGui, so the entry's id is hashed from
// "##Combo_00" and not from the object window.
TEST_P(Avm1TypeSelector, ChoosingATypeWritesItsDefault) {
    const auto& c = GetParam();
    const auto name = open_inspect_window(c.key);
    ASSERT_TRUE(click_item(name, row_item(name, c.key, "Type")));
    // The pop-up takes its size in the frame after it opens.
    frame();
    ASSERT_TRUE(click_item("##Combo_00", item_id("##Combo_00", {c.type})));
    EXPECT_EQ(next_trace(), c.trace);
}

// The old value is replaced, not converted: "count" becomes 0 and not 42 when Number is chosen
// again. String writes an empty text, which leaves "string " directly before the comma. The movie
// is SWF 8, where undefined joined to a string reads "undefined".
INSTANTIATE_TEST_SUITE_P(Kinds, Avm1TypeSelector,
                         ::testing::Values(TypeChoice{"count", "Number", "boolean true, number 0, string hello"},
                                           TypeChoice{"count", "String", "boolean true, string , string hello"},
                                           TypeChoice{"flag", "Null", "null null, number 42, string hello"},
                                           TypeChoice{"label", "Bool", "boolean true, number 42, boolean false"},
                                           TypeChoice{"label", "Undefined",
                                                      "boolean true, number 42, undefined undefined"}));

// The movie's script gives "guarded" a getter that returns "kept" and a setter that throws a
// string. The log is captured before the window opens, and comparing the full list also checks
// that the failed write is reported once.
TEST_F(Avm1ObjectWindow, ASetterThatThrowsIsLoggedAndTheValueStays) {
    pennon::testing::LogLines log("pennon_debug_ui");
    const auto name = open_inspect_window("guarded");
    ASSERT_TRUE(click_item(name, row_item(name, "guarded", "Type")));
    frame();
    ASSERT_TRUE(click_item("##Combo_00", item_id("##Combo_00", {"Null"})));
    EXPECT_EQ(log.starting("Failed to set key"),
              std::vector<std::string>{"Failed to set key guarded: A script has thrown a custom error."});
    // The trace line does not cover "guarded", so the value is read in an activation, through the
    // property's getter.
    with_activation([&](UpdateContext& ctx, Activation& a) {
        const Value kept = member(a, inspected(a, ctx), "guarded");
        ASSERT_TRUE(kept.is_string());
        EXPECT_EQ(pennon_wstr::WStrToUtf8(kept.get_string().as_wstr()).to_utf8_lossy().into_string(), "kept");
    });
}

// The getter of "failing" throws when the row reads it. The window must survive that over several
// frames, and the movie must go on tracing.
TEST_F(Avm1ObjectWindow, AGetterThatThrowsShowsItsErrorWithoutATypeSelector) {
    const auto name = open_inspect_window("failing");
    // The window is drawn and goes on; the row has no selector to click.
    EXPECT_NE(drawn_window(name), nullptr);
    // click_item gives false when it finds no such item, which is how the tests here check that
    // something is not offered.
    EXPECT_FALSE(click_item(name, row_item(name, "failing", "Type")));
    EXPECT_NE(drawn_window(name), nullptr);
    EXPECT_EQ(next_trace(), kFirstTrace);
}

// A name is the kind followed by the identity text of the object's payload. Only functions and
// arrays have a kind of their own among these four; the style sheet counts as a plain "Object".
TEST_F(Avm1ObjectWindow, ObjectNamesOfAFunctionAnArrayAndAnObject) {
    with_activation([&](UpdateContext& ctx, Activation& a) {
        for (const auto& [key, kind] : std::vector<std::pair<const char*, std::string>>{
                 {"fn", "Function"}, {"list", "Array"}, {"child", "Object"}, {"sheet", "Object"}}) {
            const Object o = inspected(a, ctx, key);
            EXPECT_EQ(avm1::object_name(o), kind + " " + pennon_core::identity_text(o.ptr().header()->payload()))
                << key;
        }
    });
}

TEST_F(Avm1ObjectWindow, AnObjectValuesButtonOpensItsWindowTitledByItsName) {
    const auto name = open_inspect_window("child");
    const void* record = nullptr;
    std::string child_title;
    with_activation([&](UpdateContext& ctx, Activation& a) {
        const Object child = inspected(a, ctx, "child");
        // Row buttons are hashed from the address of the record's header, whereas the name is made
        // from its payload, so the two pointers are not interchangeable.
        record = child.ptr().header();
        child_title = avm1::object_name(child);
    });
    ASSERT_TRUE(click_item(name, row_button(name, "child", record)));
    // The window of `inspect` stays open beside the new one, hence two; the loop below picks the
    // one whose handle is not the fixture's.
    ASSERT_EQ(ui().avm1_objects.size(), 2u);
    std::string child_window;
    for (const auto& [h, w] : ui().avm1_objects)
        if (!(h == handle)) with_ctx([&](UpdateContext& ctx) { child_window = avm1_window_name(ctx, h); });
    // Dear ImGui takes the id of a window from "###" onwards, so only the part before it is the
    // visible title.
    EXPECT_EQ(child_window.substr(0, child_window.find("###")), child_title);
    frame();
    EXPECT_NE(drawn_window(child_window), nullptr);
}

TEST_F(Avm1ObjectWindow, AClipValueOpensTheClipsWindowAndAGoneOneIsUnknown) {
    const auto name = open_inspect_window("clip");
    const void* record = nullptr;
    pennon_core::DisplayObjectHandle outer;
    with_ctx([&](UpdateContext& ctx) {
        const auto clip = named(ctx, "outer");
        // A clip's button is known by the record of the display object, not by that of its script
        // object, and it opens a display object window.
        record = clip.erase().header();
        outer = make_display_handle(ctx, clip);
    });
    ASSERT_TRUE(click_item(name, row_button(name, "clip", record)));
    EXPECT_EQ(ui().display_objects.count(outer), 1u);
    // While the pointer rests on the button its clip is the hovered object,
    // outlined in red on the stage: "inner" spans 70..90 x 40..60, the
    // outline 5 pixels wide lies 5 pixels out.
    EXPECT_EQ(window().hovered_display_object, std::optional(outer));
    // The clip "outer" stands at x = 50, "inner" 30 further, and its square reaches 10 to each
    // side: 50 + 30 - 10 = 70. So x = 66 lies just left of the square, within the outline.
    EXPECT_EQ(stage_pixel(66, 50), (std::array<int, 3>{255, 0, 0}));
    // Moves the pointer far outside the 420 by 160 window; with nothing hovered, the same pixel
    // shows the white stage again.
    frame([](ImGuiIO& io) { io.MousePos = ImVec2(1200, 1000); });
    EXPECT_FALSE(window().hovered_display_object.has_value());
    EXPECT_EQ(stage_pixel(66, 50), (std::array<int, 3>{255, 255, 255}));
    frame([](ImGuiIO& io) { io.MousePos = ImVec2(0, 0); });
    // "lost" names the removed clip by its path: no button to click.
    window().search = "lost";
    // The filter takes effect when the window is next drawn, so a frame must pass before the row
    // is searched.
    frame();
    EXPECT_FALSE(window().hovered_display_object.has_value());
    EXPECT_FALSE(click_item(name, row_button(name, "lost", record)));
}

TEST_F(Avm1ObjectWindow, ThePositionPanelsButtonOpensTheClipsScriptObject) {
    Object script;
    std::optional<DisplayObject> outer;
    with_ctx([&](UpdateContext& ctx) {
        outer = named(ctx, "outer");
        script = pennon_core::avm1::object_of(outer->base().avm1_object);
    });
    const auto name = open_window_on(*outer, pennon_core::Panel::Position);
    const void* record = script.ptr().header();
    // This button stands directly in the panel, so the hash has no key step as in row_button():
    // the panel's id, then the record's address, then "##object". The hash covers the pointer's
    // own bytes, which is why `record` is passed by address.
    const ImGuiID button = ImHashStr("##object", 0, ImHashData(&record, sizeof record, item_id(name, {"##position"})));
    ASSERT_TRUE(click_item(name, button));
    // Ends the test if no window was opened, since the next statement dereferences begin() of this
    // map.
    ASSERT_EQ(ui().avm1_objects.size(), 1u);
    with_ctx(
        [&](UpdateContext& ctx) { EXPECT_TRUE(fetch_avm1_object(ctx, ui().avm1_objects.begin()->first) == script); });
}

// The movie's script stores one StyleSheet object both in `inspect.sheet` and in the field's
// `styleSheet`. The object read from `inspect` is therefore the very one that the field's button
// has to open.
TEST_F(Avm1ObjectWindow, TheTextFieldsStyleSheetButtonOpensTheSheetsWindow) {
    Object sheet;
    std::optional<DisplayObject> field;
    with_activation([&](UpdateContext& ctx, Activation& a) {
        sheet = inspected(a, ctx, "sheet");
        field = named(ctx, "field");
    });
    const auto name = open_window_on(*field, pennon_core::Panel::KindSpecific);
    const void* record = sheet.ptr().header();
    const ImGuiID button = ImHashStr("##object", 0, ImHashData(&record, sizeof record, item_id(name, {"##edit_text"})));
    ASSERT_TRUE(click_item(name, button));
    ASSERT_EQ(ui().avm1_objects.size(), 1u);
    with_ctx(
        [&](UpdateContext& ctx) { EXPECT_TRUE(fetch_avm1_object(ctx, ui().avm1_objects.begin()->first) == sheet); });
}

// The entry must be gone from the map as soon as the close button is clicked; the extra frame then
// shows that the window is no longer drawn.
TEST_F(Avm1ObjectWindow, ClosingTheWindowDropsItsHandle) {
    const auto name = open_inspect_window("flag");
    click_close(name);
    EXPECT_TRUE(ui().avm1_objects.empty());
    frame();
    EXPECT_EQ(drawn_window(name), nullptr);
}

// Making a handle for the same object again gives an equal one, so the map keeps a single entry.
// That entry must lose its filter, which open_inspect_window() had set to "count", and the
// half-made edit put in by hand here.
TEST_F(Avm1ObjectWindow, OpeningAShownObjectAgainResetsItsWindow) {
    open_inspect_window("count");
    window().edited_key = pennon_wstr::WString::from_utf8("count");
    window().edit_buffer = "9";
    with_activation([&](UpdateContext& ctx, Activation& a) {
        const auto again = make_avm1_handle(ctx, inspected(a, ctx));
        EXPECT_EQ(again, handle);
        ui().queue_message(m::OpenAvm1ObjectWindow{again});
    });
    frame();
    ASSERT_EQ(ui().avm1_objects.size(), 1u);
    EXPECT_TRUE(window().search.empty());
    EXPECT_FALSE(window().edited_key.has_value());
    EXPECT_TRUE(window().edit_buffer.empty());
}

// The panel is first forced on a plain object by setting `open_panel`, as no button leads there;
// the missing search field shows that the property list is not drawn either.
TEST_F(Avm1ObjectWindow, OnlyAStyleSheetOffersItsPanel) {
    const auto name = open_inspect_window("");
    EXPECT_FALSE(click_item(name, item_id(name, {"Style Sheet"})));
    // Left on that panel, a plain object shows an empty body.
    window().open_panel = pennon_core::Avm1Panel::StyleSheet;
    frame();
    EXPECT_FALSE(click_item(name, item_id(name, {"##avm1_object", "##search"})));
    // Opening a second window moves the fixture's `handle` to the sheet, so window() means the
    // sheet's window from here on.
    const auto sheet = open_inspect_window("", "sheet");
    ASSERT_TRUE(click_item(sheet, item_id(sheet, {"Style Sheet"})));
    EXPECT_EQ(window().open_panel, pennon_core::Avm1Panel::StyleSheet);
}

}  // namespace
}  // namespace pennon_debug_ui::avm1_object_window_test
