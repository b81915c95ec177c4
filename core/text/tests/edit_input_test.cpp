// Typing, editing commands, restrict, input-method compositions, and the
// mouse on a field: selections by clicks and drags, links, the wheel and the
// caret kept in view.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/text/edit_host.hpp"
#include "core/text/edit_text.hpp"
#include "core/text/tests/layout_fonts.hpp"
#include "core/text/tests/text_helpers.hpp"

namespace pennon_text::edit_input_test {
namespace {

using testing::TestContext;
using testing::U;
using testing::W;
using F = swf::types::EditTextFlag;
using C = EditCommand;

// Records what editing asks of the player.
struct RecordingHost : EditHost {
    std::vector<std::string> events;
    int changes = 0, redraws = 0;
    bool cancel = false;
    std::string clipboard;
    bool has_clipboard = false;
    std::function<void()> during_event;

    bool text_input_event(WStr text) override {
        events.push_back(U(text));
        if (during_event) during_event();
        return !cancel;
    }
    bool clipboard_available() override { return has_clipboard; }
    std::string clipboard_content() override { return clipboard; }
    void set_clipboard_content(std::string s) override {
        clipboard = std::move(s);
        has_clipboard = true;
    }
    void text_changed() override { ++changes; }
    void invalidate_cached_bitmap() override { ++redraws; }
};

EditTextData input_field(TestContext& ctx, const std::string& text, std::uint16_t extra_flags = F::MULTILINE,
                         std::int32_t width = 4000) {
    swf::types::EditText t;
    t.id = 1;
    t.bounds = {swf::Twips{0}, swf::Twips{width}, swf::Twips{0}, swf::Twips{1000}};
    t.flags = F::HAS_FONT | F::USE_OUTLINES | F::HAS_TEXT | extra_flags;
    t.height = swf::Twips{240};
    t.initial_text = swf::SwfStr::from_str(text);
    EditTextMovie m;
    m.font = &ctx.embedded();
    m.swf_version = 10;
    auto e = EditTextData::from_swf_tag(ctx, t, m);
    e.bounds();
    return e;
}

void caret(EditTextData& e, std::size_t from, std::size_t to) { e.set_selection(TextSelection{from, to}); }

std::string text_of(const EditTextData& e) { return U(e.text().as_wstr()); }

TEST(EditRestrict, RangesCaretsAndEscapes) {
    struct Case {
        std::optional<std::string> restrict;
        std::string typed, kept;
    };
    const Case cases[] = {
        {std::nullopt, "aZ9-^", "aZ9-^"},
        {"", "abc", ""},
        {"A-Z", "aBc", "ABC"},
        {"a-z", "AbC", "abc"},
        {"^", "x1!", "x1!"},
        {"\\", "a\\", ""},  // the trailing backslash is dropped
        {"^0-9", "a1b2", "ab"},
        {"a-z^q", "quiz", "uiz"},
        {"a-", "abc", "a"},                   // a range with no end is its start alone
        {"-", "a-", ""},                      // only U+0000
        {"a-c-e", "abcde\x01", "abcde\x01"},  // after a range the last character is forgotten
        {"\\-\\^", "-^a", "-^"},
        {"0-9^5", "1556", "16"},
        {"z-a", "zay", "z"},  // an end below the start is the start
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.restrict ? *c.restrict : "(none)");
        const WString r = c.restrict ? W(*c.restrict) : WString();
        const auto filter = EditTextRestrict::parse(c.restrict ? std::optional<WStr>(r.as_wstr()) : std::nullopt);
        EXPECT_EQ(U(filter.filter(W(c.typed))), c.kept);
    }
    // Kept sorted and merged, so the ranges of 'a-c-e' fold into one.
    const WString s = W("a-c-e");
    const auto filter = EditTextRestrict::parse(s.as_wstr());
    ASSERT_EQ(filter.allowed().size(), 1u);
    EXPECT_EQ(filter.allowed()[0], (std::pair<char32_t, char32_t>{0, U'e'}));
    EXPECT_EQ(U(*filter.value()), "a-c-e");
}

TEST(EditTyping, MaxCharsRestrictLinesAndEvents) {
    TestContext ctx;
    struct Case {
        const char* name;
        std::string text;
        std::size_t from, to;
        std::int32_t max_chars;
        std::optional<std::string> restrict;
        bool multiline;
        std::string typed, want;
        std::size_t want_caret;
        int want_changes;
    };
    const Case cases[] = {
        {"caret at max chars", "abcd", 4, 4, 5, std::nullopt, true, "xyz", "abcdx", 5, 1},
        {"selection makes room", "abcd", 1, 3, 5, std::nullopt, true, "xyz", "axyzd", 4, 1},
        {"full field drops", "abcde", 5, 5, 5, std::nullopt, true, "x", "abcde", 5, 0},
        {"empty restrict deletes the range", "abcd", 1, 3, 0, "", true, "x", "ad", 1, 1},
        {"restrict upper-cases", "", 0, 0, 0, "A-Z", true, "hi", "HI", 2, 1},
        {"pasted LF in a single line", "", 0, 0, 0, std::nullopt, false, "a\nb", "ab", 2, 1},
        {"control characters go", "", 0, 0, 0, std::nullopt, true,
         "a\x01\x7f"
         "b",
         "ab", 2, 1},
        {"backwards selection", "abcd", 3, 1, 0, std::nullopt, true, "Z", "aZd", 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto e = input_field(ctx, c.text, c.multiline ? F::MULTILINE : 0);
        e.set_max_chars(c.max_chars);
        if (c.restrict) {
            const WString r = W(*c.restrict);
            e.set_restrict(r.as_wstr());
        }
        caret(e, c.from, c.to);
        RecordingHost host;
        e.text_input(ctx, host, W(c.typed));
        EXPECT_EQ(text_of(e), c.want);
        ASSERT_TRUE(e.selection());
        EXPECT_EQ(e.selection()->from, c.want_caret);
        EXPECT_EQ(e.selection()->to, c.want_caret);
        EXPECT_EQ(host.changes, c.want_changes);
    }

    // No selection, or a read-only field: nothing, and no event.
    for (std::uint16_t flags : {std::uint16_t{0}, std::uint16_t{F::READ_ONLY}}) {
        auto e = input_field(ctx, "ab", flags);
        if (flags) caret(e, 0, 0);
        RecordingHost host;
        e.text_input(ctx, host, W("x"));
        EXPECT_EQ(text_of(e), "ab");
        EXPECT_TRUE(host.events.empty());
    }

    // The event carries LF for CR and the text before the restrict filter
    // (which drops the CR); cancelling it inserts nothing.
    auto e = input_field(ctx, "");
    const WString r = W("a-z");
    e.set_restrict(r.as_wstr());
    caret(e, 0, 0);
    RecordingHost host;
    e.text_input(ctx, host, W("A\rB"));
    EXPECT_EQ(host.events, (std::vector<std::string>{"A\nB"}));
    EXPECT_EQ(text_of(e), "ab");
    host.cancel = true;
    e.text_input(ctx, host, W("c"));
    EXPECT_EQ(text_of(e), "ab");
    EXPECT_EQ(host.changes, 1);
}

TEST(EditTyping, AListenerThatSelectsAllLeavesRoomForMaxCharsOnly) {
    // With maxChars 5, 'abcd' and a caret at the end, a textInput listener
    // selects everything: the room and the replaced range are both read after
    // the event, so the field ends with five characters, not nine.
    TestContext ctx;
    auto e = input_field(ctx, "abcd");
    e.set_max_chars(5);
    caret(e, 4, 4);
    RecordingHost host;
    host.during_event = [&] { caret(e, 0, 4); };
    e.text_input(ctx, host, W("vwxyz"));
    EXPECT_EQ(text_of(e), "vwxyz");
    // A listener that takes the selection away drops the text.
    caret(e, 5, 5);
    host.during_event = [&] { e.set_selection(std::nullopt); };
    e.set_max_chars(0);
    e.text_input(ctx, host, W("q"));
    EXPECT_EQ(text_of(e), "vwxyz");
}

TEST(EditCommands, MovesDeletionsAndTheClipboard) {
    TestContext ctx;
    struct Case {
        const char* name;
        std::string text;
        std::size_t from, to;
        EditCommand command;
        std::uint16_t flags;
        std::string want;
        std::size_t want_from, want_to;
        int want_changes;
    };
    const std::string pair = "a\xF0\x9F\x98\x80";  // a and U+1F600: three units
    const Case cases[] = {
        {"caret left at 0", "abc", 0, 0, C::CaretLeft, F::MULTILINE, "abc", 0, 0, 0},
        {"caret right at len", "abc", 3, 3, C::CaretRight, F::MULTILINE, "abc", 3, 3, 0},
        {"caret left with a range goes to its start", "abcd", 3, 1, C::CaretLeft, F::MULTILINE, "abcd", 1, 1, 0},
        {"caret right with a range goes to its end", "abcd", 3, 1, C::CaretRight, F::MULTILINE, "abcd", 3, 3, 0},
        {"extend left at 0", "abc", 2, 0, C::ExtendLeft, F::MULTILINE, "abc", 2, 0, 0},
        {"extend right word", "foo bar", 0, 0, C::ExtendRightWord, F::MULTILINE, "foo bar", 0, 3, 0},
        {"caret left word after a comma", "foo, ", 5, 5, C::CaretLeftWord, F::MULTILINE, "foo, ", 3, 3, 0},
        {"line start in CR paragraphs", "ab\rcd", 4, 4, C::CaretLineStart, F::MULTILINE, "ab\rcd", 0, 0, 0},
        {"line start after an LF", "ab\ncd", 4, 4, C::CaretLineStart, F::MULTILINE, "ab\ncd", 3, 3, 0},
        {"line end", "ab\ncd", 0, 0, C::CaretLineEnd, F::MULTILINE, "ab\ncd", 2, 2, 0},
        {"backspace after a surrogate pair", pair, 3, 3, C::Backspace, F::MULTILINE, "a", 1, 1, 1},
        {"backspace at 0", "ab", 0, 0, C::Backspace, F::MULTILINE, "ab", 0, 0, 0},
        {"backspace word", "foo bar", 7, 7, C::BackspaceWord, F::MULTILINE, "foo ", 4, 4, 1},
        {"delete keeps the caret", "abc", 1, 1, C::Delete, F::MULTILINE, "ac", 1, 1, 1},
        {"delete a range", "abcd", 1, 3, C::Delete, F::MULTILINE, "ad", 1, 1, 1},
        {"delete at len", "ab", 2, 2, C::Delete, F::MULTILINE, "ab", 2, 2, 0},
        {"select all", "abc", 1, 1, C::SelectAll, F::MULTILINE, "abc", 0, 3, 0},
        {"read-only refuses deletion", "abc", 1, 1, C::Backspace, F::READ_ONLY, "abc", 1, 1, 0},
        {"not selectable refuses select all", "abc", 1, 1, C::SelectAll, F::NO_SELECT, "abc", 1, 1, 0},
        {"cut in a not-selectable field", "abcd", 1, 3, C::Cut, F::NO_SELECT | F::MULTILINE, "ad", 2, 2, 1},
        {"enter in a single line", "ab", 1, 1, C::Enter, 0, "ab", 1, 1, 0},
        {"enter in a multiline field", "ab", 1, 1, C::Enter, F::MULTILINE, "a\rb", 2, 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto e = input_field(ctx, c.text, c.flags);
        caret(e, c.from, c.to);
        RecordingHost host;
        e.text_control_input(ctx, host, c.command);
        EXPECT_EQ(text_of(e), c.want);
        ASSERT_TRUE(e.selection());
        EXPECT_EQ(e.selection()->from, c.want_from);
        EXPECT_EQ(e.selection()->to, c.want_to);
        EXPECT_EQ(host.changes, c.want_changes);
        if (c.command == C::Enter) {
            EXPECT_EQ(host.events.size(), static_cast<std::size_t>(c.want_changes));
        }
    }

    // Copy, cut and paste through the host's clipboard; none from a password field.
    auto e = input_field(ctx, "hello world");
    RecordingHost host;
    caret(e, 0, 5);
    e.text_control_input(ctx, host, C::Copy);
    EXPECT_EQ(host.clipboard, "hello");
    caret(e, 11, 11);
    e.text_control_input(ctx, host, C::Paste);
    EXPECT_EQ(text_of(e), "hello worldhello");
    auto secret = input_field(ctx, "secret", F::PASSWORD);
    RecordingHost quiet;
    caret(secret, 0, 6);
    secret.text_control_input(ctx, quiet, C::Copy);
    secret.text_control_input(ctx, quiet, C::Cut);
    EXPECT_FALSE(quiet.has_clipboard);
    EXPECT_EQ(text_of(secret), "secret");
    // Without a selection a field takes no command.
    auto none = input_field(ctx, "abc");
    none.text_control_input(ctx, host, C::SelectAll);
    EXPECT_FALSE(none.selection());
}

TEST(EditSelection, ClicksSelectCharactersWordsAndLines) {
    TestContext ctx;
    struct Case {
        std::string text;
        std::size_t index;
        std::uint8_t kind;
        std::size_t from, to;
    };
    const Case cases[] = {
        {"hello world", 2, 1, 0, 5},  // a word
        {"hello world", 5, 1, 0, 5},  // just before a space: the word before it
        {"foo, bar", 4, 1, 3, 4},     // punctuation is a word of its own
        {"ab\ncd\nef", 4, 2, 3, 5},   // the LF-delimited line without its LF
        {"ab\rcd\ref", 4, 2, 0, 8},   // CR paragraphs: from the start to the end
        {"abc", 99, 0, 3, 3},         // past the end counts as the end
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text + " @" + std::to_string(c.index));
        auto e = input_field(ctx, c.text);
        const TextSelection s = e.calculate_selection_at(c.index, c.kind);
        EXPECT_EQ(s.from, c.from);
        EXPECT_EQ(s.to, c.to);
    }
    EXPECT_EQ(paragraph_start_index_at(W("ab\rcd").as_wstr(), 4), std::optional<std::size_t>(3));
    EXPECT_EQ(paragraph_start_index_at(W("ab").as_wstr(), 3), std::nullopt);
}

TEST(EditSelection, PointsMapToTheNearerSideOfACharacter) {
    TestContext ctx;
    auto e = input_field(ctx, "wide text");
    ASSERT_FALSE(e.layout().lines.empty());
    const LayoutBox& box = e.layout().lines[0].boxes.front();
    const TextBox& t = *box.text();
    // Layout space is the field's local space moved by the 40-twip gutter.
    const double y = 40 + box.bounds.y_min + 10;
    const auto at = [&](std::int32_t layout_x) { return e.local_position_to_index(layout_x + 40, y); };
    EXPECT_EQ(at(box.bounds.x_min - 300), std::optional<std::size_t>(t.start));
    const std::int32_t x0 = box.bounds.x_min + t.pen[0];  // the start of 'i'
    const std::int32_t advance = t.pen[1] - t.pen[0];
    EXPECT_EQ(at(x0 + advance / 2), std::optional<std::size_t>(1));      // the midpoint: before it
    EXPECT_EQ(at(x0 + advance / 2 + 1), std::optional<std::size_t>(2));  // past it: after it
    EXPECT_EQ(at(box.bounds.x_max + 500), std::optional<std::size_t>(t.end));

    // A press off the text puts the caret at the end; an empty field at 0.
    auto empty = input_field(ctx, "");
    const auto index = empty.local_position_to_index(100, 100);
    EXPECT_FALSE(empty.press_at(index, 0));
    ASSERT_TRUE(empty.selection());
    EXPECT_EQ(empty.selection()->to, 0u);
}

TEST(EditSelection, DragsExtendByTheUnitOfTheirPress) {
    TestContext ctx;
    auto e = input_field(ctx, "one two three four");
    e.press_at(5, 1);  // double click in "two"
    ASSERT_TRUE(e.selection());
    EXPECT_EQ(e.selection()->from, 4u);
    EXPECT_EQ(e.selection()->to, 7u);
    e.drag_to(15);  // into "four": from the start of "two" to the end of "four"
    EXPECT_EQ(e.selection()->from, 4u);
    EXPECT_EQ(e.selection()->to, 18u);
    e.drag_to(1);  // back into "one": from the end of "two" to the start of "one"
    EXPECT_EQ(e.selection()->from, 7u);
    EXPECT_EQ(e.selection()->to, 0u);
    // A not-selectable field keeps its selection and sets no anchor.
    auto fixed = input_field(ctx, "abc", F::NO_SELECT);
    fixed.press_at(1, 0);
    EXPECT_FALSE(fixed.selection());
    EXPECT_FALSE(fixed.drag_anchor);
}

TEST(EditSelection, LinksUnderPressesAndPoints) {
    TestContext ctx;
    swf::types::EditText t;
    t.id = 1;
    t.bounds = {swf::Twips{0}, swf::Twips{4000}, swf::Twips{0}, swf::Twips{1000}};
    t.flags = F::HAS_FONT | F::USE_OUTLINES | F::HAS_TEXT | F::HTML | F::READ_ONLY;
    t.height = swf::Twips{240};
    t.initial_text = swf::SwfStr::from_str("go <a href=\"event:x\" target=\"_self\">here</a>");
    EditTextMovie m;
    m.font = &ctx.embedded();
    auto e = EditTextData::from_swf_tag(ctx, t, m);
    e.bounds();
    ASSERT_EQ(text_of(e), "go here");
    const auto link = e.press_at(4, 0);
    ASSERT_TRUE(link);
    EXPECT_EQ(U(link->url), "event:x");
    EXPECT_EQ(U(link->target), "_self");
    EXPECT_FALSE(e.press_at(1, 0));
    // The link test shifts the point by the gutter (not the inverse of the
    // layout matrix): a box at layout x is found at local x - 40.
    const LayoutLine& line = e.layout().lines[0];
    const LayoutBox& linked = line.boxes.back();
    ASSERT_TRUE(linked.text() && linked.text()->start == 3);
    const double mid_y = (linked.bounds.y_min + linked.bounds.y_max) / 2.0 - 40;
    EXPECT_TRUE(e.is_link_at(linked.bounds.x_min + 10 - 40, mid_y));
    EXPECT_FALSE(e.is_link_at(line.boxes.front().bounds.x_min + 10 - 40, mid_y));
}

TEST(EditScrolling, WheelAndCaret) {
    TestContext ctx;
    std::string text = "l1";
    for (int i = 2; i <= 12; ++i) text += "\nl" + std::to_string(i);
    auto e = input_field(ctx, text, F::MULTILINE | F::READ_ONLY);
    ASSERT_GE(e.maxscroll(), 5u);
    struct Wheel {
        std::size_t at;
        double lines;
        std::size_t want;
        bool changed;
    };
    for (auto w : {Wheel{2, 3, 1, true}, Wheel{5, 2.5, 2, true}, Wheel{1, 1, 1, false}}) {
        e.set_scroll(static_cast<double>(w.at));
        EXPECT_EQ(e.wheel_scroll(w.lines), w.changed);
        EXPECT_EQ(e.scroll(), w.want);
    }
    e.mouse_wheel_enabled = false;
    EXPECT_FALSE(e.wheel_scroll(-1));

    // A long single line: the caret at the end scrolls into view; a wrapped
    // field and a read-only one never pass their limits.
    auto line = input_field(ctx, std::string(80, 'm'), 0, 2000);
    caret(line, 80, 80);
    EXPECT_TRUE(line.scroll_to_caret(0));
    EXPECT_GT(line.hscroll(), 0.0);
    EXPECT_LE(line.hscroll(), line.maxhscroll());
    caret(line, 0, 0);
    line.scroll_to_caret(line.hscroll());
    EXPECT_EQ(line.hscroll(), 0.0);
    auto wrapped = input_field(ctx, std::string(80, 'm'), F::WORD_WRAP | F::MULTILINE, 2000);
    wrapped.set_hscroll(30);
    caret(wrapped, 80, 80);
    wrapped.scroll_to_caret(30);
    EXPECT_EQ(wrapped.hscroll(), 0.0);
    auto shown = input_field(ctx, std::string(80, 'm'), F::READ_ONLY, 2000);
    shown.scroll_to_caret(1e9);
    EXPECT_EQ(shown.hscroll(), shown.maxhscroll());
}

TEST(EditIme, CompositionsReplaceTheirRangeAndCommitAsTyping) {
    TestContext ctx;
    auto e = input_field(ctx, "abcd");
    caret(e, 1, 3);
    RecordingHost host;
    e.ime_preedit(ctx, host, "ka", std::pair<std::size_t, std::size_t>{2, 2});
    EXPECT_EQ(text_of(e), "akad");
    ASSERT_TRUE(e.ime_composition());
    EXPECT_EQ(e.ime_composition()->start, 1u);
    EXPECT_EQ(e.ime_composition()->end, 3u);
    EXPECT_EQ(e.selection()->to, 3u);
    // A later preedit replaces the composition; the cursor counts UTF-8 bytes.
    e.ime_preedit(ctx, host, "\xE3\x81\x8B", std::pair<std::size_t, std::size_t>{3, 3});  // か
    EXPECT_EQ(text_of(e),
              "a\xE3\x81\x8B"
              "d");
    EXPECT_EQ(e.selection()->to, 2u);
    e.ime_commit(ctx, host, "\xE5\xAE\xB6");  // 家
    EXPECT_EQ(text_of(e),
              "a\xE5\xAE\xB6"
              "d");
    EXPECT_FALSE(e.ime_composition());
    EXPECT_EQ(host.events, (std::vector<std::string>{"\xE5\xAE\xB6"}));
    EXPECT_EQ(host.changes, 1);
    // An empty preedit drops the composition.
    e.ime_preedit(ctx, host, "zz", std::nullopt);
    EXPECT_FALSE(e.selection());
    e.ime_preedit(ctx, host, "", std::nullopt);
    EXPECT_EQ(text_of(e),
              "a\xE5\xAE\xB6"
              "d");
    EXPECT_FALSE(e.ime_composition());
    // The caret's box is one pixel wide on its line.
    caret(e, 1, 1);
    const auto box = e.caret_layout_box();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->x_max - box->x_min, 20);
}

}  // namespace
}  // namespace pennon_text::edit_input_test
