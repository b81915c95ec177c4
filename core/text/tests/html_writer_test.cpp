/*
 * Checks the HTML that write_html makes from FormatSpans, mostly by comparing whole strings, so
 * tag nesting, attribute order and escaping are all fixed by the expectations. Spans are built
 * either from plain text in the arial() format and then changed by range, or read from markup with
 * from_html. The later tests close the loop: what was written is read again and must give the same
 * text, and in the random corpus the same markup. A change to the writer's output therefore needs
 * the literals here changed too, while the round trip holds whatever the exact form is.
 */
#include "core/text/html_writer.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "core/text/tests/text_helpers.hpp"

namespace pennon_text::html_writer_test {
namespace {

using testing::S;
using testing::U;
using testing::W;

// Sets just the font, size, color and alignment. The rest stays unset, and the expected output
// still shows letter spacing and kerning as 0.
TextFormat arial() {
    TextFormat f;
    f.font = S("Arial");
    f.size = 12;
    f.color = swf::Color{0, 0, 0, 255};
    f.align = TextAlign::Left;
    return f;
}

// The opening tag that arial() leads to. The two must change together, since nearly all expected
// strings are built from this one.
const char* FONT12 = R"(<FONT FACE="Arial" SIZE="12" COLOR="#000000" LETTERSPACING="0" KERNING="0">)";

std::string html(const FormatSpans& fs, std::uint8_t version = 10) { return U(write_html(fs, version)); }

// Starts from a format with nothing set, so that applying it to a range changes only what the
// callback sets and keeps the rest. The parameter is a plain function pointer: a lambda passed
// here can't capture.
TextFormat with(void (*edit)(TextFormat&)) {
    TextFormat f;
    edit(f);
    return f;
}

TEST(HtmlWriter, Paragraphs) {
    EXPECT_EQ(html(FormatSpans::from_text(W("Hello"), arial())),
              std::string("<P ALIGN=\"LEFT\">") + FONT12 + "Hello</FONT></P>");
    const std::string p = std::string("<P ALIGN=\"LEFT\">") + FONT12;
    // A carriage return ends a paragraph and does not separate two: "a\r" gives one paragraph, and
    // the second return in "a\r\r" ends an empty one, which is written with its FONT tag. Empty
    // text gives no tags at all.
    EXPECT_EQ(html(FormatSpans::from_text(W("a\rb"), arial())), p + "a</FONT></P>" + p + "b</FONT></P>");
    EXPECT_EQ(html(FormatSpans::from_text(W("a\r"), arial())), p + "a</FONT></P>");
    EXPECT_EQ(html(FormatSpans::from_text(W("a\r\r"), arial())), p + "a</FONT></P>" + p + "</FONT></P>");
    EXPECT_EQ(html(FormatSpans::from_text(W(""), arial())), "");
    EXPECT_EQ(html(FormatSpans::from_text(W("a<b & 'c\""), arial())), p + "a&lt;b &amp; &apos;c&quot;</FONT></P>");
}

TEST(HtmlWriter, StyleTagsCloseTogether) {
    auto fs = FormatSpans::from_text(W("xy"), arial());
    fs.set_text_format(0, 2, with([](TextFormat& f) { f.bold = true; }));
    fs.set_text_format(1, 2, with([](TextFormat& f) { f.italic = true; }));
    const std::string p = std::string("<P ALIGN=\"LEFT\">") + FONT12;
    // Both characters are bold, yet B is closed after x and opened again before y, because a
    // change in one style closes the whole group of style tags.
    EXPECT_EQ(html(fs), p + "<B>x</B><B><I>y</I></B></FONT></P>");

    auto fs2 = FormatSpans::from_text(W("xy"), arial());
    fs2.set_text_format(0, 2, with([](TextFormat& f) { f.italic = true; }));
    fs2.set_text_format(0, 1, with([](TextFormat& f) { f.bold = true; }));
    // The nesting order is fixed, B outside I, whichever was applied first. Italic runs over both
    // characters but has to close with the B around it.
    EXPECT_EQ(html(fs2), p + "<B><I>x</I></B><I>y</I></FONT></P>");
}

TEST(HtmlWriter, NestedFonts) {
    auto fs = FormatSpans::from_text(W("abc"), arial());
    fs.set_text_format(1, 2, with([](TextFormat& f) { f.size = 14; }));
    // The inner FONT names only the attribute that differs. Closing it is enough to bring "c" back
    // to size 12.
    EXPECT_EQ(html(fs), std::string("<P ALIGN=\"LEFT\">") + FONT12 + "a<FONT SIZE=\"14\">b</FONT>c</FONT></P>");
}

TEST(HtmlWriter, TextFormatListsAndLinks) {
    auto margin = arial();
    margin.left_margin = 10;
    margin.tab_stops = TabStops({10, 20.5});
    EXPECT_EQ(html(FormatSpans::from_text(W("a"), margin)),
              std::string("<TEXTFORMAT LEFTMARGIN=\"10\" TABSTOPS=\"10,20.5\"><P ALIGN=\"LEFT\">") + FONT12 +
                  "a</FONT></P></TEXTFORMAT>");

    auto bullet = arial();
    bullet.bullet = true;
    // A bulleted paragraph is an LI in place of the P, so its alignment is not written.
    EXPECT_EQ(html(FormatSpans::from_text(W("a"), bullet)), std::string("<LI>") + FONT12 + "a</FONT></LI>");

    auto fs = FormatSpans::from_text(W("ab"), arial());
    fs.set_text_format(0, 2, with([](TextFormat& f) { f.url = S("url"); }));
    fs.set_text_format(1, 2, with([](TextFormat& f) { f.target = S("_top"); }));
    // The two characters differ in target but share one A tag. Its TARGET is the empty one of the
    // first character, and "_top" does not appear.
    EXPECT_EQ(html(fs), std::string("<P ALIGN=\"LEFT\">") + FONT12 + "<A HREF=\"url\" TARGET=\"\">ab</A></FONT></P>");
}

TEST(HtmlWriter, ImagesAroundLinks) {
    auto fs = FormatSpans::from_html(W("<a href='u'><img src='i.png' width='10.9' vspace='2'>t</a>"), arial(), nullptr,
                                     true, false, 8);
    const std::string head =
        R"(<P ALIGN="LEFT"><FONT FACE="Arial" SIZE="2" COLOR="#000000" LETTERSPACING="0" KERNING="0">)";
    // The width of 10.9 is cut to 10, not rounded to 11.
    const std::string img = R"(<IMG SRC="i.png" WIDTH="10" VSPACE="2">)";
    const std::string a = R"(<A HREF="u" TARGET="">)";
    // The text has another size than the image's placeholder, so the link is closed before the
    // nested FONT and opened again inside it.
    const std::string tail = "</A><FONT SIZE=\"12\">" + a + "t</A></FONT></FONT></P>";
    // The placeholder of the image is the IMG tag itself.
    EXPECT_EQ(html(fs, 7), head + img + a + tail);
    // From the same spans, version 8 puts the image inside the link, where version 7 writes it
    // ahead of the A and leaves that first A empty.
    EXPECT_EQ(html(fs, 8), head + a + img + tail);
}

TEST(HtmlWriter, PasswordFieldsWriteTheirStars) {
    auto fs = FormatSpans::from_text(W("secret"), arial());
    // The displayed text has as many characters as the real one, six, so the span covers both
    // alike.
    fs.set_displayed_text(W("******"));
    EXPECT_EQ(html(fs), std::string("<P ALIGN=\"LEFT\">") + FONT12 + "******</FONT></P>");
}

TEST(HtmlWriter, Numbers) {
    struct Case {
        double v;
        const char* text;
    };
    const Case cases[] = {{12, "12"},
                          {12.5, "12.5"},
                          {0.1, "0.1"},
                          {-2, "-2"},
                          {1e21, "1000000000000000000000"},
                          {1e-7, "0.0000001"},
                          {std::nan(""), "NaN"},
                          {INFINITY, "inf"},
                          {-INFINITY, "-inf"}};
    // Large and small values are written out in digits without an exponent, and whole numbers
    // without a decimal point.
    for (const auto& c : cases) EXPECT_EQ(html_number(c.v), c.text);
}

// Values holding quotes keep the rest of the text readable.
TEST(HtmlWriter, QuotesInAttributeValues) {
    auto fs = FormatSpans::from_text(W("click"), arial());
    fs.set_text_format(0, 5, with([](TextFormat& f) { f.url = S("event:say(\"hi\")"); }));
    // Replaces the empty range at 5, which inserts the words behind the link.
    fs.replace_text(5, 5, W(" after"));
    const auto written = write_html(fs, 10);
    // A value with double quotes in it is put between single quotes, so the first inner quote does
    // not end the attribute.
    EXPECT_NE(U(written).find("HREF='event:say(\"hi\")'"), std::string::npos);
    auto back = FormatSpans::from_html(written, arial(), nullptr, true, false, 10);
    // Reading HTML ends the paragraph with a carriage return that the text had not held before it
    // was written.
    EXPECT_EQ(U(back.text()), "click after\r");
    EXPECT_EQ(U(back.spans()[0].url.get()), "event:say(\"hi\")");

    // With both kinds of quote in the value, neither can enclose it as it stands. Only the
    // surrounding text is compared here.
    fs.set_text_format(0, 5, with([](TextFormat& f) { f.url = S("both\"'kinds"); }));
    auto both = FormatSpans::from_html(write_html(fs, 10), arial(), nullptr, true, false, 10);
    EXPECT_EQ(U(both.text()), "click after\r");
}

// Random rich texts: written, read and written again, the first write comes back.
TEST(HtmlWriter, RoundTripCorpus) {
    // The fixed seed makes a failing round come back on the next run. Adding or removing a pick()
    // shifts all the draws after it, and with them the later rounds.
    std::mt19937 rng(1234);
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    const char* fonts[] = {"Arial", "Times New Roman", "_sans", "Verdana"};
    const char* words[] = {"alpha",  "beta",          "<tag>",        "a&b",        "'quoted'",
                           "\"dq\"", "\u00e9t\u00e9", "\u4e2d\u6587", "  spaced  ", "\t"};
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE(round);
        std::string src;
        const int paragraphs = 1 + pick(4);
        for (int p = 0; p < paragraphs; ++p) {
            std::string para;
            const int runs = 1 + pick(5);
            for (int r = 0; r < runs; ++r) {
                std::string run = words[pick(10)];
                std::string escaped;
                // Quotes are left as they are, since they mean nothing special between tags. The
                // bytes of the accented and Chinese words match none of the three cases and pass
                // through whole.
                for (char c : run) {
                    if (c == '<') escaped += "&lt;";
                    else if (c == '>') escaped += "&gt;";
                    else if (c == '&') escaped += "&amp;";
                    else escaped += c;
                }
                run = escaped;
                if (pick(2)) run = "<b>" + run + "</b>";
                if (pick(3) == 0) run = "<i>" + run + "</i>";
                if (pick(3) == 0) run = "<u>" + run + "</u>";
                if (pick(4) == 0)
                    run = "<a href='http://x/" + std::to_string(pick(3)) + "' target='_blank'>" + run + "</a>";
                // The color is drawn from 100000 to 899999, so it always has six decimal digits,
                // which are valid hex digits too.
                if (pick(2))
                    run = std::string("<font face='") + fonts[pick(4)] + "' size='" + std::to_string(8 + pick(20)) +
                          "' color='#" + std::to_string(100000 + pick(800000)) + "' letterspacing='" +
                          std::to_string(pick(3)) + ".5' kerning='" + std::to_string(pick(2)) + "'>" + run + "</font>";
                if (pick(5) == 0)
                    run += "<img src='pic" + std::to_string(pick(3)) + ".png' width='" + std::to_string(pick(90)) +
                           "' id='i" + std::to_string(r) + "' align='right' hspace='4' checkpolicyfile='true'>";
                para += run;
            }
            static const char* aligns[] = {"left", "right", "center", "justify"};
            if (pick(4) == 0) para = "<li>" + para + "</li>";
            else para = std::string("<p align='") + aligns[pick(4)] + "'>" + para + "</p>";
            if (pick(3) == 0)
                para = "<textformat leftmargin='" + std::to_string(pick(30)) + "' indent='2' blockindent='" +
                       std::to_string(pick(5)) + "' leading='3' tabstops='10,20." + std::to_string(pick(10)) + "'>" +
                       para + "</textformat>";
            src += para;
        }
        // COLOR carries no alpha, so the default's alpha is the one HTML reads.
        auto base = arial();
        base.color = swf::Color{0, 0, 0, 0};
        auto first = FormatSpans::from_html(W(src), base, nullptr, true, false, 10);
        auto written = write_html(first, 10);
        auto second = FormatSpans::from_html(written, base, nullptr, true, false, 10);
        auto rewritten = write_html(second, 10);
        // The source is not compared with the first write, because it is not in the writer's own
        // form. Only from the first write on must the markup stay the same.
        ASSERT_EQ(U(rewritten), U(written)) << src;
        EXPECT_TRUE(pennon_wstr::ops::str_eq(first.text(), second.text()));
    }
}

}  // namespace
}  // namespace pennon_text::html_writer_test
