// The text field tab's layout view over the haxe movie's fields: section
// titles quote the text as JSON, boxes and characters follow the real
// layout (two formats, a bullet, a password, 101 lines), and the whole
// view draws with every section open.
#include <gtest/gtest.h>

#include "core/avm2/flash/display/glue.hpp"
#include "core/avm2/flash/text/style_sheet_object.hpp"
#include "core/debug_ui/avm2_activation.hpp"
#include "core/debug_ui/avm2_handle.hpp"
#include "core/debug_ui/layout_rows.hpp"
#include "core/debug_ui/quoted_text.hpp"
#include "core/text/edit_text.hpp"
#include "core/timeline/edit_text_object.hpp"
#include "debug_ui_fixture.hpp"

namespace pennon_debug_ui::text_layout_test {
namespace {

TEST(DebugQuotedText, JsonQuotingOfTitles) {
    const std::pair<const char*, const char*> cases[] = {
        {"", "\"\""},
        {"a\tb\nc", "\"a\\tb\\nc\""},
        {"say \"hi\" \\ there", "\"say \\\"hi\\\" \\\\ there\""},
        {"\b\f\r", "\"\\b\\f\\r\""},
        {"\x01\x1f", "\"\\u0001\\u001f\""},
        {"\x7f \xc3\x84pfel \xe2\x80\xa2", "\"\x7f \xc3\x84pfel \xe2\x80\xa2\""},
    };
    for (const auto& [in, want] : cases) EXPECT_EQ(json_quoted(in), want) << in;
    const auto text = pennon_wstr::WString::from_utf8("abc");
    // The range takes in its start and leaves out its end, so 1 to 3 of "abc" is "bc". A range
    // that runs backwards (2 to 1) or past the end (2 to 4) gives an empty quoted text; it is not
    // clamped to "c".
    EXPECT_EQ(quoted_piece(text.as_wstr(), 1, 3), "\"bc\"");
    EXPECT_EQ(quoted_piece(text.as_wstr(), 2, 1), "\"\"");
    EXPECT_EQ(quoted_piece(text.as_wstr(), 2, 4), "\"\"");
}

class DebugTextLayout : public testing::DebugUiTest {
protected:
    std::filesystem::path movie_path() override { return std::filesystem::path(DEBUG_UI_FIXTURES) / "TextLayout.swf"; }
    // The field is looked up inside a context, but the reference is used after that call, so a
    // test reads the field's current state through it; the debug box test sees its flags change
    // this way.
    pennon_text::EditTextData& field(const char* name) {
        pennon_text::EditTextData* found = nullptr;
        with_ctx([&](UpdateContext& ctx) { found = pennon_timeline::edit_text_of(named(ctx, name)); });
        EXPECT_NE(found, nullptr) << name;
        return *found;
    }
};

// The text is held in a local for the whole loop, since each title is cut out of the view taken
// from it.
std::vector<std::string> line_titles(const pennon_text::EditTextData& field) {
    std::vector<std::string> out;
    const auto text = field.text();
    for (const auto& line : field.layout().lines) out.push_back(layout_line_title(line, text.as_wstr()));
    return out;
}

TEST_F(DebugTextLayout, TitlesQuoteEachLineAndBox) {
    auto& mixed = field("mixed");
    const auto text = mixed.text();
    ASSERT_GE(mixed.layout().lines.size(), 2u);
    // The line break belongs to the line it ends, so it is quoted in the first title and absent
    // from the last line's.
    EXPECT_EQ(line_titles(mixed)[0], "Line 00 (\"ab\\t\\\"cd\\\"\\n\")");
    EXPECT_EQ(line_titles(mixed)[1], "Line 01 (\"next\")");
    // Bold "ab", the tab's empty box, then the quoted word in the plain format.
    const auto& first = mixed.layout().lines[0];
    // The tab's box takes up a number although it shows no text, which is why the quoted word is
    // box 02 and not 01.
    ASSERT_EQ(first.boxes.size(), 3u);
    EXPECT_EQ(layout_box_title(first.boxes[0], 0, text.as_wstr()), "Text box 00 (\"ab\")");
    EXPECT_EQ(layout_box_title(first.boxes[2], 2, text.as_wstr()), "Text box 02 (\"\\\"cd\\\"\")");

    EXPECT_EQ(line_titles(field("emptyFirst"))[0], "Line 00 (\"\\n\")");
    // The field draws asterisks; the titles show its text.
    EXPECT_EQ(line_titles(field("secret"))[0], "Line 00 (\"pw\")");

    const auto many = line_titles(field("many"));
    ASSERT_EQ(many.size(), 101u);
    EXPECT_EQ(many[7], "Line 07 (\"l7\\n\")");
    EXPECT_EQ(many[100], "Line 100 (\"l100\")");
}

TEST_F(DebugTextLayout, CharacterRowsRunAcrossBoxesAndBullets) {
    auto& mixed = field("mixed");
    const auto text = mixed.text();
    const auto& first = mixed.layout().lines[0];
    const auto rows = layout_characters(first, text.as_wstr());
    // Two rows for "ab" and four for the word with its quotation marks. The tab and the line break
    // get none, so the indexes rise but skip: 0, 1, then 3 to 6.
    ASSERT_EQ(rows.size(), 6u);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].code, text.as_wstr().at(static_cast<std::uint32_t>(rows[i].index)));
        if (i > 0) {
            EXPECT_GT(rows[i].index, rows[i - 1].index);
        }
    }
    // "ab" from the bold box, then the third box's rows from its start, in its format.
    EXPECT_EQ(rows[0].character, U'a');
    // Compares addresses, not contents: a row has to point at the very format its box holds.
    EXPECT_EQ(rows[0].format, first.boxes[0].text()->format.get());
    EXPECT_EQ(rows[2].index, first.boxes[2].start());
    EXPECT_EQ(rows[2].character, U'"');
    EXPECT_EQ(rows[2].format, first.boxes[2].text()->format.get());

    auto& bulleted = field("bulleted");
    const auto bullet_text = bulleted.text();
    const auto& line = bulleted.layout().lines.at(0);
    // The bullet has a box of its own after the text box. Its character is not part of the field's
    // text, so its title quotes nothing.
    ASSERT_EQ(line.boxes.size(), 2u);
    ASSERT_NE(line.boxes[1].bullet(), nullptr);
    EXPECT_EQ(layout_box_title(line.boxes[1], 1, bullet_text.as_wstr()), "Bullet box 01 (\"\")");
    const auto bullet_rows = layout_characters(line, bullet_text.as_wstr());
    // Four rows from the text box, then one for the bullet, whose code cannot be looked up in the
    // text; its index is the start of its box.
    ASSERT_EQ(bullet_rows.size(), 5u);
    EXPECT_EQ(bullet_rows[4].code, 0x2022);
    EXPECT_EQ(bullet_rows[4].character, U'\u2022');
    EXPECT_EQ(bullet_rows[4].index, line.boxes[1].start());
}

// Text is stored in 16-bit units, so U+1F600 takes two: 0xd83d and 0xde00. With the "a" before it
// the length is 3. Neither half is a character by itself, so both rows keep their code and have a
// zero character.
TEST_F(DebugTextLayout, ACharacterOutsideTheBasicPlaneFillsTwoRows) {
    auto& astral = field("astral");
    const auto text = astral.text();
    ASSERT_EQ(text.len(), 3u);
    const auto rows = layout_characters(astral.layout().lines.at(0), text.as_wstr());
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].character, U'a');
    EXPECT_EQ(rows[1].code, 0xd83d);
    EXPECT_EQ(rows[2].code, 0xde00);
    EXPECT_EQ(rows[1].character, U'\0');
    EXPECT_EQ(rows[2].character, U'\0');
    EXPECT_EQ(rows[2].index, 2u);
}

TEST_F(DebugTextLayout, TheViewDrawsWithEverySectionOpen) {
    DisplayObject mixed;
    with_ctx([&](UpdateContext& ctx) { mixed = named(ctx, "mixed"); });
    const auto name = open_window_on(mixed, pennon_core::Panel::KindSpecific);
    ImGuiWindow* window = ImGui::FindWindowByName(name.c_str());
    // Sections remember whether they are open in the window's state storage, so writing 1 under a
    // section's id opens it in the next frame without a click.
    const auto open = [&](ImGuiID id) { window->StateStorage.SetInt(id, 1); };
    open(item_id(name, {"Span List"}));
    open(item_id(name, {"Layout"}));
    for (int line = 0; line < 2; ++line) {
        // Repeats the id scope of a line: the bytes of its int index hashed with the window's id
        // as seed. Both lines use the same "###line" label, so this index is what tells them
        // apart, and the int type must match because its size enters the hash.
        const ImGuiID line_scope = ImHashData(&line, sizeof(line), window->ID);
        open(ImHashStr("###line", 0, line_scope));
    }
    frame();
    frame();
    EXPECT_NE(drawn_window(name), nullptr);
}

TEST_F(DebugTextLayout, TheStyleSheetRowOpensTheSheetsWindow) {
    DisplayObject styled, plain;
    const void* sheet = nullptr;
    with_ctx([&](UpdateContext& ctx) {
        styled = named(ctx, "styled");
        plain = named(ctx, "mixed");
        auto* machine = debug_machine(ctx);
        ASSERT_NE(machine, nullptr);
        // Stays in force until the end of the lambda, so it spans the script calls made through
        // the machine below.
        const Avm2DebugActivation activation(*machine, ctx);
        const auto object =
            pennon_avm2_flash::text_field_style_sheet(machine->cx(), pennon_avm2_flash::script_value(styled));
        ASSERT_TRUE(object);
        EXPECT_TRUE(pennon_avm2_flash::style_sheet_of(pennon_core::avm2::Value::object(*object)));
        // Only the address is kept. It serves as part of the button's id and for the comparison at
        // the end, and is not dereferenced.
        sheet = object->ptr.get();
        EXPECT_FALSE(pennon_avm2_flash::text_field_style_sheet(machine->cx(), pennon_avm2_flash::script_value(plain)));
    });
    const auto name = open_window_on(styled, pennon_core::Panel::KindSpecific);
    ImGuiWindow* window = ImGui::FindWindowByName(name.c_str());
    // Builds the id from the inside out: the window, then the "##edit_text" scope, then the bytes
    // of the object's address, and last the button's label. A change to any of these scopes in the
    // view must be repeated here or the click finds nothing.
    const ImGuiID button =
        ImHashStr("##object", 0, ImHashData(&sheet, sizeof(sheet), ImHashStr("##edit_text", 0, window->ID)));
    ASSERT_TRUE(click_item(name, button));
    // The click only queues the request; it takes another frame to apply it and create the
    // window's entry.
    frame();
    ASSERT_EQ(ui().avm2_objects.size(), 1u);
    with_ctx([&](UpdateContext& ctx) {
        EXPECT_EQ(fetch_avm2_object(ctx, ui().avm2_objects.begin()->first).ptr.get(), sheet);
    });
}

// Pixels mostly of one primary colour (0 red, 1 green, 2 blue) in the
// picture's top 45 rows, where the field "mixed" lies.
std::size_t pixels_of_primary(const std::vector<std::uint8_t>& rgba, std::uint32_t width, int channel) {
    std::size_t n = 0;
    // Four bytes a pixel, 45 rows from the top: a picture 100 wide is read up to byte 18000. A
    // smaller picture is read to its end.
    const std::size_t end = std::min(rgba.size(), std::size_t{width} * 45 * 4);
    for (std::size_t i = 0; i + 4 <= end; i += 4) {
        // The chosen channel must exceed 200 and the other two must stay at 80 or less, so white
        // and grey do not count although they are bright in that channel. Alpha is ignored.
        bool hit = rgba[i + channel] > 200;
        for (int c = 0; c < 3; ++c)
            if (c != channel && rgba[i + c] > 80) hit = false;
        n += hit;
    }
    return n;
}

TEST_F(DebugTextLayout, LayoutDebugBoxesOutlineTheLayoutInTheNextPicture) {
    DisplayObject mixed;
    with_ctx([&](UpdateContext& ctx) { mixed = named(ctx, "mixed"); });
    auto& data = field("mixed");
    const auto name = open_window_on(mixed, pennon_core::Panel::KindSpecific);
    // Taken before any box is switched on. With no red or blue pixels here, those found later can
    // only come from the outlines.
    const auto plain = headless->render();
    EXPECT_EQ(pixels_of_primary(plain, headless->width(), 0), 0u);
    EXPECT_EQ(pixels_of_primary(plain, headless->width(), 2), 0u);

    // The click turns on this one flag and nothing else, and the outlines for it are blue: the red
    // count has to stay at zero.
    ASSERT_TRUE(click_item(name, item_id(name, {"##edit_text", "Box##layout_debug"})));
    EXPECT_EQ(data.layout_debug_boxes, pennon_text::LayoutDebugBox::BOX);
    const auto boxes = headless->render();
    EXPECT_GT(pixels_of_primary(boxes, headless->width(), 2), 20u);
    EXPECT_EQ(pixels_of_primary(boxes, headless->width(), 0), 0u);

    // Each click toggles its own flag: Text is added first, then the second click on Box removes
    // it, which leaves TEXT alone. The picture follows, with red outlines and no blue ones.
    ASSERT_TRUE(click_item(name, item_id(name, {"##edit_text", "Text##layout_debug"})));
    ASSERT_TRUE(click_item(name, item_id(name, {"##edit_text", "Box##layout_debug"})));
    EXPECT_EQ(data.layout_debug_boxes, pennon_text::LayoutDebugBox::TEXT);
    const auto text = headless->render();
    EXPECT_GT(pixels_of_primary(text, headless->width(), 0), 20u);
    EXPECT_EQ(pixels_of_primary(text, headless->width(), 2), 0u);
}

}  // namespace
}  // namespace pennon_debug_ui::text_layout_test
