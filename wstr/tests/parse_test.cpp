// Strict number parsing: integers in a radix (checked and wrapping) and floats.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "helpers.hpp"
#include "wstr/parse.hpp"

namespace parse_test {

using namespace wstr_test;
using pennon_wstr::FromWStr;
using pennon_wstr::Wrapping;
using pennon_wstr::int_parse::from_wstr_radix;

namespace {

// Drops the error and turns any failure into nullopt, so that a table row can hold either a value
// or a failure.
template <class T>
std::optional<T> parse(const WString& s, uint32_t radix) {
    auto r = from_wstr_radix<T>(s, radix);
    if (!r) return std::nullopt;
    return *r;
}

TEST(IntParse, CheckedI32) {
    struct Case {
        std::string text;
        uint32_t radix;
        std::optional<int32_t> value;
    };
    // The negative limit has no positive counterpart in int32_t, so a parser that built the
    // positive value first and negated it last would reject -2147483648. In radix 16, "12a" is 256
    // + 32 + 10 = 298. Letters count as digits in either case, while spaces, a radix prefix or a
    // sign without digits make the parse fail.
    const Case cases[] = {
        {"2147483647", 10, 2147483647},
        {"2147483648", 10, std::nullopt},
        {"-2147483648", 10, INT32_MIN},
        {"-2147483649", 10, std::nullopt},
        {"+", 10, std::nullopt},
        {"-", 10, std::nullopt},
        {"", 10, std::nullopt},
        {"12a", 10, std::nullopt},
        {"12a", 16, 298},
        {" 1", 10, std::nullopt},
        {"1 ", 10, std::nullopt},
        {"+42", 10, 42},
        {"0x10", 16, std::nullopt},
        {"zZ", 36, 35 * 36 + 35},
        {"8", 8, std::nullopt},
        {"--1", 10, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parse<int32_t>(narrow(c.text), c.radix), c.value) << c.text;
        EXPECT_EQ(parse<int32_t>(wide(c.text), c.radix), c.value) << "wide " << c.text;
    }
}

// For unsigned types a minus sign is an error even before a zero, while a plus sign and leading
// zeros are accepted.
TEST(IntParse, CheckedU32) {
    const std::pair<const char*, std::optional<uint32_t>> cases[] = {
        {"4294967295", 4294967295u},
        {"4294967296", std::nullopt},
        {"-0", std::nullopt},
        {"+7", 7u},
        {"0", 0u},
        {"00012", 12u},
    };
    for (const auto& [text, value] : cases) EXPECT_EQ(parse<uint32_t>(narrow(text), 10), value) << text;
}

// Excess high bits are dropped instead of failing: 65537 - 65536 = 1, and -2147483649 + 2^32 =
// 2147483647. Wrapping forgives range alone; a bad digit or a lone sign still fails.
TEST(IntParse, Wrapping) {
    EXPECT_EQ(parse<Wrapping<uint16_t>>(narrow("FFFF1"), 16), Wrapping<uint16_t>{0xFFF1});
    EXPECT_EQ(parse<Wrapping<uint16_t>>(narrow("-1"), 16), Wrapping<uint16_t>{0xFFFF});
    EXPECT_EQ(parse<Wrapping<uint16_t>>(narrow("65537"), 10), Wrapping<uint16_t>{1});
    EXPECT_EQ(parse<Wrapping<uint16_t>>(narrow("g"), 16), std::nullopt);
    EXPECT_EQ(parse<Wrapping<int32_t>>(narrow("4294967297"), 10), Wrapping<int32_t>{1});
    EXPECT_EQ(parse<Wrapping<int32_t>>(narrow("-2147483649"), 10), Wrapping<int32_t>{2147483647});
    EXPECT_EQ(parse<Wrapping<int32_t>>(narrow("-"), 10), std::nullopt);
}

TEST(IntParse, NonAsciiDigitsFail) {
    EXPECT_EQ(parse<int32_t>(wide({'1', 0x0660}), 10), std::nullopt);
    EXPECT_EQ(parse<int32_t>(wide({0xFF11}), 10), std::nullopt);  // full-width 1
    // The low byte of 0x0131 is 0x31, the ASCII '1', so a digit test on a truncated unit would
    // wrongly accept it.
    EXPECT_EQ(parse<int32_t>(wide({'1', 0x0131}), 36), std::nullopt);
}

TEST(FloatParse, Cases) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    struct Case {
        std::string text;
        std::optional<double> value;
    };
    // Digits may be missing on one side of the point but not on both. Values out of range do not
    // fail: they become infinity or zero. 9007199254740993 is 2^53 + 1, halfway between two
    // doubles, and goes down to 2^53; 2^53 + 3 is also halfway and goes up to 2^53 + 4. The last
    // row needs the zeros and the exponent combined before rounding, as the result is subnormal.
    const Case cases[] = {
        {"1e3", 1000.0},
        {".5", 0.5},
        {"5.", 5.0},
        {"+5", 5.0},
        {"-2.5E-1", -0.25},
        {"1e+2", 100.0},
        {"inf", inf},
        {"+inf", inf},
        {"-inf", -inf},
        {"Infinity", std::nullopt},
        {"infinity", std::nullopt},
        {"nan", std::nullopt},
        {"1,5", std::nullopt},
        {"", std::nullopt},
        {"0x10", std::nullopt},
        {" 1", std::nullopt},
        {".", std::nullopt},
        {"1e", std::nullopt},
        {"e5", std::nullopt},
        {"+-1", std::nullopt},
        {"-+1", std::nullopt},
        {"1.2.3", std::nullopt},
        {"+", std::nullopt},
        {"1e400", inf},
        {"-1e400", -inf},
        {"1e-400", 0.0},
        {"0.1", 0.1},
        {"9007199254740993", 9007199254740992.0},  // tie rounds to even
        {"9007199254740995", 9007199254740996.0},
        {"4.9e-324", 4.9e-324},
        {"1.8e308", inf},
        {"1.7976931348623157e308", 1.7976931348623157e308},
        {"0.000000000000000000000000000000001e-290", 1e-323},
    };
    for (const auto& c : cases) {
        for (const WString& s : {narrow(c.text), wide(c.text)}) {
            auto r = FromWStr<double>::from_wstr(s);
            if (!c.value) {
                EXPECT_FALSE(r) << c.text;
                // Leaves before the dereference below, which needs a successful result.
                continue;
            }
            ASSERT_TRUE(r) << c.text;
            EXPECT_EQ(*r, *c.value) << c.text;
        }
    }
    auto neg_zero = FromWStr<double>::from_wstr(narrow("-0"));
    ASSERT_TRUE(neg_zero);
    // -0.0 compares equal to 0.0, so the sign bit has to be tested. The same holds for the
    // negative value that underflows to zero.
    EXPECT_TRUE(std::signbit(*neg_zero));
    auto neg_tiny = FromWStr<double>::from_wstr(narrow("-1e-999"));
    ASSERT_TRUE(neg_tiny);
    EXPECT_EQ(*neg_tiny, 0.0);
    EXPECT_TRUE(std::signbit(*neg_tiny));
    // The spelling is case-sensitive, since "nan" is refused above, but a sign is allowed. NaN is
    // unequal to itself, hence isnan instead of EXPECT_EQ.
    for (const char* nan : {"NaN", "+NaN", "-NaN"}) {
        auto r = FromWStr<double>::from_wstr(narrow(nan));
        ASSERT_TRUE(r) << nan;
        EXPECT_TRUE(std::isnan(*r)) << nan;
    }
    EXPECT_FALSE(FromWStr<double>::from_wstr(wide({'1', 0x0660})));
}

}  // namespace

}  // namespace parse_test
