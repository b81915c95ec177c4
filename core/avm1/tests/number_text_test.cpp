// Number to text and text to number against the worked tables, including the
// places where the results differ from correctly rounded conversions.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <string>

#include "core/avm1/value.hpp"
#include "fixture.hpp"

namespace number_text_test {

using namespace avm1_test;

namespace {

TEST(NumberText, WorkedExamples) {
    struct Case {
        double n;
        const char* text;
    };
    // At most 15 significant digits are kept, so 0.1 + 0.2 loses its trailing 4 and gives "0.3".
    // The notation follows the number before rounding at the upper end: 999999999999999.9 is below
    // 1e15 and stays plain though it rounds up to 1000000000000000, while 1e15 itself takes an
    // exponent. A carry moves the exponent, as in 9999999999999998 giving "1e+16". The largest
    // double ends in 231 where correct rounding gives 232.
    const Case cases[] = {
        {0.1 + 0.2, "0.3"},
        {1.0 / 3, "0.333333333333333"},
        {2.0 / 3, "0.666666666666667"},
        {-1.5, "-1.5"},
        {123456789012.34567, "123456789012.346"},
        {2147483648.0, "2147483648"},
        {99999999999999.98, "100000000000000"},
        {999999999999999.9, "1000000000000000"},
        {1e15, "1e+15"},
        {1.5e15, "1.5e+15"},
        {123456789012345680.0, "1.23456789012346e+17"},
        {9999999999999998.0, "1e+16"},
        {-9999999999999998.0, "-1e+16"},
        {1e21, "1e+21"},
        {0.00001, "0.00001"},
        {0.000012345, "0.000012345"},
        {0.000001, "1e-6"},
        {1.2345e-7, "1.2345e-7"},
        {9.999999999999997e-7, "1e-6"},
        {-9.999999999999997e-7, "-1e-6"},
        {5e-324, "4.94065645841247e-324"},
        {1.7976931348623157e308, "1.79769313486231e+308"},
        {std::nan(""), "NaN"},
        {INFINITY, "Infinity"},
        {-INFINITY, "-Infinity"},
        {-0.0, "0"},
        {-2147483648.0, "-2147483648"},
        {2147483647.0, "2147483647"},
        {0.5, "0.5"},
        {12.5, "12.5"},
    };
    for (const Case& c : cases) EXPECT_EQ(f64_to_text(c.n), c.text) << c.text;
}

TEST(NumberText, CommonResultsAreTheSharedStrings) {
    with_env([](Env& env) {
        auto a = env.act(8);
        // Compares identity, not content: a one-digit result must be the very string the common
        // table holds, and so must NaN. For 0.25 only the text is checked.
        EXPECT_TRUE(AvmString::ptr_eq(f64_to_string(a, 7), a.common().ascii_char('7')));
        EXPECT_TRUE(AvmString::ptr_eq(f64_to_string(a, std::nan("")), a.common().str_NaN));
        EXPECT_EQ(utf8(f64_to_string(a, 0.25)), "0.25");
    });
}

TEST(NumberText, ScriptStringsMatchTheText) {
    // The integer path writes its digits itself: it must agree with the text
    // at every width and at the edges where it hands over to the general one.
    const double cases[] = {10,        -1,         -9,         -10,          40000,       -40000,      123456789,
                            999999999, 1000000000, 2147483647, 2147483648,   -2147483648, -2147483649, 1e15,
                            -0.0,      0.5,        -12.25,     4294967295.0, 1e21};
    with_env([&](Env& env) {
        auto a = env.act(8);
        for (double n : cases) EXPECT_EQ(utf8(f64_to_string(a, n)), f64_to_text(n)) << n;
        // Each width, its ends and a fraction beside them, both signs.
        for (double p = 1; p <= 1e10; p *= 10)
            for (double n : {p, p - 1, p + 1, p + 0.5, p * 3 + 7, -p, -(p - 1), -(p + 1), -(p * 3 + 7)}) {
                EXPECT_EQ(utf8(f64_to_string(a, n)), f64_to_text(n)) << n;
                // The longest result, "-2147483648", takes 11 characters.
                char digits[12];
                const size_t len = int32_digits(n, digits);
                if (len != 0) {
                    EXPECT_EQ(std::string(digits, len), f64_to_text(n)) << n;
                }
                // A length of zero means the number was refused, which must happen exactly for
                // fractions and for values outside the signed 32-bit range: 1.5 and 3000000007 (p
                // = 1e9, p * 3 + 7) are refused. Negative zero, made by -(p - 1) at p = 1, passes
                // these conditions, so it must be accepted and written "0".
                EXPECT_EQ(len != 0, n >= -2147483648.0 && n <= 2147483647.0 && n == std::trunc(n)) << n;
            }
    });
}

TEST(NumberText, DecimalShiftOrder) {
    // (n / 10) / 10000 with 10000 built as (10 x 10) x (10 x 10).
    EXPECT_EQ(decimal_shift(3, -5), (3.0 / 10) / 10000);
    // Every multiplication may round, so the order can change the last bit, and the comparison is
    // exact. The powers go from the smallest up: 6 is 2 + 4, hence 100 first and then 10000.
    EXPECT_EQ(decimal_shift(3, 6), (3.0 * 100) * 10000);
    EXPECT_EQ(decimal_shift(3, 0), 3);
}

// Plain == would take 0 and -0 as equal and NaN as unlike itself. Comparing bits keeps the sign of
// zero, and any NaN matches any other.
bool same(double a, double b) {
    if (std::isnan(a) && std::isnan(b)) return true;
    return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b);
}

TEST(NumberText, StringToNumberByVersion) {
    const double nan = std::nan("");
    struct Case {
        const char* text;
        double v4, v5, v6;
    };
    // From version 6 hex wraps to a signed 32-bit integer: 0xFFFFFFFF is -1 and 0x100000000 is 0.
    // A leading zero means octal there, so "010" is 8, but the 9 in "019" keeps it decimal.
    // Version 4 keeps what it could read before the bad character, where version 5 gives NaN. The
    // exponent wraps as well: 4294967297 is 2^32 + 1, so the last case is 1e1, or 10.
    const Case cases[] = {
        {"0x1F", 0, nan, 31},
        {"-0x1F", -0.0, nan, nan},
        {"0x-1F", 0, nan, -31},
        {"0xFFFFFFFF", 0, nan, -1},
        {"0x100000000", 0, nan, 0},
        {"010", 10, 10, 8},
        {"-010", -10, -10, -8},
        {"019", 19, 19, 19},
        {"12abc", 12, nan, nan},
        {"", 0, nan, nan},
        {" 12", 12, 12, 12},
        {"12 ", 12, nan, nan},
        {"1.2.3", 1.23, nan, nan},
        {".5", 0.5, 0.5, 0.5},
        {".", 0, nan, nan},
        {"1.15", 1.1500000000000001, 1.1500000000000001, 1.1500000000000001},
        {"-0", -0.0, -0.0, 0},
        {"1e400", INFINITY, INFINITY, INFINITY},
        {"1e", 1, 1, 1},
        {"1e+", 1, 1, 1},
        {"1e4294967297", 10, 10, 10},
    };
    for (const Case& c : cases) {
        const auto w = pennon_wstr::WStr::from_latin1(c.text);
        EXPECT_TRUE(same(string_to_f64(w, 4), c.v4)) << c.text << " v4 " << string_to_f64(w, 4);
        EXPECT_TRUE(same(string_to_f64(w, 5), c.v5)) << c.text << " v5 " << string_to_f64(w, 5);
        EXPECT_TRUE(same(string_to_f64(w, 6), c.v6)) << c.text << " v6 " << string_to_f64(w, 6);
        // Version 10 shares the version 6 column.
        EXPECT_TRUE(same(string_to_f64(w, 10), c.v6)) << c.text << " v10";
    }
    // 1.15 is not the correctly rounded 1.15.
    EXPECT_NE(string_to_f64(pennon_wstr::WStr::from_latin1("1.15"), 8), 1.15);
}

TEST(NumberText, LenientParse) {
    // The false asks for the lenient form, in which trailing junk ends the number instead of
    // making it NaN. A second point is passed over and its digits carry on the fraction, so ".5.5"
    // reads as 0.55; with no digit at all the result is still NaN.
    auto p = [](const char* s) { return parse_float_impl(pennon_wstr::WStr::from_latin1(s), false); };
    EXPECT_EQ(p("1.2.3"), 1.23);
    EXPECT_EQ(p(".5.5"), 0.55);
    EXPECT_EQ(p("12abc"), 12);
    EXPECT_TRUE(std::isnan(p("abc")));
    EXPECT_EQ(p("\t\r\n 7"), 7);
    // A 16-bit unit above 255 is never a digit.
    const uint16_t wide[] = {'1', 0x0131, '2'};
    // The low byte of 0x0131 is 0x31, the digit '1', so a parser that cut units to bytes would
    // read 112 here instead of stopping after the first 1.
    EXPECT_EQ(parse_float_impl(pennon_wstr::WStr::from_wide(pennon_wstr::Wide(wide, 3)), false), 1);
}

}  // namespace

}  // namespace number_text_test
