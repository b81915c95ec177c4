// Growing a field's text a piece at a time (appendText, replaceText at the
// end, text += and htmlText +=) lays out only from the changed paragraph, and
// the layout after every step is the one a full relayout of the same text
// gives.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/text/edit_text.hpp"
#include "core/text/tests/layout_fonts.hpp"
#include "core/text/tests/text_helpers.hpp"

namespace pennon_text::edit_text_append_test {
namespace {

using testing::TestContext;
using testing::U;
using testing::W;
using F = swf::types::EditTextFlag;

// SetKnownText is text += with the old text known to be the new one's
// prefix (the script string the field handed out, extended).
enum class Grow { ReplaceAtEnd, SetText, SetKnownText, SetHtmlText };

// Builds a read-only, multiline field 3000 by 2000 twips. HAS_TEXT is not among the flags set
// here, so each test supplies the text itself through the setters it exercises.
swf::types::EditText tag(std::uint16_t flags) {
    swf::types::EditText t;
    t.id = 7;
    t.bounds = {swf::Twips{0}, swf::Twips{3000}, swf::Twips{0}, swf::Twips{2000}};
    t.flags = flags | F::HAS_FONT | F::USE_OUTLINES | F::READ_ONLY | F::MULTILINE;
    t.height = swf::Twips{240};
    return t;
}

// Compares two boxes by value, since the two layouts being compared may hold separate objects for
// the same content.
void expect_same_box(const LayoutBox& a, const LayoutBox& b) {
    EXPECT_EQ(a.bounds, b.bounds);
    EXPECT_EQ(a.is_last, b.is_last);
    // Once both boxes are known to be text or both not, testing a alone is enough before either is
    // dereferenced. A failed ASSERT returns from this helper only, and the caller carries on with
    // the next box.
    ASSERT_EQ(a.text() != nullptr, b.text() != nullptr);
    EXPECT_EQ(a.start(), b.start());
    EXPECT_EQ(a.end(), b.end());
    if (a.text()) {
        EXPECT_EQ(a.text()->pen, b.text()->pen);
        EXPECT_EQ(a.text()->params.size, b.text()->params.size);
        // equal_format works on spans, so each format is wrapped in a span of length one just to
        // be compared.
        EXPECT_TRUE(
            TextSpan::with_format(1, *a.text()->format).equal_format(TextSpan::with_format(1, *b.text()->format)));
    }
}

// Checks each line with its running totals as well as the totals of the layout. A layout resumed
// from a wrong starting point thus fails under the index of the first line that went wrong, not
// only in the final sums.
void expect_same_layout(const Layout& got, const Layout& want) {
    // The loop indexes got by the positions of want, so unequal line counts have to stop the
    // comparison here.
    ASSERT_EQ(got.lines.size(), want.lines.size());
    for (std::size_t i = 0; i < want.lines.size(); ++i) {
        SCOPED_TRACE(i);
        const LayoutLine& g = got.lines[i];
        const LayoutLine& w = want.lines[i];
        EXPECT_EQ(g.index, w.index);
        EXPECT_EQ(g.start, w.start);
        EXPECT_EQ(g.end, w.end);
        EXPECT_EQ(g.span_start, w.span_start);
        ASSERT_TRUE(g.line_span && w.line_span);
        EXPECT_TRUE(g.line_span->equal_format(*w.line_span));
        EXPECT_EQ(g.top, w.top);
        EXPECT_EQ(g.bounds, w.bounds);
        EXPECT_EQ(g.text_bounds, w.text_bounds);
        EXPECT_EQ(g.ascent, w.ascent);
        EXPECT_EQ(g.descent, w.descent);
        EXPECT_EQ(g.leading, w.leading);
        EXPECT_EQ(g.bounds_so_far, w.bounds_so_far);
        EXPECT_EQ(g.text_bounds_so_far, w.text_bounds_so_far);
        EXPECT_EQ(g.small_text_so_far, w.small_text_so_far);
        ASSERT_EQ(g.boxes.size(), w.boxes.size());
        for (std::size_t k = 0; k < w.boxes.size(); ++k) expect_same_box(g.boxes[k], w.boxes[k]);
    }
    EXPECT_EQ(got.bounds, want.bounds);
    EXPECT_EQ(got.text_width, want.text_width);
    EXPECT_EQ(got.text_height, want.text_height);
    EXPECT_EQ(got.has_small_text, want.has_small_text);
}

// maxscroll as its definition reads: the first line from the top that
// reaches the top of the last screenful.
std::size_t maxscroll_by_walk(EditTextData& e) {
    // Gives a one-based line number, the same scale as maxscroll(), so a layout without lines
    // answers 1, as does a text that fits the field.
    const auto& lines = e.layout().lines;
    if (lines.empty()) return 1;
    // For a field 2000 high and a text 3000 high the limit is 3000 - 2000 + 80 = 1080, and the
    // first line whose top is at 1080 or lower down the field is the answer. The terms are widened
    // to 64 bits so that the subtraction cannot overflow.
    const std::int64_t limit =
        std::int64_t(e.layout().text_height) - (std::int64_t(e.bounds().y_max) - e.bounds().y_min) + 80;
    for (const auto& l : lines)
        if (l.bounds.y_min >= limit) return 1 + l.index;
    // No line starts as far down as the limit, so the last line is the furthest the field scrolls.
    return 1 + lines.back().index;
}

// One way of growing a field, with the flags it is built with and the text it is fed.
struct Case {
    const char* name;
    Grow grow;
    std::uint16_t flags;
    // The pieces appended in turn: paragraphs, a line cut mid-word, a
    // paragraph break first, a long paragraph that wraps several times.
    std::vector<std::string> pieces;
};

// The third piece stops inside a paragraph and the fourth continues it, so that append has to lay
// out again a line that already exists. The lone "\r" likewise ends a paragraph begun by the piece
// before it.
const std::vector<std::string> kPlain = {
    "First line of the log\r",
    "second line, somewhat longer than the first one so that it wraps at this width\r",
    "a third without its end",
    " and its end, now finished\r",
    "\rafter an empty paragraph",
    "\r",
    "one more long paragraph that has enough words in it to wrap over three or even four lines of the field\r",
    "last",
};

// Each piece is a closed paragraph, so joining any number of them from the start still gives
// well-formed markup.
const std::vector<std::string> kHtml = {
    "<p>First <b>bold</b> line</p>",
    "<p><font size='16'>a bigger line that is long enough to wrap over the width of the field</font></p>",
    "<p>plain again</p>",
    "<p><i>italic</i> and <b>bold</b> and <u>underlined</u> words in one paragraph that wraps</p>",
    "<p>end</p>",
};

// Paragraphs of other alignments between the appended ones, each line
// starting inside a span begun on the line before: the format governing a
// resumed line comes from far back.
const std::vector<std::string> kAligned = {
    "<p align='center'>centered <b>bold</b> start</p>",
    "<p>left again with <b>bold</b> in it</p>",
    "<p align='right'>right <i>italic</i></p>",
    "<p>plain <b>tail</b> that is long enough to wrap over the width of the field once</p>",
    "<p>last <b>one</b></p>",
};

// The first n pieces as one string; n must not exceed the number of pieces.
std::string joined(const std::vector<std::string>& pieces, std::size_t n) {
    std::string s;
    for (std::size_t i = 0; i < n; ++i) s += pieces[i];
    return s;
}

// Grows one field piece by piece and, after each piece, compares its layout with that of a copy
// laid out from scratch. The errors of a resumed layout would add up from step to step, so the
// growing field itself is never laid out afresh.
TEST(EditTextAppend, EveryStepLaysOutAsAFullRelayout) {
    const Case cases[] = {
        {"replaceText at the end, wrapping", Grow::ReplaceAtEnd, F::WORD_WRAP, kPlain},
        {"replaceText at the end, not wrapping", Grow::ReplaceAtEnd, 0, kPlain},
        {"text +=, wrapping", Grow::SetText, F::WORD_WRAP, kPlain},
        {"text +=, not wrapping", Grow::SetText, 0, kPlain},
        {"text += of a known prefix, wrapping", Grow::SetKnownText, F::WORD_WRAP, kPlain},
        {"text += of a known prefix, not wrapping", Grow::SetKnownText, 0, kPlain},
        {"htmlText +=, wrapping", Grow::SetHtmlText, F::WORD_WRAP | F::HTML, kHtml},
        {"htmlText +=, not wrapping", Grow::SetHtmlText, F::HTML, kHtml},
        {"htmlText += between aligned paragraphs, wrapping", Grow::SetHtmlText, F::WORD_WRAP | F::HTML, kAligned},
        {"htmlText += between aligned paragraphs, not wrapping", Grow::SetHtmlText, F::HTML, kAligned},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestContext ctx;
        const auto t = tag(c.flags);
        EditTextMovie movie;
        movie.font = &ctx.embedded();
        auto e = EditTextData::from_swf_tag(ctx, t, movie);
        std::size_t lines_before = 0, scrolled = 1;
        for (std::size_t i = 0; i < c.pieces.size(); ++i) {
            SCOPED_TRACE(i);
            const WString piece = W(c.pieces[i]);
            // The first line's pens, when it is kept: an append moves them, never rebuilds them.
            const std::int32_t* first_pens = nullptr;
            // With one or two lines the changed paragraph can include the first line, so its pens
            // are only held to stay in place once the layout is longer than that.
            if (!e.layout().lines.empty() && e.layout().lines.size() > 2) {
                const auto* box = e.layout().lines[0].boxes[0].text();
                if (box && !box->pen.empty()) first_pens = box->pen.data();
            }
            switch (c.grow) {
                case Grow::ReplaceAtEnd: {
                    // The same index for both ends makes an empty range, so the call inserts at
                    // the end and removes nothing.
                    const std::size_t n = e.text().len();
                    e.replace_text(ctx, n, n, piece.as_wstr());
                    break;
                }
                // No prefix length is passed here, yet the check on the first line's pens below
                // applies to this way of growing too.
                case Grow::SetText: e.set_text(ctx, W(U(e.text().as_wstr()) + c.pieces[i]).as_wstr()); break;
                case Grow::SetKnownText:
                    // The last argument is the length of the old text, counted in units of the
                    // field's string and read before the call changes it.
                    EXPECT_TRUE(e.set_text(ctx, W(U(e.text().as_wstr()) + c.pieces[i]).as_wstr(), e.text().len()));
                    break;
                // The markup is rebuilt from the pieces because the field's text no longer
                // contains the tags. For the same reason the text check below leaves this case
                // out.
                case Grow::SetHtmlText: e.set_html_text(ctx, W(joined(c.pieces, i + 1)).as_wstr()); break;
            }
            if (c.grow != Grow::SetHtmlText) {
                EXPECT_EQ(U(e.text().as_wstr()), joined(c.pieces, i + 1));
            }
            if (first_pens) {
                // An equal address shows that the buffer itself was carried over; equal values
                // alone would also pass for pens that were copied or computed again.
                EXPECT_EQ(e.layout().lines[0].boxes[0].text()->pen.data(), first_pens);
            }
            // The full relayout is done on a copy, so the next piece is again appended to a layout
            // that was itself grown by appending.
            EditTextData full = e;
            full.relayout_from(ctx, std::nullopt);
            expect_same_layout(e.layout(), full.layout());
            EXPECT_EQ(e.maxscroll(), maxscroll_by_walk(e));
            scrolled = std::max(scrolled, e.maxscroll());
            EXPECT_GE(e.layout().lines.size(), lines_before);
            lines_before = e.layout().lines.size();
        }
        // Guards against texts too short to test much. Unwrapped, the HTML lists have five
        // paragraphs each and the plain one has six paragraph ends; wrapping has to add lines to
        // that.
        EXPECT_GE(lines_before, c.flags & F::WORD_WRAP ? 8u : 5u);
        if (c.flags & F::WORD_WRAP) {
            // The wrapped text must outgrow the field, or the maxscroll comparison would only ever
            // have compared 1 with 1.
            EXPECT_GT(scrolled, 1u);
        }
    }
}

// A text set with its prefix known ends as the same text set whole: the
// append only serves a field of one default-format run, and every other
// field (formatted runs, a changed default format) is set whole.
TEST(EditTextAppend, KnownPrefixEndsAsTheWholeTextSet) {
    TextFormat bold;
    bold.bold = true;
    TextFormat big;
    big.size = 20.0;
    struct Row {
        const char* name;
        const char* before;
        // Applied to both fields before the set.
        void (*prepare)(EditTextData&, const TextFormat&, const TextFormat&);
        // Must begin with the whole of before, because the full length of the old text is passed
        // as the known prefix.
        const char* after;
    };
    // The lambdas capture nothing, which lets them convert to the plain function pointer in Row;
    // that is why the two formats reach them as arguments.
    const Row rows[] = {
        {"one default run", "first\r", [](EditTextData&, const TextFormat&, const TextFormat&) {}, "first\rsecond"},
        {"same text", "first", [](EditTextData&, const TextFormat&, const TextFormat&) {}, "first"},
        {"a bold run", "first line\r",
         [](EditTextData& e, const TextFormat& b, const TextFormat&) { e.spans_mut().set_text_format(0, 5, b); },
         "first line\rsecond"},
        {"a new default format", "first\r",
         [](EditTextData& e, const TextFormat&, const TextFormat& g) {
             e.spans_mut().set_default_format(g);
             e.set_flags(e.flags() | EditTextFlag::DEFAULT_FORMAT_CHANGED);
         },
         "first\rsecond"},
        {"a new default format, same text", "first",
         [](EditTextData& e, const TextFormat&, const TextFormat& g) {
             e.spans_mut().set_default_format(g);
             e.set_flags(e.flags() | EditTextFlag::DEFAULT_FORMAT_CHANGED);
         },
         "first"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        TestContext ctx;
        EditTextMovie movie;
        movie.font = &ctx.embedded();
        auto known = EditTextData::from_swf_tag(ctx, tag(F::WORD_WRAP), movie);
        known.set_text(ctx, W(r.before).as_wstr());
        r.prepare(known, bold, big);
        // Copied after prepare, so both fields start from the same spans, default format and
        // flags, and differ only in how the text is set.
        EditTextData whole = known;
        const std::size_t prefix = known.text().len();
        // True is expected even in the rows where the text stays the same, so the result does not
        // tell whether the text changed.
        EXPECT_TRUE(known.set_text(ctx, W(r.after).as_wstr(), prefix));
        EXPECT_TRUE(whole.set_text(ctx, W(r.after).as_wstr()));
        EXPECT_EQ(U(known.text().as_wstr()), r.after);
        const auto& a = known.spans().spans();
        const auto& b = whole.spans().spans();
        ASSERT_EQ(a.size(), b.size());
        for (std::size_t i = 0; i < a.size(); ++i) {
            // Lengths are compared along with formats, so the same formatting split into runs at
            // other places counts as a difference.
            EXPECT_EQ(a[i].span_length, b[i].span_length);
            EXPECT_TRUE(a[i].equal_format(b[i])) << i;
        }
        expect_same_layout(known.layout(), whole.layout());
    }
}

// Spans that alternate between two formats share two complete formats and
// at most two font sets among all their boxes, however many spans there are.
TEST(EditTextAppend, AlternatingSpansShareTheirFormatsAndFontSets) {
    TestContext ctx;
    EditTextMovie movie;
    movie.font = &ctx.embedded();
    auto e = EditTextData::from_swf_tag(ctx, tag(F::WORD_WRAP | F::HTML), movie);
    std::string page;
    for (int i = 0; i < 12; ++i) page += "<p>line " + std::to_string(i) + " <b>bold</b> end</p>";
    e.set_html_text(ctx, W(page).as_wstr());
    std::vector<const TextFormat*> formats;
    std::vector<const FontSet*> font_sets;
    std::size_t bold_boxes = 0;
    // Collects distinct addresses, not distinct values: two equal formats held in separate objects
    // count as two, which is the duplication this test is meant to catch.
    auto note = [](auto& seen, const auto* p) {
        if (std::find(seen.begin(), seen.end(), p) == seen.end()) seen.push_back(p);
    };
    for (const auto& line : e.layout().lines)
        for (const auto& box : line.boxes)
            if (const TextBox* t = box.text()) {
                note(formats, t->format.get());
                note(font_sets, t->font_set.get());
                if (t->format->bold.value_or(false)) ++bold_boxes;
            }
    // Each of the twelve bold runs has a plain run before it, which makes at least 24 spans even
    // if the end of one paragraph joins the start of the next.
    EXPECT_GE(e.spans().spans().size(), 24u);
    EXPECT_GE(bold_boxes, 12u);
    // Exactly one plain and one bold format. The font sets are only bounded from above, so both
    // formats may share a single set.
    EXPECT_EQ(formats.size(), 2u);
    EXPECT_LE(font_sets.size(), 2u);
}

// A whole new text that differs early keeps nothing, and one that changes
// only a format keeps the lines before that format.
TEST(EditTextAppend, ChangedFormatsAndEarlyChangesRelayOutFromThere) {
    TestContext ctx;
    EditTextMovie movie;
    movie.font = &ctx.embedded();
    auto e = EditTextData::from_swf_tag(ctx, tag(F::WORD_WRAP | F::HTML), movie);
    e.set_html_text(ctx, W("<p>one</p><p>two</p><p>three</p>").as_wstr());
    const std::int32_t* first = e.layout().lines[0].boxes[0].text()->pen.data();
    // The text is unchanged and only the third paragraph turns bold, so the first line has to keep
    // its pen buffer.
    e.set_html_text(ctx, W("<p>one</p><p>two</p><p><b>three</b></p>").as_wstr());
    EXPECT_EQ(e.layout().lines[0].boxes[0].text()->pen.data(), first);
    EditTextData full = e;
    full.relayout_from(ctx, std::nullopt);
    expect_same_layout(e.layout(), full.layout());
    EXPECT_TRUE(e.layout().lines[2].boxes[0].text()->format->bold.value_or(false));

    // "One" differs from "one" at index 0, so no line before the change is left to keep.
    e.set_html_text(ctx, W("<p>One</p><p>two</p><p><b>three</b></p>").as_wstr());
    // The earlier copy still holds the previous text, so it has to be taken again before the full
    // relayout.
    full = e;
    full.relayout_from(ctx, std::nullopt);
    expect_same_layout(e.layout(), full.layout());
    EXPECT_EQ(U(e.text().as_wstr()).substr(0, 3), "One");
}

TEST(EditTextAppend, FirstDifferenceOfSpans) {
    const TextFormat plain = [] {
        TextFormat f;
        f.size = 12.0;
        return f;
    }();
    struct Row {
        const char* a;
        const char* b;
        std::size_t want;
    };
    // Where one text is a prefix of the other, the answer is the shorter length: "abc" and
    // "abcdef" give 3. Equal texts give their full length, and "abXdef" against "abcdef" gives 2,
    // the index of the "X".
    const Row rows[] = {
        {"", "", 0},          {"abc", "abc", 3},       {"abc", "abcdef", 3},
        {"abcdef", "abc", 3}, {"abXdef", "abcdef", 2}, {"x", "y", 0},
    };
    for (const Row& r : rows) {
        const auto a = FormatSpans::from_text(W(r.a), plain);
        const auto b = FormatSpans::from_text(W(r.b), plain);
        EXPECT_EQ(FormatSpans::first_difference(a, b), r.want) << r.a << " / " << r.b;
        // The answer must not depend on which side is the longer or comes first.
        EXPECT_EQ(FormatSpans::first_difference(b, a), r.want) << r.b << " / " << r.a;
    }
    // Equal text, a format that differs from position 4 on.
    auto a = FormatSpans::from_text(W("abcdefgh"), plain);
    auto b = a;
    TextFormat bold;
    bold.bold = true;
    // The range runs from 4 up to, but not including, 8, the end of the text. With the text itself
    // equal, only the change of format at "e" can produce the 4.
    b.set_text_format(4, 8, bold);
    EXPECT_EQ(FormatSpans::first_difference(a, b), 4u);
    // A long text differing far in, past the block compare.
    std::string long_text(10000, 'q');
    std::string other = long_text;
    // A single changed unit with equal text on both sides, so the search has to return its exact
    // index and not merely the block it lies in.
    other[9001] = 'r';
    EXPECT_EQ(FormatSpans::first_difference(FormatSpans::from_text(W(long_text), plain),
                                            FormatSpans::from_text(W(other), plain)),
              9001u);
}

}  // namespace
}  // namespace pennon_text::edit_text_append_test
