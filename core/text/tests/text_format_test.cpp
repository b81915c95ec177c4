/*
 * Checks FormatSpans, a text with a row of format spans whose lengths add up to its length. Tests
 * build a set with from_text, change it through an editing call or directly through spans_mut, and
 * then read back lengths and fields. Direct edits may break the rules that canonical() tests, and
 * normalize restores them. Beside the spans there is a default format, used where no span can
 * supply one, and a revision number that tells one state of the spans from another.
 */
#include "core/text/text_format.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "core/text/tests/text_helpers.hpp"

namespace pennon_text::text_format_test {
namespace {

using testing::canonical;
using testing::lengths;
using testing::S;
using testing::U;
using testing::W;

// Only the size is set. Unset fields change nothing when a format is applied, so a test can alter
// one property and leave the rest.
TextFormat sized(double size) {
    TextFormat f;
    f.size = size;
    return f;
}

TextSpanImage image_of(const char* src) {
    TextSpanImage i;
    i.src = W(src);
    return i;
}

// "abcdef": [0,2) size 10, [2,4) size 20, [4,6) size 30.
FormatSpans three_runs() {
    // This first format also becomes the default, so text added with no span after it gets size
    // 10, not the 30 of the last run.
    auto fs = FormatSpans::from_text(W("abcdef"), sized(10));
    fs.set_text_format(2, 4, sized(20));
    fs.set_text_format(4, 6, sized(30));
    return fs;
}

TEST(FormatSpans, FromEmptyTextHasOneEmptySpanRebuiltByNormalize) {
    TextFormat f = sized(33);
    f.font = S("Arial");
    auto fs = FormatSpans::from_text(W(""), f);
    ASSERT_EQ(lengths(fs), (std::vector<std::size_t>{0}));
    // For an empty text normalize builds the span again from the default format, so the 99 written
    // here gives way to 33.
    fs.spans_mut()[0].size = 99;
    fs.normalize();
    ASSERT_EQ(lengths(fs), (std::vector<std::size_t>{0}));
    EXPECT_EQ(fs.spans()[0].size, 33);
    EXPECT_EQ(U(fs.spans()[0].font.get()), "Arial");
    EXPECT_EQ(fs.spans()[0].display, TextDisplay::Block);
}

TEST(FormatSpans, ReplaceTextTakesTheFormatOfTheFollowingSpan) {
    struct Case {
        std::size_t from, to;
        const char* replacement;
        const char* text;
        std::vector<std::size_t> lengths;
        std::vector<double> sizes;
    };
    // Lengths and sizes are listed piece by piece, before merging. In {1, 3, "XY"} the text "bc"
    // goes and d, of size 20, comes next, so "XY" joins it and that span has length 3. In {1, 6,
    // "Z"} nothing follows, so "Z" gets the default size 10.
    const Case cases[] = {
        // Inserting at a span start takes that span's format.
        {2, 2, "X", "abXcdef", {2, 3, 2}, {10, 20, 30}},
        {0, 0, "X", "Xabcdef", {3, 2, 2}, {10, 20, 30}},
        // A range across spans takes the format of the span after it.
        {1, 3, "XY", "aXYdef", {1, 3, 2}, {10, 20, 30}},
        {1, 6, "Z", "aZ", {1, 1}, {10, 10}},
        // From past the end appends in the default format.
        {100, 200, "Q", "abcdefQ", {2, 2, 2, 1}, {10, 20, 30, 10}},
        // A reversed range changes nothing.
        {4, 2, "Q", "abcdef", {2, 2, 2}, {10, 20, 30}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto fs = three_runs();
        fs.replace_text(c.from, c.to, W(c.replacement));
        EXPECT_EQ(U(fs.text()), c.text);
        EXPECT_TRUE(canonical(fs));
        std::vector<std::size_t> got_lengths;
        std::vector<double> got_sizes;
        for (const auto& s : fs.spans()) {
            got_lengths.push_back(s.span_length);
            got_sizes.push_back(s.size);
        }
        // Neighbours of equal size merge, so compare after the same merge.
        std::vector<std::size_t> want_lengths;
        std::vector<double> want_sizes;
        // For "aZ" the pieces {1, 1} of sizes {10, 10} become one span of length 2.
        for (std::size_t i = 0; i < c.lengths.size(); ++i) {
            if (!want_sizes.empty() && want_sizes.back() == c.sizes[i]) want_lengths.back() += c.lengths[i];
            else {
                want_lengths.push_back(c.lengths[i]);
                want_sizes.push_back(c.sizes[i]);
            }
        }
        EXPECT_EQ(got_lengths, want_lengths);
        EXPECT_EQ(got_sizes, want_sizes);
    }
}

TEST(FormatSpans, ReplacingEverythingLeavesOneEmptySpanOfTheDefault) {
    auto fs = three_runs();
    fs.replace_text(0, 6, W(""));
    EXPECT_EQ(U(fs.text()), "");
    ASSERT_EQ(lengths(fs), (std::vector<std::size_t>{0}));
    EXPECT_EQ(fs.spans()[0].size, 10);
}

TEST(FormatSpans, SetTextFormatClampsAndIgnoresEmptyRanges) {
    auto fs = FormatSpans::from_text(W("0123456789"), sized(12));
    // Unnormalised spans show whether normalize ran.
    fs.spans_mut().push_back(TextSpan::with_format(0, sized(12)));
    // An empty range returns before normalize, so the extra span of length 0 is still there and
    // the count stays 2.
    fs.set_text_format(3, 3, sized(40));
    EXPECT_EQ(fs.spans().size(), 2u);
    // The end is cut from 100 to the text length 10, which leaves [2, 10) with size 40.
    fs.set_text_format(2, 100, sized(40));
    EXPECT_EQ(lengths(fs), (std::vector<std::size_t>{2, 8}));
    EXPECT_EQ(fs.spans()[1].size, 40);
    EXPECT_TRUE(canonical(fs));
}

TEST(FormatSpans, GetTextFormatKeepsWhatTheSpansShare) {
    auto fs = FormatSpans::from_text(W("abcd"), sized(12));
    TextFormat bold;
    bold.bold = true;
    fs.set_text_format(0, 4, bold);
    fs.set_text_format(2, 4, sized(14));
    // A field stays set only if the spans in the range agree on it: sizes 12 and 14 cancel out,
    // while bold was applied to both.
    auto both = fs.get_text_format(0, 4);
    EXPECT_FALSE(both.size);
    EXPECT_EQ(both.bold, true);
    // No test format set these fields, yet they come back set, because a span holds a value for
    // each of them.
    EXPECT_TRUE(both.font && both.align && both.url && both.target && both.tab_stops && both.display);
    auto one = fs.get_text_format(0, 2);
    EXPECT_EQ(one.size, 12);
    EXPECT_TRUE(one.bold && one.italic && one.underline && one.kerning && one.leading && one.letter_spacing &&
                one.left_margin && one.right_margin && one.indent && one.block_indent && one.bullet && one.color);
    // Past the end: the first span; an end past the text runs to the last span.
    EXPECT_EQ(fs.get_text_format(50, 1).size, 12);
    // The range reaches the run of size 14, so the sizes differ and the result has none.
    EXPECT_FALSE(fs.get_text_format(1, 60).size);
    // NaN never equals itself, so it unsets.
    fs.set_text_format(0, 2, sized(std::nan("")));
    EXPECT_FALSE(fs.get_text_format(0, 4).size);
}

TEST(FormatSpans, EmptyFontNameIsUnset) {
    auto base = sized(12);
    base.font = S("Arial");
    auto fs = FormatSpans::from_text(W("ab"), base);
    TextFormat empty_font;
    empty_font.font = S("");
    fs.set_text_format(0, 2, empty_font);
    EXPECT_EQ(U(fs.spans()[0].font.get()), "Arial");
    TextFormat other;
    other.font = S("Times");
    // mix_with fills the unset fields of its own object from the argument, and an empty font name
    // counts as unset. It is called on a temporary copy, which leaves empty_font as it was.
    auto mixed = TextFormat(empty_font).mix_with(other);
    EXPECT_EQ(U(mixed.font->get()), "Times");
    TextFormat mine;
    mine.font = S("Mine");
    mine.size = 9;
    // Fields already set win over the argument, so the size stays 9 and does not become 30.
    auto mixed2 = std::move(mine).mix_with(sized(30));
    EXPECT_EQ(U(mixed2.font->get()), "Mine");
    EXPECT_EQ(mixed2.size, 9);
}

TEST(FormatSpans, DefaultFormatReachesOnlyAnEmptyText) {
    auto fs = FormatSpans::from_text(W("ab"), sized(12));
    TextFormat bold;
    bold.bold = true;
    // The new default is laid over the old one: bold is added and size 12 remains. Spans that
    // cover text keep their format.
    fs.set_default_format(bold);
    EXPECT_FALSE(fs.spans()[0].bold);
    EXPECT_EQ(fs.default_format().size, 12);
    EXPECT_EQ(fs.default_format().bold, true);

    auto empty = FormatSpans::from_text(W(""), sized(12));
    empty.set_default_format(bold);
    EXPECT_TRUE(empty.spans()[0].bold);
    EXPECT_EQ(empty.spans()[0].size, 12);
}

TEST(FormatSpans, NormalizeMergesAndRepairs) {
    auto fs = FormatSpans::from_text(W("abcdef"), sized(12));
    auto& spans = fs.spans_mut();
    spans.clear();
    spans.push_back(TextSpan::with_format(0, sized(1)));
    spans.push_back(TextSpan::with_format(2, sized(12)));
    spans.push_back(TextSpan::with_format(0, sized(50)));  // absorbed by its predecessor
    spans.push_back(TextSpan::with_format(2, sized(12)));
    TextSpan with_image = TextSpan::with_format(1, sized(12));
    with_image.image = std::make_shared<TextSpanImage>(image_of("x.png"));
    spans.push_back(with_image);
    fs.normalize();  // lengths add to 5 of 6: one span of the default is added
    // Once the empty span between them is gone, the two runs of 2 merge into 4. The image keeps
    // the middle span apart from its neighbours, although all three have size 12.
    EXPECT_EQ(lengths(fs), (std::vector<std::size_t>{4, 1, 1}));
    EXPECT_TRUE(canonical(fs));

    // Too long: whole spans go from the end, then the last is cut.
    auto long_fs = three_runs();
    long_fs.spans_mut().push_back(TextSpan::with_format(5, sized(99)));
    long_fs.spans_mut()[2].span_length = 4;
    // The lengths are now 2 + 2 + 4 + 5 = 13 for 6 characters. Dropping the 5 leaves 8, and
    // cutting the 4 to 2 leaves 6.
    long_fs.normalize();
    EXPECT_EQ(lengths(long_fs), (std::vector<std::size_t>{2, 2, 2}));
}

TEST(FormatSpans, EveryChangeTakesANewRevisionAndACopyKeepsIt) {
    struct Case {
        const char* what;
        void (*change)(FormatSpans&);
    };
    // Even normalize on spans already in order counts as a change, and so does being moved from,
    // since the source loses its spans.
    const Case cases[] = {
        {"replace_text", [](FormatSpans& f) { f.replace_text(1, 2, W("x").as_wstr()); }},
        {"replace_from", [](FormatSpans& f) { f.replace_from(3, FormatSpans::from_text(W("yz"), sized(5))); }},
        {"set_text_format", [](FormatSpans& f) { f.set_text_format(0, 1, sized(40)); }},
        {"set_default_format", [](FormatSpans& f) { f.set_default_format(sized(7)); }},
        {"normalize", [](FormatSpans& f) { f.normalize(); }},
        {"spans_mut", [](FormatSpans& f) { f.spans_mut()[0].size = 11; }},
        {"set_displayed_text", [](FormatSpans& f) { f.set_displayed_text(W("******")); }},
        {"moved from", [](FormatSpans& f) { FormatSpans taken = std::move(f); }},
        {"moved onto", [](FormatSpans& f) { f = three_runs(); }},
    };
    std::vector<std::uint64_t> seen;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FormatSpans fs = three_runs();
        const FormatSpans copy = fs;
        EXPECT_EQ(copy.revision(), fs.revision());
        // Only the numbers of fs are collected, before and after the change. The copy shares the
        // first one, so adding it would put a false duplicate in the list.
        seen.push_back(fs.revision());
        c.change(fs);
        EXPECT_NE(fs.revision(), copy.revision());
        seen.push_back(fs.revision());
    }
    // No two sets of spans share a number.
    std::sort(seen.begin(), seen.end());
    // Sorting has put equal numbers side by side, so looking at neighbours is enough to find a
    // repeat.
    EXPECT_EQ(std::adjacent_find(seen.begin(), seen.end()), seen.end());
    // Masking a text as it is masked changes nothing.
    FormatSpans fs = three_runs();
    for (const char* mask : {"", "******"}) {
        fs.set_displayed_text(W(mask));
        // The number is read after the first call, which may itself change the mask, so only the
        // repeated call is tested.
        const std::uint64_t r = fs.revision();
        fs.set_displayed_text(W(mask));
        EXPECT_EQ(fs.revision(), r) << mask;
    }
}

TEST(TextSpanImage, EqualityOfOptionalFields) {
    TextSpanImage a = image_of("a.png");
    TextSpanImage b = a;
    EXPECT_EQ(a, b);
    b.width = 10;
    EXPECT_FALSE(a == b);
    a.width = 10;
    EXPECT_EQ(a, b);
    // Both widths are set, but they are compared as numbers and NaN equals nothing, so the images
    // differ.
    a.width = std::nan("");
    b.width = std::nan("");
    EXPECT_FALSE(a == b);
}

}  // namespace
}  // namespace pennon_text::text_format_test
