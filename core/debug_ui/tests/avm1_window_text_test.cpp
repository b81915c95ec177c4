// The AVM1 object window's texts: number labels without exponents that read
// back, the number editor's reading of typed text with its two refusals, the
// key order by code units and the filter that folds only ASCII letters.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <limits>

#include "core/debug_ui/avm1_keys.hpp"
#include "core/debug_ui/avm1_number_text.hpp"
#include "gc/arena.hpp"
#include "wstr/utf8.hpp"

namespace pennon_debug_ui::avm1_window_text_test {
namespace {

// Finite values are written out in full, so 1e21 takes 22 digits and 1.5e-7 becomes 0.00000015,
// while NaN and the infinities get words. Negative zero keeps its sign, which a comparison with
// zero would miss.
TEST(Avm1NumberText, ShortestFormWithoutExponentAndTheSpecialValues) {
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {42, "42"},
        {-2.5, "-2.5"},
        {0.1, "0.1"},
        {-0.0, "-0"},
        {1e21, "1000000000000000000000"},
        {1.5e-7, "0.00000015"},
        {std::numeric_limits<double>::quiet_NaN(), "NaN"},
        {std::numeric_limits<double>::infinity(), "inf"},
        {-std::numeric_limits<double>::infinity(), "-inf"},
    };
    for (const auto& c : cases) EXPECT_EQ(avm1_number_text(c.value), c.text) << c.text;
    // The extremes read back to themselves.
    for (const double v : {std::numeric_limits<double>::max(), std::numeric_limits<double>::denorm_min(),
                           -std::numeric_limits<double>::min(), 0.1 + 0.2}) {
        // The text must hold enough digits to give back the same double: 0.1 + 0.2 needs
        // 0.30000000000000004, since 0.3 would read back as a different number. The comparison
        // below is exact, with no tolerance.
        const auto text = avm1_number_text(v);
        EXPECT_EQ(text.find('e'), std::string::npos) << text;
        const auto back = parse_float_literal(text);
        ASSERT_TRUE(back) << text;
        EXPECT_EQ(*back, v) << text;
    }
}

TEST(Avm1NumberText, TypedTextIsReadAsADecimalLiteralOrRefused) {
    const struct {
        const char* text;
        double value;
    } accepted[] = {
        {"1e3", 1000},       {"+7", 7},
        {"-2.5e1", -25},     {"1.", 1},
        {".5", 0.5},         {"1E+2", 100},
        {"0.000", 0},        {"-0", -0.0},
        {"1e400", HUGE_VAL}, {"-1e400", -HUGE_VAL},
        {"1e-400", 0.0},     {"0.0001e-320", 0},
        {"INF", HUGE_VAL},   {"-Infinity", -HUGE_VAL},
    };
    // A value out of range is accepted, not refused: 1e400 reads as infinity and 1e-400 as zero.
    // The mantissa and exponent count together, so 0.0001e-320 is 1e-324, under half the smallest
    // denormal, and also gives zero.
    for (const auto& c : accepted) {
        const auto got = parse_float_literal(c.text);
        ASSERT_TRUE(got) << c.text << ": " << fmt::format("{}", got.error());
        EXPECT_EQ(*got, c.value) << c.text;
        // Zero and negative zero compare equal, so the check above alone would let "-0" lose its
        // sign.
        EXPECT_EQ(std::signbit(*got), std::signbit(c.value)) << c.text;
    }
    // NaN is unequal to itself, so it can't sit in the table above.
    const auto nan = parse_float_literal("nAn");
    ASSERT_TRUE(nan);
    EXPECT_TRUE(std::isnan(*nan));
    EXPECT_EQ(fmt::format("{}", parse_float_literal("").error()), "cannot parse float from empty string");
    // Spaces are not trimmed, an exponent needs digits on both sides of its "e", and the words
    // must be complete: "infinit" fails where "INF" passes.
    for (const char* bad : {" 1", "1 ", "e5", ".", "1e", "1e+", "0x10", "1,5", "--1", "+", "infinit", "nan(1)", "1_0"})
        EXPECT_EQ(fmt::format("{}", parse_float_literal(bad).error()), "invalid float literal") << bad;
}

struct KeysTestRoot {
    void trace(pennon_gc::Tracer&) const {}
};

TEST(Avm1Keys, SortedByCodeUnitsStablyAndFilteredWithAsciiFolding) {
    pennon_gc::Arena<KeysTestRoot> arena([](pennon_gc::Mutation&) { return KeysTestRoot{}; });
    arena.mutate([](pennon_gc::Mutation& mc, KeysTestRoot&) {
        using pennon_common::avm_string::AvmString;
        std::vector<AvmString> keys;
        // The first units are B 0x42, _ 0x5F, a 0x61, b 0x62 and ä 0xE4, which gives the order
        // expected below; "a" precedes "ab" as its prefix.
        for (const char* k : {"b", "B", "a", "ab", "_x", "\xC3\xA4"}) keys.push_back(AvmString::new_utf8(mc, k));
        sort_keys_by_units(keys);
        std::vector<std::string> order;
        for (const auto& k : keys) order.push_back(pennon_wstr::WStrToUtf8(k.as_wstr()).to_utf8_lossy().into_string());
        EXPECT_EQ(order, (std::vector<std::string>{"B", "_x", "a", "ab", "b", "\xC3\xA4"}));
    });
    const auto key = [](const char* utf8) { return pennon_wstr::WString::from_utf8(utf8); };
    // The literals are split because a hex escape takes in all the hex digits that follow, and "b"
    // and "c" are such digits.
    EXPECT_TRUE(key_matches_filter(key("\xC3\x84"
                                       "bc")
                                       .as_wstr(),
                                   "\xC3\x84"
                                   "B"));
    EXPECT_FALSE(key_matches_filter(key("\xC3\xA4"
                                        "bc")
                                        .as_wstr(),
                                    "\xC3\x84"
                                    "B"));
    // The filter may match in the middle of a key.
    EXPECT_TRUE(key_matches_filter(key("onEnterFrame").as_wstr(), "ENTER"));
    EXPECT_TRUE(key_matches_filter(key("anything").as_wstr(), ""));
    EXPECT_FALSE(key_matches_filter(key("flag").as_wstr(), "flags"));
}

}  // namespace
}  // namespace pennon_debug_ui::avm1_window_text_test
