// Text to number: 50,000 generated strings against node's Number(s), and the
// machine's own grammar where it differs from node.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "arena_fixture.hpp"
#include "core/avm2/number_parse.hpp"
#include "fixtures.hpp"

namespace number_parse_test {

using namespace pennon_core::avm2;
using pennon_wstr::WStr;

namespace {

constexpr uint64_t CONVERSION_NAN = 0x7FFF'FFFF'E000'0000;
const double INF = std::numeric_limits<double>::infinity();

WStr wide(const std::u16string& s) { return WStr::from_wide({reinterpret_cast<const uint16_t*>(s.data()), s.size()}); }

bool narrow_fits(const std::u16string& s) {
    for (char16_t u : s)
        if (u > 0xFF) return false;
    return true;
}

// The Number conversion of a text, as the machine does it.
double to_number(WStr s, uint8_t version) {
    if (auto d = string_to_f64(s, version, true)) return *d;
    return string_to_int(s, 0, true);
}

bool same(double a, double b) {
    return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b) || (std::isnan(a) && std::isnan(b));
}

TEST(NumberParse, FiftyThousandStringsMatchTheOracle) {
    const auto rows = avm2_test::read_fixture("string_to_number.txt");
    ASSERT_EQ(rows.size(), 50000u);
    int failures = 0, nans = 0;
    for (const auto& row : rows) {
        ASSERT_EQ(row.size(), 2u);
        const std::u16string text = avm2_test::hex_units(row[0]);
        const double want = std::bit_cast<double>(avm2_test::hex64(row[1]));
        if (std::isnan(want)) ++nans;
        // Both storage widths, both version rules.
        for (uint8_t version : {10, 11}) {
            std::vector<double> got = {to_number(wide(text), version)};
            std::string narrow;
            if (narrow_fits(text)) {
                for (char16_t u : text) narrow.push_back(static_cast<char>(u));
                got.push_back(to_number(WStr::from_latin1(narrow), version));
            }
            for (double g : got) {
                const bool ok = std::isnan(want) ? std::bit_cast<uint64_t>(g) == CONVERSION_NAN : same(g, want);
                if (!ok && ++failures <= 10)
                    ADD_FAILURE() << row[0] << " v" << int(version) << ": got " << g << ", want " << want;
            }
        }
    }
    EXPECT_EQ(failures, 0);
    EXPECT_GT(nans, 1000);
}

struct Case {
    const char* text;
    double want;  // NaN: absent or failed
};

// The strict Number conversion where its grammar is its own.
TEST(NumberParse, StrictConversionQuirks) {
    const Case cases[] = {
        {"", 0},
        {" \t\n", 0},
        {" 12 ", 12},
        {"12px", NAN},
        {"0x1A", 26},
        {"-0x10", -16},
        {"1e3", 1000},
        {"1e", 1},
        {"1e+", 1},
        {"1e-", NAN},
        {".5", 0.5},
        {"5.", 5},
        {".", NAN},
        {"Infinity", INF},
        {"-Infinity", -INF},
        {"infinity", NAN},
        {"Infinity x", INF},
        {".Infinity", INF},
        {"e5Infinity", INF},
        {"0e400", 0},
        {"-0e400", -0.0},
        {"1e400", INF},
        {"1e-400", 0},
        // Exponent digits stop growing: far past the double range either way.
        {"1e2147483648", INF},
        {"1e4294967297", INF},
        {"1e-99999999999999", 0},
        {"0e99999999999", 0},
        // A long integer part against a large negative scale reads at its real
        // magnitude instead of overflowing first.
    };
    for (const auto& c : cases) {
        const double got = to_number(WStr::from_latin1(c.text), 11);
        if (std::isnan(c.want)) {
            EXPECT_EQ(std::bit_cast<uint64_t>(got), CONVERSION_NAN) << c.text;
        } else {
            EXPECT_TRUE(same(got, c.want)) << c.text << " gave " << got;
        }
    }
    // A U+0000 ends the number; U+00A0 is no white space.
    EXPECT_EQ(to_number(WStr::from_bytes({reinterpret_cast<const uint8_t*>("12\0abc"), 6}), 11), 12);
    EXPECT_TRUE(std::isnan(to_number(wide(u"\u00A012"), 11)));
    EXPECT_TRUE(std::isnan(to_number(wide(u"\u0663"), 11)));
    EXPECT_EQ(to_number(wide(u"\u200B12\u3000"), 11), 12);
}

TEST(NumberParse, LooseDecimalsAndVersions) {
    const struct {
        const char* text;
        uint8_t version;
        double want;  // NaN: absent
    } cases[] = {
        {"3.14abc", 11, 3.14}, {"Infinityx", 11, NAN},   {"", 11, NAN}, {"1.2.3", 10, 12.3}, {"1.2.3", 11, 1.2},
        {"1.2e1.5", 10, 12},   {" -7.5e-1x", 11, -0.75},
    };
    for (const auto& c : cases) {
        const auto got = string_to_f64(WStr::from_latin1(c.text), c.version, false);
        if (std::isnan(c.want)) {
            EXPECT_FALSE(got.has_value()) << c.text;
        } else {
            ASSERT_TRUE(got.has_value()) << c.text;
            EXPECT_TRUE(same(*got, c.want)) << c.text << " gave " << *got;
        }
    }
}

TEST(NumberParse, LongDigitStringsKeepEightHundredDigits) {
    // 900 significant digits read as the first 800 followed by zeros.
    std::string digits = "1";
    for (int i = 1; i < 900; ++i) digits.push_back(static_cast<char>('0' + (i * 7) % 10));
    std::string kept = digits.substr(0, 800) + std::string(100, '0');
    const double int_part = to_number(WStr::from_latin1(digits + "e-600"), 11);
    EXPECT_TRUE(same(int_part, to_number(WStr::from_latin1(kept + "e-600"), 11)));
    EXPECT_GT(int_part, 1e299);
    EXPECT_LT(int_part, 1e300);
    const double frac_part = to_number(WStr::from_latin1("0." + digits), 11);
    EXPECT_TRUE(same(frac_part, to_number(WStr::from_latin1("0." + kept), 11)));
    EXPECT_GT(frac_part, 0.1);
    EXPECT_LT(frac_part, 0.2);
    // A one with four hundred zeros after the point is one, not an overflow;
    // so is one with more fraction digits than any exponent can hold.
    EXPECT_EQ(to_number(WStr::from_latin1("1." + std::string(400, '0')), 11), 1.0);
    EXPECT_EQ(to_number(WStr::from_latin1("1." + std::string(1'100'000, '0')), 11), 1.0);
    EXPECT_EQ(to_number(WStr::from_latin1("12." + std::string(1'100'000, '0') + "e1"), 10), 120.0);
    EXPECT_EQ(to_number(WStr::from_latin1("0." + std::string(1'100'000, '0') + "1"), 11), 0.0);
}

TEST(NumberParse, SixteenDigitsOrMoreAreRoundedTwice) {
    // From 16 digits on, the digits are one integer rounded to a double and
    // then divided by the power of ten: above 2^53 that can land an ulp away
    // from the correctly rounded reading (node's, strtod's). These texts are
    // doubles as node writes n / 7 and the like, so JSON read and written
    // back differs from node's text there.
    const struct {
        const char* text;
        uint64_t digits;
        double scale;
        bool as_correctly_rounded;
    } cases[] = {
        {"104102096.85714285", 10410209685714285, 1e8, false},
        {"462419.85714285716", 46241985714285716, 1e11, false},
        {"496323.14285714284", 49632314285714284, 1e11, false},
        {"12345678.123456789", 12345678123456789, 1e9, false},
        {"10410209685714285e-8", 10410209685714285, 1e8, false},
        // Below 2^53 the integer is exact, so only the division rounds.
        {"77108863.12345678", 7710886312345678, 1e8, true},
        {"9007199.254740992", 9007199254740992, 1e9, true},
    };
    for (const auto& c : cases) {
        const double want = static_cast<double>(c.digits) / c.scale;
        const double got = to_number(WStr::from_latin1(c.text), 11);
        EXPECT_TRUE(same(got, want)) << c.text << " gave " << got;
        EXPECT_EQ(same(got, std::strtod(c.text, nullptr)), c.as_correctly_rounded) << c.text;
    }
}

TEST(NumberParse, GeneratedSixteenToNineteenDigitTextsRoundTheIntegerOnce) {
    // Texts of 16 to 19 digits with a fraction or a negative exponent, in
    // both widths and versions, with signs and surrounding spaces: each is
    // its digits read as one correctly rounded integer, then divided by the
    // power of ten (up to 2^64, past the plain-digit range and past 2^63).
    uint64_t seed = 0x9E3779B97F4A7C15u;
    const auto next = [&seed] {
        seed ^= seed << 13;
        seed ^= seed >> 7;
        seed ^= seed << 17;
        return seed;
    };
    int checked = 0;
    for (int n = 0; n < 4000; ++n) {
        const int count = 16 + static_cast<int>(next() % 4);
        std::string digits;
        for (int k = 0; k < count; ++k) digits.push_back(static_cast<char>('0' + next() % 10));
        if (n % 5 == 0) digits[0] = '9';
        const int frac = 1 + static_cast<int>(next() % 12);
        const int exp = std::min(static_cast<int>(next() % 5) - 2, frac - 1);  // a net scale of 1 or more
        std::string text = digits.substr(0, count - frac) + "." + digits.substr(count - frac);
        if (exp != 0) text += "e" + std::to_string(exp);
        const bool negative = n % 3 == 0;
        text = (n % 4 == 0 ? "  " : "") + std::string(negative ? "-" : "") + text + (n % 7 == 0 ? " " : "");
        const double magnitude = std::strtod(digits.c_str(), nullptr) / std::pow(10.0, frac - exp);
        const double want = negative ? -magnitude : magnitude;
        const std::u16string units(text.begin(), text.end());
        for (uint8_t version : {10, 11}) {
            EXPECT_TRUE(same(to_number(WStr::from_latin1(text), version), want)) << text << " v" << int(version);
            EXPECT_TRUE(same(to_number(wide(units), version), want)) << text << " wide v" << int(version);
            ++checked;
        }
    }
    EXPECT_EQ(checked, 8000);
}

TEST(NumberParse, IntegersInARadix) {
    const struct {
        const char* text;
        uint32_t radix;
        bool strict;
        double want;
    } cases[] = {
        {"12", 1, false, NAN},    {"12", 37, false, NAN},  {"ff", 16, false, 255}, {"FF", 16, false, 255},
        {"0xff", 16, false, 255}, {"0xff", 10, false, 0},  {"9a", 10, false, 9},   {"9a", 10, true, NAN},
        {"zz", 36, true, 1295},   {" -101 ", 2, true, -5}, {"0x", 0, false, NAN},  {"", 10, false, NAN},
        {"-", 10, false, NAN},
    };
    for (const auto& c : cases) {
        const double got = string_to_int(WStr::from_latin1(c.text), c.radix, c.strict);
        if (std::isnan(c.want)) {
            EXPECT_EQ(std::bit_cast<uint64_t>(got), CONVERSION_NAN) << c.text;
        } else {
            EXPECT_EQ(got, c.want) << c.text << " radix " << c.radix;
        }
    }
}

}  // namespace

}  // namespace number_parse_test
