/*
 * Checks how CSS text is parsed into rules, how names, font lists and colours are converted, and
 * how a StyleSheet keeps formats by selector. CssStream yields selector and block pairs or an
 * error kind, and parsed() flattens either outcome to a string so that a table can hold it. The
 * StyleSheet test is one sequence in which later steps rely on the state left by earlier ones.
 */
#include "core/text/style_sheet.hpp"

#include <gtest/gtest.h>

#include <map>

#include "core/text/tests/text_helpers.hpp"
#include "core/text/text_baseline.hpp"

namespace pennon_text::style_sheet_test {
namespace {

using testing::U;
using testing::W;

// Rules as "selector{name=value;...}" with names sorted, or the failure kind.
std::string parsed(std::string_view css) {
    WString text = W(css);
    auto r = CssStream(text).parse();
    if (!r) return "error " + std::to_string(static_cast<int>(r.error()));
    std::string out;
    for (const auto& [selector, props] : *r) {
        // An ordered map fixes the order of the names, so the result does not depend on how the
        // block iterates.
        std::map<std::string, std::string> sorted;
        for (const auto& [k, v] : *props) sorted[U(k)] = U(v);
        out += "[" + U(selector) + "]{";
        for (const auto& [k, v] : sorted) out += "[" + k + "]=[" + v + "];";
        out += "}";
    }
    return out;
}

TEST(CssStream, Table) {
    struct Case {
        const char* css;
        const char* result;
    };
    // A value closed by '}' on the same line keeps the blank before it and gives [red ], while ';'
    // or a line end gives [red]. A value with a second colon runs to the line end if there is one,
    // taking in "; y: c"; otherwise it stops at ';', as x:y does. A repeated name keeps its last
    // value. An open block passes if its last property ended with ';'.
    const Case cases[] = {
        {"", ""},
        {" \t/* only a comment */\n", ""},
        {"{ color: red }", "[]{[color]=[red ];}"},
        {"p { color: red;", "[p]{[color]=[red];}"},
        {"p { color: red", "error 3"},
        {"p { color", "error 3"},
        {"p color: red }", "error 0"},
        {"div p {", "error 0"},
        {"p", "error 1"},
        {"p,", "error 1"},
        {"p { color x: red }", "error 2"},
        {"p { color : red }", "[p]{[color ]=[red ];}"},
        {"a { src: x:y; color: red }", "[a]{[color]=[red ];[src]=[x:y];}"},
        {"a { x: a:b; y: c\n}", "[a]{[x]=[a:b; y: c];}"},
        {"p { color: red\n}", "[p]{[color]=[red];}"},
        {"h1,h2{font-size:12}", "[h1]{[font-size]=[12];}[h2]{[font-size]=[12];}"},
        {"p /* c */ { /* d */ a: 1; /* e */ a: 2; }", "[p]{[a]=[2];}"},
        {"p { a: 1 } /* never closed", "[p]{[a]=[1 ];}"},
        {"p { a: 1 } q { b: 2; }", "[p]{[a]=[1 ];}[q]{[b]=[2];}"},
    };
    for (const auto& c : cases) EXPECT_EQ(parsed(c.css), c.result) << c.css;
}

TEST(CssStream, SelectorsOfAListShareOneBlock) {
    WString text = W("h1, h2, h3 { color: red; font-size: 12; }");
    auto r = CssStream(text).parse();
    ASSERT_TRUE(r);
    ASSERT_EQ(r->size(), 3u);
    // Addresses are compared, not contents: equal copies of the block would fail here.
    EXPECT_EQ((*r)[0].second.get(), (*r)[2].second.get());
}

// A long one-line sheet whose every value holds a colon: each property used to
// search the rest of the text for a line end.
TEST(CssStream, LongLineOfColonValuesParsesInOnePass) {
    std::string css = "p {";
    // The names differ so that no property overwrites another and the count stays 40000.
    for (int i = 0; i < 40000; ++i) css += " u" + std::to_string(i) + ": a:b;";
    css += "}";
    // The rules are slices of the text: it stays alive beside them.
    const WString text = W(css);
    auto r = CssStream(text).parse();
    ASSERT_TRUE(r);
    ASSERT_EQ(r->size(), 1u);
    EXPECT_EQ((*r)[0].second->size(), 40000u);
    EXPECT_EQ(U((*r)[0].second->at(W("u39999"))), "a:b");
}

TEST(CssNames, DashesToCamelCase) {
    struct Case {
        const char* in;
        const char* out;
    };
    // A dash is dropped and the next character is put in upper case. In "a--b" that character is
    // the second dash, which has no upper case, so it stays and b is left small.
    const Case cases[] = {{"font-size", "fontSize"},
                          {"text-decoration", "textDecoration"},
                          {"a--b", "a-b"},
                          {"-x", "X"},
                          {"x-", "x"},
                          {"a-1", "a1"}};
    for (const auto& c : cases) {
        auto r = transform_dashes_to_camel_case(W(c.in));
        ASSERT_TRUE(r) << c.in;
        EXPECT_EQ(U(*r), c.out);
    }
    // A name without a dash gives no result, not a copy, so the caller must fall back on its
    // input.
    EXPECT_FALSE(transform_dashes_to_camel_case(W("color")));
}

TEST(CssNames, FontLists) {
    struct Case {
        const char* in;
        const char* out;
    };
    // Blanks before an entry and empty entries are dropped. Blanks after it stay, so "serif " is
    // not recognised, and neither is "Serif", as case counts.
    const Case cases[] = {{"Arial, sans-serif", "Arial,_sans"},
                          {"mono,,Courier", "_typewriter,Courier"},
                          {"serif ,Times", "serif ,Times"},
                          {"  Serif", "Serif"},
                          {"serif", "_serif"},
                          {"", ""}};
    for (const auto& c : cases) EXPECT_EQ(U(parse_font_list(W(c.in))), c.out) << c.in;
}

TEST(CssNames, Colors) {
    struct Case {
        const char* in;
        std::int32_t out;
    };
    // At most six characters may stand between '#' and the trailing blanks, and a plus sign counts
    // as one: "#+12345" passes, "#+123456" does not. Three digits are read as the plain number
    // 0xABC, not doubled to 0xAABBCC. Rejected input gives 0, the same value as black.
    const Case cases[] = {{"#FF0000", 0xFF0000},
                          {"#FF0000 \t\r\n", 0xFF0000},
                          {" #FF0000", 0},
                          {"#1234567", 0},
                          {"#+1f", 0x1F},
                          {"red", 0},
                          {"#", 0},
                          {"#abc", 0xABC},
                          {"#-1", 0},
                          {"#12 34", 0},
                          {"#+", 0},
                          {"#ffffff", 0xFFFFFF},
                          {"#+12345", 0x12345},
                          {"#+123456", 0}};
    for (const auto& c : cases) EXPECT_EQ(parse_css_color(W(c.in)), c.out) << c.in;
}

TEST(StyleSheet, StoresOneFormatPerExactSelector) {
    StyleSheet sheet;
    TextFormat a;
    a.size = 10;
    TextFormat b;
    b.size = 20;
    sheet.set_style(W("p"), a);
    sheet.set_style(W("p"), b);
    ASSERT_TRUE(sheet.get_style(W("p")));
    EXPECT_EQ(sheet.get_style(W("p"))->size, 20);
    EXPECT_FALSE(sheet.get_style(W("P")));
    // Either width of one text is one selector.
    std::vector<std::uint16_t> wide = {'p'};
    EXPECT_TRUE(sheet.get_style(WStr::from_wide(wide)));
    // A copy taken stays as it was.
    auto copy = sheet.get_style(W("p"));
    // The stored size goes back to 10 here, so a copy still tied to the sheet would no longer read
    // 20.
    sheet.set_style(W("p"), a);
    EXPECT_EQ(copy->size, 20);
    // Removing and clearing.
    sheet.set_style(W("q"), b);
    sheet.remove_style(W("p"));
    sheet.remove_style(W("absent"));
    EXPECT_FALSE(sheet.get_style(W("p")));
    EXPECT_EQ(sheet.size(), 1u);
    sheet.clear();
    EXPECT_EQ(sheet.size(), 0u);
}

TEST(TextBaseline, Names) {
    EXPECT_EQ(text_baseline_from_avm2_str(W("roman")), TextBaselineValue::Roman);
    EXPECT_FALSE(text_baseline_from_avm2_str(W("Roman")));
    EXPECT_FALSE(text_baseline_from_avm2_str(W("roman ")));
    std::u16string name = u"useDominantBaseline";
    auto wide = WStr::from_wide({reinterpret_cast<const std::uint16_t*>(name.data()), name.size()});
    EXPECT_EQ(text_baseline_from_avm2_str(wide), TextBaselineValue::UseDominantBaseline);
    EXPECT_EQ(text_baseline_from_avm2_str(W("ideographicTop")), TextBaselineValue::IdeographicTop);
}

}  // namespace
}  // namespace pennon_text::style_sheet_test
