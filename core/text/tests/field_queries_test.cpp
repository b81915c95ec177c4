// The range rule and the paragraph, line and point queries scripts ask of a
// laid-out field.
#include <gtest/gtest.h>

#include "core/text/field_queries.hpp"
#include "core/text/tests/layout_fonts.hpp"
#include "core/text/tests/text_helpers.hpp"

namespace pennon_text::field_queries_test {
namespace {

using testing::TestContext;
using testing::W;

// With a length of 8, two values of -1 mean the whole text (0 to 8), and an end of -1 alone means
// one character (3 gives 3 to 4). So a begin of 8 fails, since 8 to 9 runs past the end. A begin
// above its end is passed through as given, not swapped.
TEST(FieldQueries, FormatRangeTable) {
    struct Case {
        std::int32_t begin, end;
        std::size_t length;
        std::optional<std::pair<std::size_t, std::size_t>> want;
    };
    using P = std::pair<std::size_t, std::size_t>;
    const Case cases[] = {
        {-1, -1, 0, P{0, 0}},     {0, -1, 0, std::nullopt}, {-1, -1, 8, P{0, 8}},      {3, -1, 8, P{3, 4}},
        {-1, 2, 8, P{0, 2}},      {5, 3, 8, P{5, 3}},       {-2, -1, 8, std::nullopt}, {0, 9, 8, std::nullopt},
        {8, -1, 8, std::nullopt}, {7, 8, 8, P{7, 8}},       {0, 0, 8, std::nullopt},   {-1, -2, 8, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(format_range(c.begin, c.end, c.length), c.want) << c.begin << "," << c.end << " of " << c.length;
}

// The flags go in before set_text, so the text is set on a field that is already multiline and
// drawn with outlines.
EditTextData field(TestContext& ctx, const char* text, double height = 100) {
    EditTextMovie m;
    m.font = &ctx.embedded();
    m.is_avm2 = true;
    auto e = EditTextData::from_swf_tag(ctx, EditTextData::script_tag(200, height), m);
    e.set_flags(e.flags() | EditTextFlag::MULTILINE | EditTextFlag::USE_OUTLINES);
    e.set_text(ctx, W(text));
    e.bounds();
    return e;
}

// In "a\rb" the break is character 1 and belongs to the first paragraph, giving it length 2. Index
// 3, the end of the text, still counts as inside the last paragraph. The length asked for there is
// 2, against 1 at index 2.
TEST(FieldQueries, ParagraphsOfATextWithABreak) {
    TestContext ctx;
    const auto e = field(ctx, "a\rb");
    EXPECT_EQ(e.paragraph_start_index_at(1), 0u);
    EXPECT_EQ(e.paragraph_start_index_at(2), 2u);
    EXPECT_EQ(e.paragraph_start_index_at(3), 2u);
    EXPECT_EQ(e.paragraph_start_index_at(4), std::nullopt);
    EXPECT_EQ(paragraph_length(e, 0), 2u);
    EXPECT_EQ(paragraph_length(e, 2), 1u);
    EXPECT_EQ(paragraph_length(e, 3), 2u);
    EXPECT_EQ(paragraph_length(e, 4), std::nullopt);
    EXPECT_EQ(paragraph_length(e, -1), std::nullopt);
}

TEST(FieldQueries, LinesCharactersAndPoints) {
    TestContext ctx;
    auto e = field(ctx, "ab\rcd");
    ASSERT_EQ(e.layout().lines.size(), 2u);
    EXPECT_EQ(line_of_char(e.layout(), 0), &e.layout().lines[0]);
    EXPECT_EQ(line_of_char(e.layout(), 3), &e.layout().lines[1]);
    // Text "ab\rcd" has characters 0 to 4, so the end index 5 has no line, although the paragraph
    // queries accept the end.
    EXPECT_EQ(line_of_char(e.layout(), 5), nullptr);
    EXPECT_EQ(line_of_char(e.layout(), -1), nullptr);
    // The point one gutter in is the line's first character.
    const auto& second = e.layout().lines[1];
    // Line bounds leave out the gutter: 40 moves them into field coordinates, and 10 more puts the
    // point inside the line.
    const std::int32_t y = second.bounds.y_min + 40 + 10;
    EXPECT_EQ(char_index_at_point(e, 40, y), 3u);
    const auto box = char_boundaries(e, 4);
    ASSERT_TRUE(box);
    // The middle of the box keeps the point off an edge shared with a neighbour.
    EXPECT_EQ(char_index_at_point(e, (box->x_min + box->x_max) / 2, y), 4u);
    // Outside the field's bounds less the gutter.
    EXPECT_EQ(e.line_index_at_point(39, y), std::nullopt);
    EXPECT_EQ(e.line_index_at_point(100, 1000000), std::nullopt);
    // Above the first visible line there is no box; scrolling back gives it.
    auto s = field(ctx, "ab\rcd\ref", 20);
    ASSERT_TRUE(char_boundaries(s, 0));
    const LayoutRect first = *char_boundaries(s, 0);
    // Scroll counts lines from 1, so 2 hides "ab" and makes character 3 the first visible one.
    ASSERT_TRUE(s.set_scroll(2));
    EXPECT_FALSE(char_boundaries(s, 0));
    EXPECT_TRUE(char_boundaries(s, 3));
    s.set_scroll(1);
    s.set_hscroll(3);
    const auto moved = char_boundaries(s, 0);
    ASSERT_TRUE(moved);
    // The horizontal scroll is added back: the box does not move with it.
    EXPECT_EQ(moved->x_min, first.x_min);
}

}  // namespace
}  // namespace pennon_text::field_queries_test
