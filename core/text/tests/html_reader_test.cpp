/*
 * Parses small HTML strings into text and format spans and checks both, along with how the SWF
 * version, the multiline and condense settings and a style sheet change the result. Most tests go
 * through one helper, which supplies a fixed default format and also checks that the spans are
 * canonical, then look up a span by text position. Tests that need another default format or raw
 * UTF-16 input call the parser directly, and the entity decoder is tested on its own.
 */
#include <gtest/gtest.h>

#include "core/text/html_reader.hpp"
#include "core/text/style_sheet.hpp"
#include "core/text/tests/text_helpers.hpp"
#include "core/text/text_format.hpp"
#include "testlib/logs/log_lines.hpp"

namespace pennon_text::html_reader_test {
namespace {

using testing::canonical;
using testing::S;
using testing::U;
using testing::W;

// Alpha 255 marks this colour as the default: colours read from markup come out with alpha 0, so a
// test can tell a rejected value from a parsed black.
TextFormat default_format() {
    TextFormat f;
    f.font = S("Times");
    f.size = 12;
    f.color = swf::Color{0, 0, 0, 255};
    return f;
}

// Tests fill this by position, as in {true, false, 7}, so the order of the fields matters. The
// sheet is borrowed and has to outlive the read.
struct Opts {
    bool multiline = true;
    bool condense = false;
    std::uint8_t version = 10;
    const StyleSheet* sheet = nullptr;
};

FormatSpans read(std::string_view html, Opts o = {}) {
    auto fs = FormatSpans::from_html(W(html), default_format(), o.sheet, o.multiline, o.condense, o.version);
    EXPECT_TRUE(canonical(fs)) << html;
    return fs;
}

// The span covering position p.
const TextSpan& at(const FormatSpans& fs, std::size_t p) {
    // The result refers into fs, so fs must be a named object that outlives it. For "go" and "!"
    // as two spans, position 2 fails 0 + 2 > 2, start becomes 2, and 2 + 1 > 2 picks the second.
    std::size_t start = 0;
    for (const auto& s : fs.spans()) {
        if (start + s.span_length > p) return s;
        start += s.span_length;
    }
    // A position at or past the end gives the last span, so fs needs at least one.
    return fs.spans().back();
}

TEST(HtmlReader, TextOfTheTagTable) {
    struct Case {
        const char* html;
        bool multiline;
        std::uint8_t version;
        bool condense;
        const char* text;
    };
    // In a single-line field, paragraphs still break in SWF 6 but not in 7, and <sbr> breaks where
    // <br> does not. CR and LF each become a break, so "\r\n" gives two. Condensing drops leading
    // space but keeps one space at the end of "a b ". An image takes one character of text, but
    // none without a src or in SWF 6.
    const Case cases[] = {
        {"<p>One</p><p>Two</p>", true, 10, false, "One\rTwo\r"},
        {"<p>One</p><p>Two</p>", false, 7, false, "OneTwo"},
        {"<p>One</p><p>Two</p>", false, 6, false, "One\rTwo\r"},
        {"a<br>b", true, 10, false, "a\rb"},
        {"a<br/>b", true, 10, false, "a\rb"},
        {"a<BR>b", false, 10, false, "ab"},
        {"a<sbr>b", false, 10, false, "a\rb"},
        {"<li>x</li><li>y</li>", true, 10, false, "x\ry\r"},
        {"a<li>x</li>", true, 10, false, "a\rx\r"},
        {"<b>x</i>y</b>", true, 10, false, "xy"},
        {"a &amp; b &foo; &#65; &#x42; &#X43;", true, 10, false, "a & b &foo; A B &#X43;"},
        {"<p>  a   b </p>", true, 8, true, "a b \r"},
        {"a\r\nb\nc", true, 10, false, "a\r\rb\rc"},
        {"<img src='x.png'>", true, 10, false, " "},
        {"<img>", true, 10, false, ""},
        {"<img src='x.png'>", true, 6, false, ""},
        // White-space-only pieces vanish before SWF 8.
        {"<b>a</b> <b>b</b>", true, 7, false, "ab"},
        {"<b>a</b> <b>b</b>", true, 8, false, "a b"},
        // Comments, declarations and CDATA are skipped.
        {"a<!-- x -->b<?pi?><!DOCTYPE z><![CDATA[<q>]]>c", true, 10, false, "abc"},
        // Broken markup keeps the text read so far.
        {"abc<font face='x", true, 10, false, "abc"},
        {"abc<", true, 10, false, "abc"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.html);
        auto fs = read(c.html, {c.multiline, c.condense, c.version});
        EXPECT_EQ(U(fs.text()), c.text);
    }
}

TEST(HtmlReader, BrokenMarkupWarns) {
    // The collector is set up before the read so that it is there when the warning is logged.
    pennon::testing::LogLines log("pennon_core::html::text_format");
    auto fs = read("abc<b>def<font face='x");
    EXPECT_EQ(U(fs.text()), "abcdef");
    // Character 3 is the "d": an element left open still formats its text, and just the unfinished
    // font tag is lost.
    EXPECT_TRUE(at(fs, 3).bold);
    EXPECT_EQ(log.starting("Error while parsing HTML: ").size(), 1u);
}

TEST(HtmlReader, FontAttributes) {
    struct Case {
        const char* html;
        std::uint8_t version;
        double size;
    };
    // Signed sizes are relative to the default 12: +2 gives 14, and -20 gives -8, which is raised
    // to 1. The cap of 127 holds in version 12 and is gone in 13. Fractions are cut, trailing
    // letters are ignored, and the last of two equal attributes wins.
    const Case sizes[] = {
        {"<font size='+2'>x</font>", 10, 14},   {"<font size='-20'>x</font>", 10, 1},
        {"<font size='200'>x</font>", 12, 127}, {"<font size='200'>x</font>", 13, 200},
        {"<font size='0'>x</font>", 13, 1},     {"<font size='12.5'>x</font>", 10, 12},
        {"<font size='30px'>x</font>", 10, 30}, {"<font size='big'>x</font>", 10, 12},
        {"<FONT SIZE=\"20\">x</FONT>", 10, 20}, {"<font size='9' size='21'>x</font>", 10, 21},
    };
    for (const auto& c : sizes) {
        SCOPED_TRACE(c.html);
        EXPECT_EQ(read(c.html, {true, false, c.version}).spans()[0].size, c.size);
    }
    struct ColorCase {
        const char* value;
        swf::Color color;
    };
    // Digits are read as one hex number and its low 24 bits are kept: "#FFF" is 0x000FFF, hence
    // {0, 15, 255}, and "#12345678" loses its leading 12. With no "#" or no digits the default
    // colour stays.
    const ColorCase colors[] = {
        {"#FF0000", {255, 0, 0, 0}},  {"#FFF", {0, 15, 255, 0}}, {"#12345678", {0x34, 0x56, 0x78, 0}},
        {"# 00ff00", {0, 255, 0, 0}}, {"red", {0, 0, 0, 255}},   {"#", {0, 0, 0, 255}},
    };
    for (const auto& c : colors) {
        SCOPED_TRACE(c.value);
        auto fs = read(std::string("<font color='") + c.value + "'>x</font>");
        EXPECT_EQ(fs.spans()[0].color, c.color);
    }
    auto face = read("<font face='Arial' letterspacing='2.5' kerning='1'>x</font>");
    EXPECT_EQ(U(face.spans()[0].font.get()), "Arial");
    EXPECT_EQ(face.spans()[0].letter_spacing, 2.5);
    EXPECT_TRUE(face.spans()[0].kerning);
    // Kerning is ignored in version 7, though the same attribute works in 10.
    EXPECT_FALSE(read("<font kerning='1'>x</font>", {true, false, 7}).spans()[0].kerning);
    // An empty face is kept as given: the span's font stays empty.
    EXPECT_EQ(U(read("<font face=''>x</font>").spans()[0].font.get()), "");
}

TEST(HtmlReader, ParagraphsListsAndLinks) {
    auto centre = read("<p align='CENTER'>a</p><p align='middle'>b</p>");
    EXPECT_EQ(at(centre, 0).align, TextAlign::Center);
    EXPECT_EQ(at(centre, 1).align, TextAlign::Center);  // the break of the paragraph
    // Alignment names match in any case, but "middle" is not one of them, so "b" stays left.
    EXPECT_EQ(at(centre, 2).align, TextAlign::Left);

    auto list = read("<li>x</li><li>y</li>");
    // The text is "x\ry\r", so the breaks at 1 and 3 must carry the bullet too.
    for (std::size_t i = 0; i < 4; ++i) EXPECT_TRUE(at(list, i).bullet) << i;

    auto link = read("<a href='http://x' target='_blank'>go</a>!");
    EXPECT_EQ(U(at(link, 0).url.get()), "http://x");
    EXPECT_EQ(U(at(link, 0).target.get()), "_blank");
    EXPECT_TRUE(at(link, 2).url.is_empty());

    // The paragraph break carries the last closed FONT's character format, not bold.
    auto p = read("<p><b><font size='20'>a</font></b></p>");
    EXPECT_EQ(U(p.text()), "a\r");
    EXPECT_EQ(at(p, 1).size, 20);
    EXPECT_FALSE(at(p, 1).bold);

    auto tf = read("<textformat leftmargin='10' tabstops='5, 10,x,20.5' leading='bad'>a</textformat>");
    EXPECT_EQ(tf.spans()[0].left_margin, 10);
    auto stops = tf.spans()[0].tab_stops.get();
    // The space before 10 is skipped and the "x" entry is dropped without losing the stops after
    // it.
    EXPECT_EQ(std::vector<double>(stops.begin(), stops.end()), (std::vector<double>{5, 10, 20.5}));
    EXPECT_EQ(tf.spans()[0].leading, 0);
}

TEST(HtmlReader, Images) {
    auto fs = read(
        "a<img src='x&amp;.png' id='pic' width='10.5' height='x' align='right' "
        "hspace='3' checkpolicyfile='TRUE'>b");
    EXPECT_EQ(U(fs.text()), "a b");
    const auto& s = at(fs, 1);
    ASSERT_TRUE(s.image);
    // The image's character has size 2, not the default 12 of the text around it.
    EXPECT_EQ(s.size, 2.0);
    EXPECT_EQ(U(s.image->src), "x&.png");
    EXPECT_EQ(U(*s.image->id), "pic");
    EXPECT_EQ(s.image->width, 10.5);
    EXPECT_FALSE(s.image->height);
    EXPECT_EQ(s.image->align, ImageSide::Right);
    EXPECT_EQ(s.image->hspace, 3);
    EXPECT_TRUE(s.image->check_policy_file);
    // Unlike a paragraph's align, an image's is matched by exact case, so "RIGHT" falls back to
    // the left.
    EXPECT_EQ(read("<img src='a' align='RIGHT'>").spans()[0].image->align, ImageSide::Left);
}

TEST(HtmlReader, StyleSheets) {
    StyleSheet sheet;
    TextFormat big;
    big.size = 30;
    sheet.set_style(W(".big"), big);
    TextFormat block;
    block.display = TextDisplay::Block;
    sheet.set_style(W("h1"), block);
    TextFormat hidden;
    hidden.display = TextDisplay::None;
    sheet.set_style(W("secret"), hidden);
    TextFormat bold_style;
    bold_style.size = 50;
    sheet.set_style(W("b"), bold_style);
    TextFormat red;
    red.color = swf::Color{255, 0, 0, 0};
    sheet.set_style(W("p"), red);

    Opts o{true, false, 10, &sheet};
    EXPECT_EQ(read("<span class='BIG'>x</span>", o).spans()[0].size, 30);
    // The sheet's size of 50 for "b" is not applied: <b> keeps 12, while the style for "p" below
    // does take effect.
    EXPECT_EQ(read("<b>x</b>", o).spans()[0].size, 12);
    // A tag the reader has no meaning of its own for can become a block through its style, which
    // puts a break after its text.
    EXPECT_EQ(U(read("<h1>T</h1>x", o).text()), "T\rx");
    // Hidden text goes; the element still ends as a block.
    EXPECT_EQ(U(read("a<secret>hidden</secret>b", o).text()), "a\rb");
    EXPECT_EQ(read("<p>x</p>", o).spans()[0].color, (swf::Color{255, 0, 0, 0}));
    // Without a sheet nothing is looked up.
    EXPECT_EQ(read("<span class='big'>x</span>").spans()[0].size, 12);
}

// Below version 8 the right alignment is replaced in the default format as well as in the spans,
// so text added later from that default would be left-aligned too.
TEST(HtmlReader, OldVersionsAlignLeft) {
    TextFormat f = default_format();
    f.align = TextAlign::Right;
    auto v7 = FormatSpans::from_html(W("x"), f, nullptr, true, false, 7);
    EXPECT_EQ(v7.spans()[0].align, TextAlign::Left);
    EXPECT_EQ(v7.default_format().align, TextAlign::Left);
    auto v8 = FormatSpans::from_html(W("x"), f, nullptr, true, false, 8);
    EXPECT_EQ(v8.spans()[0].align, TextAlign::Right);
}

TEST(HtmlReader, WideInputAndUnpairedSurrogates) {
    std::vector<std::uint16_t> units = {'<', 'b', '>', 0x4E2D, 0xD800, 'x', 0xD83D, 0xDE00, '<', '/', 'b', '>'};
    auto html = pennon_wstr::WStr::from_wide(units);
    auto fs = FormatSpans::from_html(html, default_format(), nullptr, true, false, 10);
    // The tags take 7 of the 12 units. The lone 0xD800 becomes U+FFFD, while the pair 0xD83D
    // 0xDE00 stays as two units, leaving 5.
    std::vector<std::uint16_t> want = {0x4E2D, 0xFFFD, 'x', 0xD83D, 0xDE00};
    ASSERT_EQ(fs.text().len(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) EXPECT_EQ(fs.text().at(static_cast<std::uint32_t>(i)), want[i]);
    EXPECT_TRUE(fs.spans()[0].bold);
}

TEST(HtmlEntities, Replacements) {
    struct Case {
        const char* in;
        const char* out;
    };
    // Numbers wrap at 16 bits: 65601 - 65536 and -65471 + 65536 are both 65, "A". A lone surrogate
    // is removed, while an entity that is unknown, malformed or missing its semicolon stays as
    // written. A stray "&" does not stop a later entity from being decoded.
    const Case cases[] = {
        {"&AMP;&Lt;&gt;&quot;&apos;", "&<>\"'"},
        {"&nbsp;", "\u00A0"},
        {"&#65601;", "A"},
        {"&#-65471;", "A"},
        {"&#+66;", "B"},
        {"&# 67 ;", "C"},
        {"&#xD800;x", "x"},
        {"&#;", "&#;"},
        {"&#xZZ;", "&#xZZ;"},
        {"a&b&amp;", "a&b&"},
        {"tail &amp", "tail &amp"},
        {"&unknown;", "&unknown;"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        auto r = process_html_entity(W(c.in));
        ASSERT_TRUE(r);
        EXPECT_EQ(U(*r), c.out);
    }
    // Text without an ampersand gives no result at all, whereas "&unknown;" above gives one equal
    // to its input.
    EXPECT_FALSE(process_html_entity(W("no entities")));
}

// A long font name or tab stop list is held once, however many elements and
// text pieces carry it.
TEST(HtmlReader, LongAttributesAreSharedNotCopied) {
    std::string face(1 << 20, 'f');
    std::string html = "<font face='" + face + "'><textformat tabstops='";
    for (int i = 0; i < 10000; ++i) html += (i ? "," : "") + std::to_string(i);
    html += "'>";
    // Alternating tags give neighbours different formats, so they cannot merge and each character
    // is its own span.
    for (int i = 0; i < 20000; ++i) html += i % 2 ? "<u>x</u>" : "<b>y</b>";
    auto fs = read(html);
    ASSERT_EQ(fs.text().len(), 20000u);
    ASSERT_EQ(fs.spans().size(), 20000u);
    // Equal text would not prove sharing, so addresses are compared. One copy of the name per span
    // would come to about 21 billion characters.
    const void* name = fs.spans()[0].font.get().data();
    const double* stops = fs.spans()[0].tab_stops.get().data();
    EXPECT_EQ(fs.spans()[0].font.get().len(), 1u << 20);
    for (const auto& s : fs.spans()) {
        ASSERT_EQ(s.font.get().data(), name);
        ASSERT_EQ(s.tab_stops.get().data(), stops);
    }
}

}  // namespace
}  // namespace pennon_text::html_reader_test
