// htmlText += : a page written back extended is read from the last paragraph
// of the HTML the field wrote, and ends as the same page read whole; the HTML
// the field then gives is its old start and the paragraphs written since. A
// page the script extends itself is read on from its last read.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/text/edit_text.hpp"
#include "core/text/tests/layout_fonts.hpp"
#include "core/text/tests/text_helpers.hpp"

namespace pennon_text::html_append_test {
namespace {

using testing::TestContext;
using testing::U;
using testing::W;
using F = swf::types::EditTextFlag;

swf::types::EditText tag(std::uint16_t flags) {
    swf::types::EditText t;
    t.id = 7;
    t.bounds = {swf::Twips{0}, swf::Twips{3000}, swf::Twips{0}, swf::Twips{2000}};
    t.flags = flags | F::HAS_FONT | F::USE_OUTLINES | F::READ_ONLY | F::HTML;
    t.height = swf::Twips{240};
    return t;
}

void expect_same_spans(const FormatSpans& got, const FormatSpans& want) {
    EXPECT_EQ(U(got.text().as_wstr()), U(want.text().as_wstr()));
    ASSERT_EQ(got.spans().size(), want.spans().size());
    for (std::size_t i = 0; i < want.spans().size(); ++i) {
        EXPECT_EQ(got.spans()[i].span_length, want.spans()[i].span_length) << i;
        EXPECT_TRUE(got.spans()[i].equal_format(want.spans()[i])) << i;
    }
}

void expect_same_lines(const Layout& got, const Layout& want) {
    ASSERT_EQ(got.lines.size(), want.lines.size());
    for (std::size_t i = 0; i < want.lines.size(); ++i) {
        EXPECT_EQ(got.lines[i].start, want.lines[i].start) << i;
        EXPECT_EQ(got.lines[i].end, want.lines[i].end) << i;
        EXPECT_EQ(got.lines[i].bounds, want.lines[i].bounds) << i;
        ASSERT_EQ(got.lines[i].boxes.size(), want.lines[i].boxes.size()) << i;
    }
    EXPECT_EQ(got.text_height, want.text_height);
}

// Pieces a script appends: paragraphs, bare text, breaks, list items, an
// element left open and closed by the next piece, fonts, entities, margins,
// alignment, links, images, nothing at all.
const std::vector<std::string> kPieces = {
    "<p>one <b>bold</b> word</p>",
    "<p>two</p>",
    "text without tags",
    "<br>after a break",
    "<li>an item</li><li>another</li>",
    "<p>left open <b>bold",
    "</b> and closed</p>",
    "<font size='20' color='#ff0000'>big red</font>",
    "&lt;entity&gt; &amp; more",
    "<textformat leftmargin='10' tabstops='20,40'><p>indented</p></textformat>",
    "<p align='center'>centred</p>",
    "<a href='http://example.com/' target='_blank'>a link</a>",
    "<img src='a.png' width='10' height='10'>",
    "",
    "<p></p>",
    "<sbr>after a soft break",
    "<p>a paragraph long enough to wrap over the width of the field several times at this size</p>",
};

struct Case {
    const char* name;
    std::uint16_t flags;
    std::uint8_t swf_version;
    // The page the field holds first, set whole.
    const char* first;
    // Every step after the first page read is read on from the last
    // paragraph: false where a field's settings let a page read whole only.
    bool appends;
    bool condense_white = false;
};

TEST(HtmlAppend, EveryStepEndsAsThePageReadWhole) {
    const Case cases[] = {
        {"multiline, wrapping", F::MULTILINE | F::WORD_WRAP, 10, "<p>start</p>", true},
        {"multiline, not wrapping", F::MULTILINE, 10, "<p>start <i>here</i></p>", true},
        {"multiline, empty at first", F::MULTILINE | F::WORD_WRAP, 10, "", true},
        {"multiline, SWF 6", F::MULTILINE, 6, "<p>start</p>", true},
        {"not multiline", 0, 10, "<p>start</p>", false},
        {"not multiline, SWF 6", 0, 6, "<p>start</p>", true},
        {"condensing white", F::MULTILINE, 10, "<p>  start  </p>", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestContext ctx;
        EditTextMovie movie;
        movie.font = &ctx.embedded();
        movie.swf_version = c.swf_version;
        auto e = EditTextData::from_swf_tag(ctx, tag(c.flags), movie);
        if (c.condense_white) e.set_flags(e.flags() | EditTextFlag::CONDENSE_WHITE);
        e.set_html_text(ctx, W(c.first).as_wstr());
        // The HTML the script holds: what the field wrote, then each step's
        // continuation of it.
        std::string html = U(e.html_text_for_script().as_wstr());
        std::size_t appended = 0;
        for (std::size_t i = 0; i < kPieces.size(); ++i) {
            SCOPED_TRACE(i);
            const std::string page = html + kPieces[i];
            EditTextData whole = e;
            whole.set_html_text(ctx, W(page).as_wstr());
            const auto next = e.set_html_text(ctx, W(page).as_wstr(), html.size());
            expect_same_spans(e.spans(), whole.spans());
            expect_same_lines(e.layout(), whole.layout());
            EditTextData full = e;
            full.relayout_from(ctx, std::nullopt);
            expect_same_lines(e.layout(), full.layout());
            if (next) {
                ++appended;
                html = html.substr(0, next->keep) + U(next->tail.as_wstr());
                EXPECT_EQ(html, U(e.html_text().as_wstr()));
            } else {
                html = U(e.html_text_for_script().as_wstr());
            }
        }
        if (c.appends) EXPECT_GE(appended, kPieces.size() - 2);
        else EXPECT_EQ(appended, 0u);
    }
}

// A page the script keeps and extends itself, set after every piece: each
// set reads on from where the read of the last page could go on, and ends as
// the page read whole.
TEST(HtmlAppend, AKeptPageSetAgainEndsAsThePageReadWhole) {
    const Case cases[] = {
        {"multiline, wrapping", F::MULTILINE | F::WORD_WRAP, 10, "<p>start</p>", true},
        {"multiline, an element never closed first", F::MULTILINE, 10, "<b>open", true},
        {"multiline, bare text first", F::MULTILINE, 10, "bare", true},
        {"not multiline, SWF 6", 0, 6, "<p>start</p>", true},
        {"not multiline", 0, 10, "<p>start</p>", true},
        {"condensing white", F::MULTILINE, 10, "<p>  start  </p>", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestContext ctx;
        EditTextMovie movie;
        movie.font = &ctx.embedded();
        movie.swf_version = c.swf_version;
        auto e = EditTextData::from_swf_tag(ctx, tag(c.flags), movie);
        if (c.condense_white) e.set_flags(e.flags() | EditTextFlag::CONDENSE_WHITE);
        std::string page = c.first;
        e.set_html_text(ctx, W(page).as_wstr());
        for (int round = 0; round < 2; ++round) {
            for (std::size_t i = 0; i < kPieces.size(); ++i) {
                SCOPED_TRACE(i);
                const std::size_t known = page.size();
                page += kPieces[i];
                EditTextData whole = e;
                whole.set_html_text(ctx, W(page).as_wstr());
                EXPECT_FALSE(e.set_html_text(ctx, W(page).as_wstr(), 0, known).has_value());
                expect_same_spans(e.spans(), whole.spans());
                expect_same_lines(e.layout(), whole.layout());
                EditTextData full = e;
                full.relayout_from(ctx, std::nullopt);
                expect_same_lines(e.layout(), full.layout());
            }
            // The same page set again, and an edit between two sets: read whole.
            const std::size_t known = page.size();
            e.set_html_text(ctx, W(page).as_wstr(), 0, known);
            e.replace_text(ctx, 0, 1, W("X").as_wstr());
            page += "<p>after an edit</p>";
            EditTextData whole = e;
            whole.set_html_text(ctx, W(page).as_wstr());
            e.set_html_text(ctx, W(page).as_wstr(), 0, known);
            expect_same_spans(e.spans(), whole.spans());
        }
    }
}

// Spans that the written page does not read back as (a text set with line
// feeds, a default format the tags don't carry) are never kept: the page is
// read whole, as a script setting it would have it read.
TEST(HtmlAppend, SpansThatDoNotReadBackAreReadWhole) {
    struct Row {
        const char* name;
        void (*prepare)(EditTextData&, TestContext&);
    };
    const Row rows[] = {
        {"line feeds", [](EditTextData& e, TestContext& ctx) { e.set_text(ctx, W("one\ntwo\nthree").as_wstr()); }},
        {"a bold default format",
         [](EditTextData& e, TestContext& ctx) {
             e.set_html_text(ctx, W("<p>one</p><p>two</p>").as_wstr());
             TextFormat bold;
             bold.bold = true;
             e.spans_mut().set_default_format(bold);
         }},
        {"a format set on a run",
         [](EditTextData& e, TestContext& ctx) {
             e.set_html_text(ctx, W("<p>one</p><p>two</p>").as_wstr());
             TextFormat target;
             target.target = SharedStr(W("_self"));
             e.spans_mut().set_text_format(0, 2, target);
         }},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        TestContext ctx;
        EditTextMovie movie;
        movie.font = &ctx.embedded();
        auto e = EditTextData::from_swf_tag(ctx, tag(F::MULTILINE | F::WORD_WRAP), movie);
        r.prepare(e, ctx);
        const std::string html = U(e.html_text_for_script().as_wstr());
        const std::string page = html + "<p>more</p>";
        EditTextData whole = e;
        whole.set_html_text(ctx, W(page).as_wstr());
        const auto next = e.set_html_text(ctx, W(page).as_wstr(), html.size());
        EXPECT_FALSE(next.has_value());
        expect_same_spans(e.spans(), whole.spans());
    }
}

// A known prefix that is not the HTML last written for the script (another
// length, a layout since) reads the page whole.
TEST(HtmlAppend, OnlyTheLastWrittenPageIsReadOn) {
    TestContext ctx;
    EditTextMovie movie;
    movie.font = &ctx.embedded();
    auto e = EditTextData::from_swf_tag(ctx, tag(F::MULTILINE | F::WORD_WRAP), movie);
    e.set_html_text(ctx, W("<p>one</p><p>two</p>").as_wstr());
    const std::string html = U(e.html_text_for_script().as_wstr());
    EXPECT_FALSE(e.set_html_text(ctx, W(html + "<p>x</p>").as_wstr(), html.size() - 1).has_value());
    const std::string again = U(e.html_text_for_script().as_wstr());
    e.relayout_from(ctx, std::nullopt);
    EXPECT_FALSE(e.set_html_text(ctx, W(again + "<p>y</p>").as_wstr(), again.size()).has_value());
    EXPECT_EQ(U(e.text().as_wstr()), "one\rtwo\rx\ry\r");
}

}  // namespace
}  // namespace pennon_text::html_append_test
