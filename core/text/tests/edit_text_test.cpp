/*
 * Exercises a text field from the SWF tag that creates it through to the numbers scripts and
 * drawing code read back. Each field comes from a Tag fixture through EditTextData::from_swf_tag,
 * takes its fonts from a context, and is then changed by setters and read through bounds, scroll
 * and line data. Layout work is measured by the context's embedded_asks count, and
 * layout_generation shows that a change was registered. The later tests run the same setters on
 * two fields whose contexts differ, and compare the results as strings. The step tables there are
 * ordered, as each step starts from the state the one before it left.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "core/text/edit_text.hpp"
#include "core/text/field_queries.hpp"
#include "core/text/style_sheet.hpp"
#include "core/text/tests/layout_fonts.hpp"
#include "core/text/tests/text_helpers.hpp"

namespace pennon_text::edit_text_test {
namespace {

using testing::TestContext;
using testing::U;
using testing::W;
using F = swf::types::EditTextFlag;

// Builds the tag a field is created from. Its box is 2000 by 1000 twips, which is 100 by 50
// pixels, and its font height is 400 twips or 20 pixels. The flags are taken as given, so a test
// that passes text must also set HAS_TEXT itself.
struct Tag {
    std::string text, font_class, variable;
    swf::types::EditText t;
    Tag(std::uint16_t flags, std::string initial = "") : text(std::move(initial)) {
        t.id = 5;
        t.bounds = {swf::Twips{0}, swf::Twips{2000}, swf::Twips{0}, swf::Twips{1000}};
        t.flags = flags;
        t.height = swf::Twips{400};
        t.color = swf::Color{10, 20, 30, 255};
        // Empty text leaves initial_text as the tag type initialises it, so a field without text
        // can be told from one that was given some.
        if (!text.empty()) t.initial_text = swf::SwfStr::from_str(text);
    }
    // Sets the flag and the record together, since the flag is what announces the layout. Lengths
    // are in twips and the two not passed in stay zero.
    Tag& layout(std::int32_t left, std::int32_t indent, swf::types::TextAlign align = swf::types::TextAlign::Left) {
        t.flags |= F::HAS_LAYOUT;
        t.layout = swf::types::TextLayout{align, swf::Twips{left}, swf::Twips{0}, swf::Twips{indent}, swf::Twips{0}};
        return *this;
    }
};

// A null font stands for a tag that names no font character. The movie stays non-AVM2 unless the
// test sets is_avm2 afterwards.
EditTextMovie movie(const Font* font, std::uint8_t version = 10) {
    EditTextMovie m;
    m.font = font;
    m.swf_version = version;
    return m;
}

TEST(EditText, CreationFromTheTag) {
    TestContext ctx;
    {
        // HasFont naming no font character: Times New Roman at height / 20.
        Tag tag(F::HAS_FONT | F::READ_ONLY | F::HAS_TEXT_COLOR | F::HAS_TEXT, "hello");
        auto e = EditTextData::from_swf_tag(ctx, tag.t, movie(nullptr));
        const auto& f = e.spans().default_format();
        EXPECT_EQ(U(f.font->get()), "Times New Roman");
        // The tag height of 400 twips divided by 20 gives 20.
        EXPECT_EQ(*f.size, 20.0);
        // The tag's colour has alpha 255 but the format holds alpha 0, so only red, green and blue
        // carry over.
        EXPECT_EQ(*f.color, (swf::Color{10, 20, 30, 0}));
        EXPECT_EQ(U(e.text().as_wstr()), "hello");
        EXPECT_EQ(e.flags(), F::READ_ONLY);  // HasText and the font bits are not field flags
        // This movie is not AVM2, so the field starts without a selection, unlike the next case.
        EXPECT_FALSE(e.selection());
    }
    {
        // A font character names the format's font; an ActionScript 3 movie puts a caret at the end.
        Tag tag(F::HAS_FONT | F::BORDER | F::USE_OUTLINES | F::HAS_TEXT, "abc");
        EditTextMovie m = movie(&ctx.embedded());
        m.is_avm2 = true;
        auto e = EditTextData::from_swf_tag(ctx, tag.t, m);
        EXPECT_EQ(U(e.spans().default_format().font->get()), "DejaVu Sans");
        // READ_ONLY was not asked for and is absent, while HAS_BACKGROUND appears although the tag
        // never set it.
        EXPECT_EQ(e.flags(), F::BORDER | F::USE_OUTLINES | EditTextFlag::HAS_BACKGROUND);
        ASSERT_TRUE(e.selection());
        // The caret sits after the last of the three characters in "abc".
        EXPECT_EQ(e.selection()->from, 3u);
        // HAS_TEXT_COLOR is missing from the flags, so the tag's 10, 20, 30 is ignored and the
        // text is black.
        EXPECT_EQ(*e.spans().default_format().color, (swf::Color{0, 0, 0, 0}));
    }
    // Indents round to whole pixels with ties to even; margins do not.
    struct Case {
        std::int32_t left, indent;
        double want_left, want_indent;
    };
    // Twips are divided by 20 first: indents of 30, 50, 70 and -30 become 1.5, 2.5, 3.5 and -1.5,
    // then round to 2, 2, 4 and -2. The 50 case matters most, as rounding halves away from zero
    // would give 3. A left margin of 30 stays 1.5.
    for (auto c : {Case{30, 30, 1.5, 2.0}, Case{30, 50, 1.5, 2.0}, Case{0, 70, 0, 4.0}, Case{10, -30, 0.5, -2.0}}) {
        Tag tag(F::READ_ONLY);
        tag.layout(c.left, c.indent);
        auto e = EditTextData::from_swf_tag(ctx, tag.t, movie(nullptr));
        EXPECT_EQ(*e.spans().default_format().left_margin, c.want_left);
        EXPECT_EQ(*e.spans().default_format().indent, c.want_indent);
    }
    // An HTML field takes the tag's align only from SWF 8 with initial text.
    struct AlignCase {
        std::uint8_t version;
        bool text;
        TextAlign want;
    };
    // The first two cases differ only in version and the last two only in text, so each condition
    // is shown to be needed on its own.
    for (auto c : {AlignCase{7, true, TextAlign::Left}, AlignCase{8, true, TextAlign::Right},
                   AlignCase{8, false, TextAlign::Left}}) {
        Tag tag(F::HTML | F::READ_ONLY | (c.text ? F::HAS_TEXT : 0), c.text ? "<p>x</p>" : "");
        tag.layout(0, 0, swf::types::TextAlign::Right);
        auto e = EditTextData::from_swf_tag(ctx, tag.t, movie(nullptr, c.version));
        EXPECT_EQ(*e.spans().default_format().align, c.want) << int(c.version) << c.text;
    }
    {
        // Plain fields use the align whenever there is a layout.
        Tag tag(F::READ_ONLY);
        tag.layout(0, 0, swf::types::TextAlign::Center);
        // Version 6 is below the limit that HTML fields have, which shows that the version plays
        // no part for plain fields.
        EXPECT_EQ(*EditTextData::from_swf_tag(ctx, tag.t, movie(nullptr, 6)).spans().default_format().align,
                  TextAlign::Center);
    }
}

TEST(EditText, PasswordsHtmlAndStyleSheets) {
    TestContext ctx;
    {
        // The last character takes two bytes in UTF-8, so the seven characters are eight bytes
        // long. Seven stars below prove that masking counts characters.
        Tag tag(F::HAS_TEXT | F::PASSWORD | F::USE_OUTLINES | F::HAS_FONT, "secret\u00e9");
        auto e = EditTextData::from_swf_tag(ctx, tag.t, movie(&ctx.embedded()));
        EXPECT_EQ(U(e.text().as_wstr()), "secret\u00e9");
        EXPECT_EQ(U(e.spans().displayed_text().as_wstr()), "*******");
        // The stars are laid out, not the text.
        const TextBox* box = e.layout().lines[0].boxes[0].text();
        FontSet set(&ctx.embedded(), {}, std::nullopt);
        // The last pen position is where the run ends, so it must equal the width of seven stars
        // measured with the same font and the box's own parameters.
        EXPECT_EQ(box->pen.back(), set.measure(W("*******").as_wstr(), box->params));
    }
    {
        Tag tag(F::HAS_TEXT | F::HTML | F::MULTILINE | F::USE_OUTLINES | F::HAS_FONT, "<p>one</p><p><b>two</b></p>");
        auto e = EditTextData::from_swf_tag(ctx, tag.t, movie(&ctx.embedded()));
        // Each paragraph ends with its own "\r": the last line is empty.
        EXPECT_EQ(U(e.text().as_wstr()), "one\rtwo\r");
        // Two paragraphs give two lines, and the "\r" after "two" opens a third one with nothing
        // in it.
        EXPECT_EQ(e.layout().lines.size(), 3u);
        // The HTML written back reads as the same text.
        auto again =
            FormatSpans::from_html(e.html_text().as_wstr(), e.spans().default_format(), nullptr, true, false, 10);
        EXPECT_EQ(U(again.text().as_wstr()), "one\rtwo\r");
        // The generation moves when a field is laid out again or its layout is reused after a
        // change, so an unchanged number shows that set_html_text returned without touching the
        // layout.
        const auto gen = e.layout_generation;
        e.set_html_text(ctx, e.html_text().as_wstr());
        EXPECT_EQ(e.layout_generation, gen);  // the same HTML again does nothing
    }
    {
        // With a style sheet, plain text is read as HTML and the source is kept.
        Tag tag(F::READ_ONLY | F::USE_OUTLINES | F::HAS_FONT);
        // The tag has neither HAS_TEXT nor HTML, so the field starts empty and plain. Any markup
        // read below is therefore due to the style sheet.
        auto e = EditTextData::from_swf_tag(ctx, tag.t, movie(&ctx.embedded()));
        auto sheet = std::make_shared<StyleSheet>();
        TextFormat big;
        big.size = 30;
        sheet->set_style(W(".big"), big);
        // The sheet has to be in place before set_text, because it decides whether the string is
        // parsed as HTML or stored literally.
        e.set_style_sheet(ctx, sheet);
        e.set_text(ctx, W("<span class='big'>x</span>y").as_wstr());
        EXPECT_EQ(U(e.text().as_wstr()), "xy");
        EXPECT_EQ(e.spans().spans().front().size, 30.0);
        // What comes back is the source as it was given, quotes included, and not HTML rebuilt
        // from the spans.
        EXPECT_EQ(U(e.html_text().as_wstr()), "<span class='big'>x</span>y");
        e.set_style_sheet(ctx, nullptr);
        // Without the sheet the kept source is gone too, and the field answers with its text, free
        // of the span tag.
        EXPECT_EQ(U(e.html_text().as_wstr()), "xy");
    }
}

TEST(EditText, AutosizeAndScrolling) {
    TestContext ctx;
    // The extra value is what the field's width adds to the text's width, in twips. A dynamic
    // field adds 80, a gutter of 40 on each side, and an input field adds 50 more, making 130. The
    // wrapping case does not use it, as its width is fixed.
    struct Case {
        AutoSizeMode mode;
        bool read_only, wrap;
        std::int32_t extra;
    };
    for (auto c : {Case{AutoSizeMode::Center, true, false, 80}, Case{AutoSizeMode::Center, false, false, 130},
                   Case{AutoSizeMode::Left, true, false, 80}, Case{AutoSizeMode::Right, false, false, 130},
                   Case{AutoSizeMode::Center, true, true, 0}}) {
        SCOPED_TRACE(std::string(debug_name(c.mode)) + (c.read_only ? " dynamic" : " input") + (c.wrap ? " wrap" : ""));
        Tag tag(F::HAS_TEXT | F::USE_OUTLINES | F::HAS_FONT | F::AUTO_SIZE | (c.read_only ? F::READ_ONLY : 0) |
                    (c.wrap ? F::WORD_WRAP : 0),
                "some text");
        // The box is only 10 twips high and does not start at zero, so a height taken from the tag
        // or a forgotten origin would fail the checks below.
        tag.t.bounds = {swf::Twips{100}, swf::Twips{2100}, swf::Twips{50}, swf::Twips{60}};
        auto e = EditTextData::from_swf_tag(ctx, tag.t, movie(&ctx.embedded()));
        // The AUTO_SIZE flag by itself gives Left. Other modes are set by hand and followed by a
        // full relayout so that the bounds are worked out under the new mode.
        if (c.mode != AutoSizeMode::Left) {
            e.set_autosize(c.mode);
            e.relayout_from(ctx, std::nullopt);
        }
        const std::int32_t w = e.layout().text_width + c.extra;
        const LayoutRect b = e.bounds();
        EXPECT_EQ(b.y_min, 50);
        // Height follows the text in each mode, wrapped or not, plus a gutter of 40 above and
        // below. The top edge stays put.
        EXPECT_EQ(b.y_max, 50 + e.layout().text_height + 80);
        if (c.wrap) {
            EXPECT_EQ(b.x_min, 100);
            EXPECT_EQ(b.x_max, 2100);
        } else if (c.mode == AutoSizeMode::Center) {
            // The middle of the tag's box is kept: for a width of 600 the field would run from 800
            // to 1400, around 1100. The right edge is derived from the left, so halving an odd sum
            // cannot alter the width.
            EXPECT_EQ(b.x_min, (100 + 2100 - w) / 2);
            EXPECT_EQ(b.x_max, b.x_min + w);
        } else if (c.mode == AutoSizeMode::Left) {
            EXPECT_EQ(b.x_min, 100);
            EXPECT_EQ(b.x_max, 100 + w);
        } else {
            // Right autosizing pins the right edge and lets the left one move.
            EXPECT_EQ(b.x_max, 2100);
            EXPECT_EQ(b.x_min, 2100 - w);
        }
    }

    // Ten lines in a field that shows about three.
    std::string text = "l1";
    for (int i = 2; i <= 10; ++i) text += "\rl" + std::to_string(i);
    Tag tag(F::HAS_TEXT | F::USE_OUTLINES | F::HAS_FONT | F::READ_ONLY | F::MULTILINE, text);
    tag.t.height = swf::Twips{240};
    // The height is the 80 twips of gutter plus three lines of about 280, or 920 twips in total.
    tag.t.bounds = {swf::Twips{0}, swf::Twips{2000}, swf::Twips{0}, swf::Twips{80 + 3 * 280}};
    auto e = EditTextData::from_swf_tag(ctx, tag.t, movie(&ctx.embedded()));
    e.bounds();
    ASSERT_EQ(e.layout().lines.size(), 10u);
    const std::size_t max = e.maxscroll();
    // Scroll positions count from 1. With ten lines, three visible ones put the last top line at
    // 8, and four visible ones put it at 7, so either is accepted.
    EXPECT_GE(max, 7u);
    EXPECT_LE(max, 8u);
    struct Scroll {
        double value;
        std::size_t want;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Values below 1 and NaN give 1, fractions are cut off so that 2.9 gives 2, and 100 stops at
    // the maximum. The huge 1e15 also gives 1 and not the maximum, so it must not be treated as an
    // ordinary large value.
    for (auto s : {Scroll{0, 1}, Scroll{-3, 1}, Scroll{nan, 1}, Scroll{1e15, 1}, Scroll{2.9, 2}, Scroll{100, max}}) {
        e.set_scroll(s.value);
        EXPECT_EQ(e.scroll(), s.want) << s.value;
    }
    e.set_scroll(3);
    EXPECT_GT(e.bottom_scroll(), 3u);
    // The layout's line 3 sits at the top of the field.
    auto m = e.layout_to_local_matrix();
    // Scroll 3 is index 2 in the line list. The shift moves that line's top to 40, just below the
    // gutter.
    EXPECT_EQ(m.ty, 40 - e.layout().lines[2].bounds.y_min);
    // Both scroll positions are away from their defaults here, so the checks after the relayout
    // show that it puts them back to 1 and 0.
    e.set_hscroll(5);
    e.relayout_from(ctx, std::nullopt);
    EXPECT_EQ(e.scroll(), 1u);
    EXPECT_EQ(e.hscroll(), 0.0);
    EXPECT_EQ(e.maxhscroll(), 0);
}

TEST(EditText, DeviceRatioAndTransforms) {
    TestContext ctx;
    Tag tag(F::HAS_TEXT | F::HAS_FONT | F::READ_ONLY, "device");
    // The field is drawn twice as wide as high, and the tag lacks USE_OUTLINES, so its layout has
    // to allow for the stretch.
    FieldPlacement stretched{2, 0, 0, 1};
    auto e = EditTextData::from_swf_tag(ctx, tag.t, movie(&ctx.dejavu()), stretched);
    e.bounds();
    // Layout space divides x by the ratio (0.5 here).
    auto m = e.layout_to_local_matrix();
    EXPECT_EQ(m.a, 0.5);
    // The gutter comes off first, leaving 100 and 30. Dividing x by 0.5 gives 200, and y is left
    // as it is.
    auto p = e.local_to_layout(40 + 100, 40 + 30);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->first, 200);
    EXPECT_EQ(p->second, 30);
    // A field scaled to nothing in height has no inverse.
    e.set_placement(FieldPlacement{1, 0, 0, 0});
    EXPECT_FALSE(e.local_to_layout(10, 10));
    // Width: the tag's 2000 twips, in layout space and less the gutter.
    EXPECT_EQ(e.layout_key()->width, 4000 - 80);
}

// An edit in a later paragraph keeps the earlier lines and gives the layout a
// full relayout would.
TEST(EditText, EditsRelayOutFromTheirParagraph) {
    TestContext ctx;
    const std::string text =
        "First paragraph with a few words that wrap.\rSecond one, also long enough to wrap twice over.\rThird.\r"
        "Fourth paragraph at the end, wrapping as well.";
    Tag tag(F::HAS_TEXT | F::HAS_FONT | F::USE_OUTLINES | F::READ_ONLY | F::MULTILINE | F::WORD_WRAP, text);
    tag.t.bounds = {swf::Twips{0}, swf::Twips{3000}, swf::Twips{0}, swf::Twips{4000}};
    auto e = EditTextData::from_swf_tag(ctx, tag.t, movie(&ctx.embedded()));
    const auto before = e.layout().lines;
    // The position is inside a word of the third paragraph, with two paragraphs ahead of it and
    // one behind. The text is ASCII, so byte offsets in the string match character positions in
    // the field.
    const std::size_t at = text.find("Third") + 2;
    // Equal start and end positions make this a pure insertion.
    e.replace_text(ctx, at, at, W(" more words inserted here to wrap the third paragraph ").as_wstr());
    const Layout incremental = e.layout();

    auto full = EditTextData::from_swf_tag(ctx, tag.t, movie(&ctx.embedded()));
    // Replacing the text from position 0 leaves no earlier paragraph to keep, so this field is
    // laid out from the top and serves as the reference.
    full.replace_text(ctx, 0, full.text().len(), e.text().as_wstr());
    const Layout& want = full.layout();
    ASSERT_EQ(incremental.lines.size(), want.lines.size());
    for (std::size_t i = 0; i < want.lines.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(incremental.lines[i].start, want.lines[i].start);
        EXPECT_EQ(incremental.lines[i].end, want.lines[i].end);
        EXPECT_EQ(incremental.lines[i].top, want.lines[i].top);
        EXPECT_EQ(incremental.lines[i].bounds, want.lines[i].bounds);
        // Lines behind the edit move down when the third paragraph grows, so their stored index
        // has to be renumbered along with their positions.
        EXPECT_EQ(incremental.lines[i].index, i);
        EXPECT_EQ(incremental.lines[i].boxes.size(), want.lines[i].boxes.size());
    }
    EXPECT_EQ(incremental.text_height, want.text_height);
    EXPECT_EQ(incremental.text_width, want.text_width);
    EXPECT_EQ(incremental.bounds, want.bounds);
    // The lines before the edited paragraph are the old ones.
    std::size_t kept = 0;
    while (before[kept].end <= text.find("Third")) ++kept;
    // Four or more lines for two paragraphs means that wrapping took place ahead of the edit, so
    // the incremental path had wrapped lines to carry over.
    EXPECT_GE(kept, 4u);
}

// Only the spans from the edited paragraph on are laid out again: fonts are
// resolved for them alone.
TEST(EditText, AnEditLaysOutOnlyFromItsParagraph) {
    TestContext ctx;
    // Each paragraph has its own font size, which keeps the spans from merging. The number of font
    // requests then grows with the number of spans laid out.
    Tag tag(F::HAS_TEXT | F::HAS_FONT | F::USE_OUTLINES | F::READ_ONLY | F::MULTILINE | F::WORD_WRAP | F::HTML,
            "<p><font size='10'>one</font></p><p><font size='11'>two</font></p><p><font size='12'>three</font></p>"
            "<p><font size='13'>four</font></p><p><font size='14'>five</font></p>");
    auto e = EditTextData::from_swf_tag(ctx, tag.t, movie(&ctx.embedded()));
    ASSERT_GE(e.spans().spans().size(), 5u);
    const std::string text = U(e.text().as_wstr());
    // One character into the last paragraph, so the four before it can be kept.
    const std::size_t at = text.find("five") + 1;
    int before = ctx.embedded_asks;
    e.replace_text(ctx, at, at, W("x").as_wstr());
    const int incremental = ctx.embedded_asks - before;
    before = ctx.embedded_asks;
    e.relayout_from(ctx, std::nullopt);
    const int full = ctx.embedded_asks - before;
    // At least one request shows that the edited paragraph really was laid out, and fewer than a
    // full relayout shows that the others were not.
    EXPECT_GE(incremental, 1);
    EXPECT_LT(incremental, full);
    // An edit in the first paragraph can keep nothing.
    before = ctx.embedded_asks;
    e.replace_text(ctx, 1, 1, W("y").as_wstr());
    // The inserted letter takes no span of its own, so the cost equals that of the full relayout
    // measured above.
    EXPECT_EQ(ctx.embedded_asks - before, full);
}

// A context that tells when its fonts could answer differently.
class RevisedContext : public TestContext {
public:
    // An empty value means the context cannot tell whether its fonts changed, and a field must
    // then not reuse its layout.
    std::optional<std::uint64_t> fonts_revision() override { return revision; }
    // Public and writable so that a test can pretend the fonts have changed.
    std::optional<std::uint64_t> revision = 1;
};

// What scripts read of a field's layout, to compare two fields by.
std::string layout_reading(EditTextData& e) {
    const LayoutRect b = e.bounds();
    std::string s = std::to_string(b.x_min) + "," + std::to_string(b.x_max) + "," + std::to_string(b.y_min) + "," +
                    std::to_string(b.y_max) + " w" + std::to_string(e.layout().text_width) + " h" +
                    std::to_string(e.layout().text_height) + " scroll " + std::to_string(e.scroll()) + "/" +
                    std::to_string(e.maxscroll()) + " bottom " + std::to_string(e.bottom_scroll()) + " hmax " +
                    std::to_string(e.maxhscroll());
    for (const auto& l : e.layout().lines) {
        s += " | " + std::to_string(l.start) + "-" + std::to_string(l.end) + " " + std::to_string(l.bounds.x_min) +
             "," + std::to_string(l.bounds.y_max) + " a" + std::to_string(l.ascent);
        // Boxes that hold no text are skipped. A text box without pen positions prints a dash,
        // because calling back() on an empty vector is undefined.
        for (const auto& box : l.boxes)
            if (const auto* t = box.text())
                s += " " + std::to_string(box.bounds.x_min) + ":" +
                     (t->pen.empty() ? "-" : std::to_string(t->pen.back()));
    }
    return s;
}

// Field a may reuse its lines and field b lays out afresh at each step. Equal readings show that
// reuse is invisible from outside, while the request count shows whether it happened.
TEST(EditText, ALayoutStandsWhileItsSpansKeyAndFontsDo) {
    RevisedContext revised;
    TestContext plain;  // tells no revision: lays out every time
    Tag tag(F::HAS_TEXT | F::HAS_FONT | F::USE_OUTLINES | F::MULTILINE | F::WORD_WRAP | F::AUTO_SIZE,
            "some words\rto wrap over lines");
    tag.t.bounds = {swf::Twips{100}, swf::Twips{1500}, swf::Twips{50}, swf::Twips{400}};
    auto a = EditTextData::from_swf_tag(revised, tag.t, movie(&revised.embedded()));
    auto b = EditTextData::from_swf_tag(plain, tag.t, movie(&plain.embedded()));
    struct Step {
        const char* what;
        std::function<void(EditTextData&, LayoutContext&)> run;
        bool lays_out;  // in the field whose context tells its fonts' revision
    };
    const std::vector<Step> steps{
        {"height", [](EditTextData& e, LayoutContext& c) { e.set_height(c, 30); }, false},
        {"full relayout", [](EditTextData& e, LayoutContext& c) { e.relayout_from(c, std::nullopt); }, false},
        {"scrolled, then height",
         [](EditTextData& e, LayoutContext& c) {
             // A relayout resets the scroll position. This step checks that a reused layout does
             // the same, since the scroll value is part of the compared reading.
             e.set_scroll(2);
             e.set_height(c, 12);
         },
         false},
        {"width", [](EditTextData& e, LayoutContext& c) { e.set_width(c, 40); }, true},
        {"the same bounds", [](EditTextData& e, LayoutContext& c) { e.set_bounds(c, e.bounds()); }, false},
        {"no autosize",
         [](EditTextData& e, LayoutContext& c) {
             // The field wraps, so autosizing never changed its width. Switching it off affects
             // the bounds but nothing the lines depend on.
             e.set_autosize(AutoSizeMode::None);
             e.relayout_from(c, std::nullopt);
         },
         false},
        {"a format changed in place, then height",
         [](EditTextData& e, LayoutContext& c) {
             TextFormat f;
             f.size = 30.0;
             // This edits the spans directly, without passing through a setter of the field. The
             // following set_height must notice the change by itself, or it would reuse lines
             // measured at the old size.
             e.spans_mut().set_text_format(0, 4, f);
             e.set_height(c, 20);
         },
         true},
        {"text replaced", [](EditTextData& e, LayoutContext& c) { e.replace_text(c, 0, 1, W("S").as_wstr()); }, true},
        {"masked, then height",
         [](EditTextData& e, LayoutContext& c) {
             // Masking changes what is displayed but not the stored text, so comparing the text
             // alone would wrongly keep the old lines. The next step shows that the masked layout
             // can be reused in turn.
             e.set_flags(e.flags() | EditTextFlag::PASSWORD);
             e.set_height(c, 25);
         },
         true},
        {"masked, height again", [](EditTextData& e, LayoutContext& c) { e.set_height(c, 26); }, false},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        const int before = revised.embedded_asks;
        const std::uint64_t generation = a.layout_generation;
        // A nonzero value gives the reset to 0 checked below something to undo.
        a.set_hscroll(3);
        b.set_hscroll(3);
        step.run(a, revised);
        step.run(b, plain);
        EXPECT_EQ(revised.embedded_asks > before, step.lays_out);
        // The generation moves once per step even when the lines are reused, because bounds or
        // scroll may have changed and drawing caches rely on the number.
        EXPECT_EQ(a.layout_generation, generation + 1);
        EXPECT_EQ(a.hscroll(), 0.0);
        EXPECT_EQ(layout_reading(a), layout_reading(b));
    }

    // Fonts that could answer otherwise, or a context that can't tell, lay out again.
    for (std::optional<std::uint64_t> next : {std::optional<std::uint64_t>(2), std::optional<std::uint64_t>()}) {
        // The first pass changes the revision from 1 to 2 and the second withdraws it. In the
        // second pass the height is already 27, so the missing revision is the reason for the new
        // layout.
        revised.revision = next;
        const int before = revised.embedded_asks;
        a.set_height(revised, 27);
        EXPECT_GT(revised.embedded_asks, before);
    }
}

}  // namespace
}  // namespace pennon_text::edit_text_test

namespace pennon_text::edit_text_test {
namespace {

// A context whose fields lay out when first read.
class KeepingContext : public RevisedContext {
public:
    // Returning a context here lets a field store it and put off its layout until something is
    // read. Requests made through the returned object still count on this one, which the tests
    // below depend on.
    std::shared_ptr<LayoutContext> keep() override {
        ++kept;
        return std::make_shared<testing::ForwardingContext>(*this);
    }
    int kept = 0;
};

std::string rect(const LayoutRect& r) {
    return std::to_string(r.x_min) + "," + std::to_string(r.x_max) + "," + std::to_string(r.y_min) + "," +
           std::to_string(r.y_max);
}

template <class T>
std::string opt(const std::optional<T>& v, std::string (*show)(const T&)) {
    // The formatter is a plain function pointer, so callers that pass a lambda must name T
    // explicitly: deduction does not look through the lambda's conversion to a pointer.
    return v ? show(*v) : std::string("none");
}

std::string num(const std::size_t& v) { return std::to_string(v); }

// Each reading of a field a script, the renderer or a mouse makes, alone: a
// lazy field is read through one of them first.
using Reading = std::function<std::string(EditTextData&, LayoutContext&)>;
// Each entry must work as the first read of a field that has not been laid out, so it may not rely
// on an earlier entry. Some entries change the field's scroll or selection, and callers therefore
// run them on a field they can discard.
const std::vector<std::pair<const char*, Reading>>& readings() {
    static const std::vector<std::pair<const char*, Reading>> all{
        {"bounds", [](EditTextData& e, LayoutContext&) { return rect(e.bounds()); }},
        {"text size",
         [](EditTextData& e, LayoutContext& c) {
             auto [w, h] = e.measure_text(c);
             return std::to_string(w) + "x" + std::to_string(h);
         }},
        {"maxscroll", [](EditTextData& e, LayoutContext&) { return std::to_string(e.maxscroll()); }},
        {"bottom scroll", [](EditTextData& e, LayoutContext&) { return std::to_string(e.bottom_scroll()); }},
        {"maxhscroll", [](EditTextData& e, LayoutContext&) { return std::to_string(e.maxhscroll()); }},
        {"scroll to 3",
         [](EditTextData& e, LayoutContext&) {
             // Clamping the value needs the maximum scroll, which depends on the line layout, so
             // this setter counts as a reading too.
             e.set_scroll(3);
             return std::to_string(e.scroll());
         }},
        {"char boundaries",
         [](EditTextData& e, LayoutContext&) {
             std::string s;
             // Twelve positions run past the end of the shorter texts, so the two fields must also
             // agree on where there is no character.
             for (std::int32_t i = 0; i < 12; ++i)
                 s += opt<LayoutRect>(char_boundaries(e, i), [](const LayoutRect& r) { return rect(r); }) + ";";
             return s;
         }},
        {"line metrics",
         [](EditTextData& e, LayoutContext&) {
             std::string s;
             for (const auto& l : e.layout().lines)
                 s += std::to_string(l.start) + "-" + std::to_string(l.end) + " " + rect(l.bounds) + " " +
                      std::to_string(l.ascent) + "/" + std::to_string(l.descent) + "/" + std::to_string(l.leading) +
                      ";";
             return s;
         }},
        {"char at point",
         [](EditTextData& e, LayoutContext&) {
             std::string s;
             // The grid covers points inside the starting box and below it, as 700 lies under its
             // lower edge of 400.
             for (std::int32_t y : {60, 300, 700})
                 for (std::int32_t x : {150, 400, 900}) s += opt<std::size_t>(char_index_at_point(e, x, y), num) + ";";
             return s;
         }},
        {"line at point",
         [](EditTextData& e, LayoutContext&) {
             return opt<std::size_t>(e.line_index_at_point(std::int32_t{400}, std::int32_t{500}), num);
         }},
        {"position at point",
         [](EditTextData& e, LayoutContext&) { return opt<std::size_t>(e.local_position_to_index(500, 450), num); }},
        {"caret",
         [](EditTextData& e, LayoutContext&) {
             e.set_selection(TextSelection{5, 5});
             return opt<LayoutRect>(e.caret_layout_box(), [](const LayoutRect& r) { return rect(r); });
         }},
        {"word selection",
         [](EditTextData& e, LayoutContext&) {
             const auto s = e.calculate_selection_at(6, 2);
             return std::to_string(s.from) + "-" + std::to_string(s.to);
         }},
        {"paragraph length", [](EditTextData& e, LayoutContext&) { return opt(paragraph_length(e, 20), num); }},
        {"layout key",
         [](EditTextData& e, LayoutContext&) {
             const auto& k = e.layout_key();
             return k ? std::to_string(k->width) + (k->has_width ? "w" : "") : std::string("none");
         }},
        {"local matrix",
         [](EditTextData& e, LayoutContext&) {
             const auto m = e.layout_to_local_matrix();
             return std::to_string(m.tx) + "," + std::to_string(m.ty);
         }},
        {"everything", [](EditTextData& e, LayoutContext&) { return layout_reading(e); }},
    };
    return all;
}

using Setter = std::function<void(EditTextData&, LayoutContext&)>;

void set_text(EditTextData& e, LayoutContext& c, const char* s) { e.set_text(c, W(s).as_wstr()); }

// A field laid out when read gives every reader what a field laid out at
// every change gives, after every prefix of a script's setters; and a run of
// setters lays it out once.
TEST(EditText, ALazyLayoutReadsAsAnEagerOne) {
    struct Field {
        const char* what;
        std::uint16_t flags;
        AutoSizeMode autosize;
        const char* text;
    };
    const std::uint16_t base = F::HAS_TEXT | F::HAS_FONT | F::USE_OUTLINES;
    const std::vector<Field> fields{
        {"plain", base, AutoSizeMode::None, "n 12"},
        {"autosize left", base, AutoSizeMode::Left, "some words\rto wrap"},
        {"autosize center", base | F::MULTILINE, AutoSizeMode::Center, "some words\rto wrap"},
        {"autosize right, wrapping", base | F::MULTILINE | F::WORD_WRAP, AutoSizeMode::Right,
         "some words that wrap over lines"},
        {"wrapping, multiline", base | F::MULTILINE | F::WORD_WRAP, AutoSizeMode::None,
         "some words that wrap\rover lines and lines and more lines"},
        {"html", base | F::MULTILINE | F::HTML, AutoSizeMode::None, "<p>one <b>two</b></p><p>three</p>"},
        {"input", F::HAS_TEXT | F::HAS_FONT | F::USE_OUTLINES | F::MULTILINE, AutoSizeMode::None, "typed\rtext"},
    };
    const std::vector<std::pair<const char*, Setter>> steps{
        {"width", [](EditTextData& e, LayoutContext& c) { e.set_width(c, 90); }},
        {"height", [](EditTextData& e, LayoutContext& c) { e.set_height(c, 22); }},
        {"text", [](EditTextData& e, LayoutContext& c) { set_text(e, c, "n 7 and a longer line\rand more"); }},
        {"text again, extended",
         [](EditTextData& e, LayoutContext& c) {
             // The previous step's text is a prefix of this one, and the last argument is that
             // prefix's length. This step therefore has to stay right behind it.
             e.set_text(c, W("n 7 and a longer line\rand more words").as_wstr(), e.text().len());
         }},
        {"scrolled, then width",
         [](EditTextData& e, LayoutContext& c) {
             // Scrolling may force a layout in the middle of the run. The width change after it
             // must mark the field stale again, which the test checks before reading.
             e.set_scroll(2);
             e.set_width(c, 60);
         }},
        {"format, then text",
         [](EditTextData& e, LayoutContext& c) {
             TextFormat f;
             f.size = 30.0;
             // The direct span change is followed by an explicit relayout, and then by new text
             // before anything reads the field, so two pending changes are stacked.
             e.spans_mut().set_text_format(0, 3, f);
             e.relayout_from(c, std::nullopt);
             set_text(e, c, "big and then\rsmall");
         }},
        {"html text",
         [](EditTextData& e, LayoutContext& c) { e.set_html_text(c, W("<p>a <i>b</i></p><p>c d e f</p>").as_wstr()); }},
        {"edit", [](EditTextData& e, LayoutContext& c) { e.replace_text(c, 2, 2, W("xyz ").as_wstr()); }},
        {"bounds",
         [](EditTextData& e, LayoutContext& c) {
             e.set_bounds(c, LayoutRect{300, 2300, 100, 900});
         }},
        {"autosize off",
         [](EditTextData& e, LayoutContext& c) {
             e.set_autosize(AutoSizeMode::None);
             e.relayout_from(c, std::nullopt);
         }},
    };
    for (const auto& field : fields) {
        SCOPED_TRACE(field.what);
        Tag tag(field.flags, field.text);
        tag.t.bounds = {swf::Twips{100}, swf::Twips{1500}, swf::Twips{50}, swf::Twips{400}};
        // Both kinds of field are made by the same calls, so the context is the only difference.
        // The tags lack AUTO_SIZE, which is why the mode is set here and followed by a relayout.
        auto make = [&](LayoutContext& c, const Font& font) {
            auto e = EditTextData::from_swf_tag(c, tag.t, movie(&font));
            e.set_autosize(field.autosize);
            e.relayout_from(c, std::nullopt);
            return e;
        };
        RevisedContext eager_ctx;
        KeepingContext lazy_ctx;
        auto eager = make(eager_ctx, eager_ctx.embedded());
        // Step n is applied to the eager field once and carried forward. Lazy fields are rebuilt
        // for each reading and replay the first n steps, because one reading would lay the field
        // out and spoil it for the next. With n at 0 the field is compared as made.
        for (std::size_t n = 0; n <= steps.size(); ++n) {
            SCOPED_TRACE(n == 0 ? "made" : steps[n - 1].first);
            if (n > 0) steps[n - 1].second(eager, eager_ctx);
            for (const auto& [name, read] : readings()) {
                SCOPED_TRACE(name);
                auto lazy = make(lazy_ctx, lazy_ctx.embedded());
                for (std::size_t i = 0; i < n; ++i) steps[i].second(lazy, lazy_ctx);
                // Without this check the comparison could pass with a field that had already been
                // laid out, and would prove nothing about lazy reading.
                EXPECT_TRUE(lazy.layout_stale());
                // Readings may scroll or select, so they run on a copy and the eager field goes
                // into the next step unchanged.
                EditTextData eager_copy = eager;
                EXPECT_EQ(read(lazy, lazy_ctx), read(eager_copy, eager_ctx));
                // A second, complete reading catches a first one that laid out only part of the
                // field or left different scroll state behind.
                EXPECT_EQ(layout_reading(lazy), layout_reading(eager_copy));
            }
        }
    }
}

TEST(EditText, SettersInARowLayOutOnceWhenRead) {
    KeepingContext ctx;
    Tag tag(F::HAS_TEXT | F::HAS_FONT | F::USE_OUTLINES | F::MULTILINE | F::WORD_WRAP, "n 1");
    auto e = EditTextData::from_swf_tag(ctx, tag.t, movie(&ctx.embedded()));
    e.set_width(ctx, 80);
    e.set_height(ctx, 22);
    set_text(e, ctx, "n 300 and some");
    // The generation moves at each change (drawing caches compare it), the
    // fonts are asked for once, when first read.
    EXPECT_EQ(ctx.embedded_asks, 0);
    EXPECT_TRUE(e.layout_stale());
    // This is the first read, and it triggers the single layout that covers creation and the three
    // setters.
    EXPECT_GT(e.layout().text_width, 0);
    const int once = ctx.embedded_asks;
    EXPECT_GT(once, 0);
    EXPECT_FALSE(e.layout_stale());
    e.maxscroll();
    e.bounds();
    // Later readings use the finished layout and ask for no fonts.
    EXPECT_EQ(ctx.embedded_asks, once);
    // A context that can't be kept lays out at once.
    RevisedContext eager;
    // The context handed to the setter decides, not the one the field was created with: the same
    // field that was lazy above now lays out inside the call.
    e.set_width(eager, 90);
    EXPECT_FALSE(e.layout_stale());
}

}  // namespace
}  // namespace pennon_text::edit_text_test
