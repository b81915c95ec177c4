// Search and editing: needles across widths, split, trim, replace, join, repeat
// and the checked forms that report an over-long result.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "base/panic.hpp"
#include "helpers.hpp"
#include "wstr/edit.hpp"
#include "wstr/ops.hpp"
#include "wstr/utils.hpp"

namespace edit_test {

using namespace wstr_test;
using namespace pennon_wstr::ops;
using pennon_wstr::LengthError;
using pennon_wstr::pattern::Match;
using pennon_wstr::pattern::Pattern;
using pennon_wstr::pattern::UnitPattern;

namespace {

// The predicate accepts just tab, line feed, carriage return and space, so 0x0B and 0xA0 survive
// the trim cases below.
const UnitPattern WHITE = UnitPattern::predicate(pennon_wstr::utils::swf_is_whitespace);

// Each row is searched from both ends. The expected values are start indexes counted in units of
// the haystack, or nullopt when the needle is absent. In "xabab" the needle "ab" starts at 1 and
// at 3, so str_find gives 1 and str_rfind gives 3. An empty needle is found at 0 from the front
// and at the length from the back.
TEST(Search, FindAndRfind) {
    struct Case {
        const char* name;
        WString hay;
        WString needle;
        std::optional<uint32_t> first, last;
    };
    // The 0x0100 row guards against comparing raw memory: the haystack bytes 01 00 01 contain both
    // byte orders of that unit, yet no single unit equals it. Its string_view is given a length of
    // 3 because the text holds a zero byte.
    const Case cases[] = {
        {"empty needle", narrow("abc"), narrow(""), 0, 3},
        {"narrow in narrow", narrow("xabab"), narrow("ab"), 1, 3},
        {"wide ab in narrow xab", narrow("xab"), wide("ab"), 1, 1},
        {"narrow in wide", wide({0x100, 'a', 'b'}), narrow("ab"), 1, 1},
        {"wide in wide", wide({0x100, 0x101, 0x100, 0x101}), wide({0x100, 0x101}), 0, 2},
        {"unit 0x100 never in narrow", narrow(std::string_view("\x01\x00\x01", 3)), wide({0x0100}), std::nullopt,
         std::nullopt},
        {"wide needle longer than hay", narrow("ab"), wide("abc"), std::nullopt, std::nullopt},
        {"needle longer than hay", narrow("a"), narrow("ab"), std::nullopt, std::nullopt},
        {"absent", narrow("hello"), narrow("lp"), std::nullopt, std::nullopt},
        {"Latin-1 across widths", wide({'c', 'a', 'f', 0xE9}), narrow("\xE9"), 3, 3},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(str_find(c.hay, Pattern(c.needle.as_wstr())), c.first) << c.name;
        EXPECT_EQ(str_rfind(c.hay, Pattern(c.needle.as_wstr())), c.last) << c.name;
    }
}

// A search resumes at the end of the last match, so "aaaa" gives [0,2) and [2,4) but not [1,3).
// The length is a multiple of the needle's, which is why both directions yield the same two
// ranges, in opposite order.
TEST(Search, MatchesNeverOverlap) {
    const WString hay = narrow("aaaa");
    const WString needle = narrow("aa");
    for (const WString& h : {narrow("aaaa"), wide("aaaa")}) {
        auto fwd = Pattern(needle.as_wstr()).into_searcher(h);
        EXPECT_EQ(fwd.next_match(), (Match{0, 2}));
        EXPECT_EQ(fwd.next_match(), (Match{2, 4}));
        EXPECT_EQ(fwd.next_match(), std::nullopt);
        auto back = Pattern(needle.as_wstr()).into_searcher(h);
        EXPECT_EQ(back.next_match_back(), (Match{2, 4}));
        EXPECT_EQ(back.next_match_back(), (Match{0, 2}));
        EXPECT_EQ(back.next_match_back(), std::nullopt);
    }
    // Stepping reports rejected ranges between matches.
    const WString abc = narrow("xab");
    // For "xab" the first step rejects the 'x' at 0, the second matches [1,3), and the third is
    // Done because nothing is left after the match.
    auto steps = Pattern(WStr::from_latin1("ab")).into_searcher(abc);
    using K = pennon_wstr::pattern::SearchStep::Kind;
    auto s1 = steps.next();
    EXPECT_EQ(s1.kind, K::Reject);
    EXPECT_EQ(s1.start, 0u);
    auto s2 = steps.next();
    EXPECT_EQ(s2.kind, K::Match);
    EXPECT_EQ(s2.start, 1u);
    EXPECT_EQ(s2.end, 3u);
    EXPECT_EQ(steps.next().kind, K::Done);
    // An empty needle matches at every index, length + 1 times, both ways.
    auto empty = Pattern(WStr()).into_searcher(abc);
    // The text has three units, so four empty matches come out, [0,0) to [3,3), and the fifth call
    // gives none. A searcher that did not advance past an empty match would return [0,0) again.
    for (uint32_t i = 0; i <= 3; ++i) EXPECT_EQ(empty.next_match(), (Match{i, i}));
    EXPECT_EQ(empty.next_match(), std::nullopt);
    auto empty_back = Pattern(WStr()).into_searcher(abc);
    // The test runs before the decrement, so the body sees 3, 2, 1, 0 and stops without using a
    // wrapped unsigned value.
    for (uint32_t i = 4; i-- > 0;) EXPECT_EQ(empty_back.next_match_back(), (Match{i, i}));
    EXPECT_EQ(empty_back.next_match_back(), std::nullopt);
}

TEST(Search, SingleUnitPatterns) {
    const WString w = wide({'a', 0x100, '.', 'b', ':', 'c'});
    EXPECT_EQ(str_find(w, Pattern(UnitPattern::byte('.'))), 2u);
    // Cutting 0x100 down to its low byte would give 0 and a false hit at index 1.
    EXPECT_EQ(str_find(w, Pattern(UnitPattern::byte(0x00))), std::nullopt);  // 0x100 is no byte
    // The bytes form a set, not a sequence: '.' is at 2 and ':' at 4, and the backward search
    // returns the rightmost of either.
    EXPECT_EQ(str_rfind(w, Pattern(UnitPattern::bytes(".:"))), 4u);

    const WString dotted = narrow("a.b:c");
    // The cut falls on the last unit that is in the set, here the ':' at index 3, and that unit
    // belongs to neither half. Without a separator the result is empty rather than a pair with an
    // empty half.
    auto split = str_rsplit_once(dotted, UnitPattern::bytes(".:"));
    ASSERT_TRUE(split);
    EXPECT_EQ(units(split->first), units(narrow("a.b")));
    EXPECT_EQ(units(split->second), units(narrow("c")));
    EXPECT_FALSE(str_rsplit_once(narrow("abc"), UnitPattern::byte('.')));

    EXPECT_EQ(units(*strip_prefix(narrow("_x"), UnitPattern::byte('_'))), units(narrow("x")));
    EXPECT_FALSE(strip_prefix(narrow("x_"), UnitPattern::byte('_')));
    EXPECT_FALSE(strip_prefix(narrow(""), UnitPattern::byte('_')));
    // The comparison is by unit value, so a narrow prefix fits a wide text. A prefix longer than
    // the text must give false.
    EXPECT_TRUE(starts_with(wide("level0"), narrow("level")));
    EXPECT_FALSE(starts_with(narrow("lev"), narrow("level")));
}

TEST(Edit, Trim) {
    struct Case {
        WString s;
        WString expect;
        WString expect_start;
    };
    // The literals with \x0B are broken in two because a hex escape takes in every hex digit that
    // follows, and 'a' is one.
    const Case cases[] = {
        {narrow("\t a\n"), narrow("a"), narrow("a\n")},
        {narrow("    "), narrow(""), narrow("")},
        {narrow("\x0B"
                "a\xA0"),
         narrow("\x0B"
                "a\xA0"),
         narrow("\x0B"
                "a\xA0")},
        {wide({0x20, 0xA0, 0x20}), wide({0xA0}), wide({0xA0, 0x20})},
        {narrow("a b"), narrow("a b"), narrow("a b")},
    };
    for (const auto& c : cases) {
        const WStr t = str_trim_matches(c.s, WHITE);
        EXPECT_EQ(units(t), units(c.expect));
        // Trimming keeps the width of its input: the wide row stays wide although the 0xA0 that
        // remains would fit in a byte.
        EXPECT_EQ(t.is_wide(), c.s.is_wide());
        EXPECT_EQ(units(str_trim_start_matches(c.s, WHITE)), units(c.expect_start));
    }
    // Only white space: the empty view at the start.
    const WString spaces = narrow("    ");
    // Addresses are compared because an empty view at the end of the text would have equal units
    // and pass the loop above.
    EXPECT_EQ(str_trim_matches(spaces, WHITE).data(), spaces.as_wstr().data());
}

// Copies the units of each piece, so the result stays valid after the temporary strings that the
// tests pass in are gone. The loop ends when next() gives no piece.
std::vector<std::vector<uint16_t>> split_all(WStr s, const Pattern& p) {
    std::vector<std::vector<uint16_t>> out;
    Split it(s, p);
    while (auto piece = it.next()) out.push_back(units(*piece));
    return out;
}

// Every separator adds one piece, empty ones included: two commas in "a,,b" give three, and the
// trailing "::" leaves an empty last one. Empty text still gives one piece, which is what V{{}}
// means: a list holding one empty list. The empty needle matches "ab" at 0, 1 and 2, and those
// three cuts make four pieces.
TEST(Edit, Split) {
    using V = std::vector<std::vector<uint16_t>>;
    EXPECT_EQ(split_all(narrow("a,,b"), UnitPattern::byte(',')), (V{{'a'}, {}, {'b'}}));
    EXPECT_EQ(split_all(narrow(""), UnitPattern::byte(',')), (V{{}}));
    EXPECT_EQ(split_all(narrow("abc"), UnitPattern::byte(',')), (V{{'a', 'b', 'c'}}));
    EXPECT_EQ(split_all(wide("a::b::"), WStr::from_latin1("::")), (V{{'a'}, {'b'}, {}}));
    EXPECT_EQ(split_all(narrow("ab"), WStr()), (V{{}, {'a'}, {'b'}, {}}));
}

TEST(Edit, Replace) {
    struct Case {
        const char* name;
        WString hay, needle, repl;
        WString expect;
    };
    // An empty needle inserts the replacement at each index and at the end, hence "-a-b-". A wide
    // haystack gives a wide result even when every remaining unit fits in a byte, as in "bab",
    // while a narrow one widens when the replacement needs it.
    const Case cases[] = {
        {"empty needle", narrow("ab"), narrow(""), narrow("-"), narrow("-a-b-")},
        {"absent in wide stays wide", wide("abc"), narrow("z"), narrow("-"), wide("abc")},
        {"narrow hay, wide replacement", narrow("a.b"), narrow("."), wide({0x2022}), wide({'a', 0x2022, 'b'})},
        {"all", narrow("aXbXc"), narrow("X"), narrow("YY"), narrow("aYYbYYc")},
        {"to nothing", narrow("aXbX"), narrow("X"), narrow(""), narrow("ab")},
        {"wide needle", wide({0x100, 'a', 0x100}), wide({0x100}), narrow("b"), wide("bab")},
    };
    for (const auto& c : cases) {
        const WString r = str_replace(c.hay, Pattern(c.needle.as_wstr()), c.repl);
        EXPECT_EQ(units(r), units(c.expect)) << c.name;
        // units() hides the width, so it has to be checked separately.
        EXPECT_EQ(r.is_wide(), c.expect.is_wide()) << c.name;
    }
}

TEST(Edit, JoinAndRepeat) {
    const WStr none[] = {WStr()};
    // An array cannot have zero elements, so a one-element array is viewed through a span of
    // length 0.
    EXPECT_EQ(str_join(std::span<const WStr>(none, 0), WStr::from_latin1(",")).len(), 0u);
    const WString a = wide("a"), b = wide("b");
    const WStr ab[] = {a, b};
    const WString joined = str_join(ab, WStr::from_latin1(","));
    EXPECT_FALSE(joined.is_wide());  // wide items whose units fit are narrowed
    EXPECT_EQ(units(joined), units(narrow("a,b")));
    // The capacity equals the three units of the result, so the buffer must be sized from the
    // total length and not grown with slack.
    EXPECT_EQ(joined.capacity(), 3u);
    const WString big = wide({0x100}), x = narrow("x");
    const WStr mixed[] = {x, big};
    const WString mixed_joined = str_join(mixed, WStr::from_latin1("-"));
    EXPECT_TRUE(mixed_joined.is_wide());
    EXPECT_EQ(units(mixed_joined), (std::vector<uint16_t>{'x', '-', 0x100}));
    const WString one = wide("q");
    const WStr single[] = {one};
    // A single item takes no separator.
    EXPECT_EQ(units(str_join(single, WStr::from_latin1(","))), units(narrow("q")));

    EXPECT_EQ(str_repeat(narrow("xy"), 0).len(), 0u);
    // Zero copies give a narrow empty string even when the source is wide.
    EXPECT_FALSE(str_repeat(wide("xy"), 0).is_wide());
    EXPECT_EQ(units(str_repeat(narrow("xy"), 3)), units(narrow("xyxyxy")));
    const WString r = str_repeat(wide({0x100, 'z'}), 5);
    EXPECT_TRUE(r.is_wide());
    EXPECT_EQ(r.len(), 10u);
    for (uint32_t i = 0; i < 10; ++i) EXPECT_EQ(r.at(i), i % 2 ? 'z' : 0x100);
    EXPECT_EQ(str_repeat(narrow("abc"), 7).capacity(), 21u);
}

// Results past the limit: the checked forms report, the plain forms panic.
TEST(Edit, OverLongResultsAreReportedNotFatal) {
    // Views over a small buffer stand in for long strings: repeat and join
    // check the length before touching the units.
    const WString ab = narrow("ab");
    // Each copy has two units, so this count gives MAX_LEN + 1, one past the limit. The addition
    // is done in uint64_t so that it cannot wrap.
    auto rep = str_repeat_checked(ab, (uint64_t{WStr::MAX_LEN} + 1) / 2);
    ASSERT_FALSE(rep);
    EXPECT_EQ(rep.error().len, uint64_t{WStr::MAX_LEN} + 1);
    // Twice UINT64_MAX does not fit in 64 bits. The reported length must saturate at SIZE_MAX,
    // since a wrapped product could pass for a real length.
    auto rep_word = str_repeat_checked(ab, UINT64_MAX);
    ASSERT_FALSE(rep_word);
    EXPECT_EQ(rep_word.error().len, SIZE_MAX);
    EXPECT_THROW(str_repeat(ab, UINT64_MAX), pennon::Panic);
    EXPECT_TRUE(str_repeat_checked(ab, 4));

    std::vector<WStr> many(1u << 20, WStr::from_latin1("0123456789"));
    const WString sep = narrow(std::string(2048, ','));
    auto joined = str_join_checked(many, sep);
    ASSERT_FALSE(joined);
    // Items and separators both count, with one separator fewer than items: 10,485,760 + 2048 *
    // 1,048,575 = 2,157,967,360 units.
    EXPECT_EQ(joined.error().len, 10ull * (1u << 20) + 2048ull * ((1u << 20) - 1));
    EXPECT_THROW(str_join(many, sep), pennon::Panic);

    // Replace: every unit of a 1 MiB text becomes 2 KiB.
    const WString text = narrow(std::string(1u << 20, 'a'));
    const WString repl = narrow(std::string(2048, 'b'));
    auto replaced = str_replace_checked(text, Pattern(UnitPattern::byte('a')), repl);
    ASSERT_FALSE(replaced);
    // There are 2^20 matches of 2048 units each, so the error carries the full 2^31, not the
    // length at which the limit was first crossed.
    EXPECT_EQ(replaced.error().len, 2048ull << 20);
    EXPECT_THROW(str_replace(text, Pattern(UnitPattern::byte('a')), repl), pennon::Panic);
}

}  // namespace

}  // namespace edit_test
