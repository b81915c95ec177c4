// Exact digit generation and Number's formatters at their documented values.
#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <limits>
#include <string>

#include "core/avm2/globals/number.hpp"
#include "core/avm2/globals/number_digits.hpp"

namespace number_test {

namespace {

using namespace pennon_core::avm2::globals;

// The sign is not part of the text, which is why -2.5 and 2.5 share one expected value below.
std::string digits_text(const Digits& d) {
    std::string s;
    for (uint8_t x : d.digits) s.push_back(static_cast<char>('0' + x));
    return s + " e" + std::to_string(d.exponent);
}

TEST(NumberDigits, ExactDigitsWithExtraPrecision) {
    // The digits are read as a fraction, 0.digits times ten to the exponent, so 0.1 is "1 e0" and
    // 100 is "1 e3", its trailing zeros dropped. Extra digits show more of the exact value: 1.005
    // with two more is 1.004999999999999893, because the double lies just below the decimal. The
    // smallest subnormal still gets 17 digits rather than a single 5.
    const struct {
        double v;
        int extra;
        const char* want;
    } cases[] = {
        {0.1, 0, "1 e0"},
        {100, 0, "1 e3"},
        {1e21, 0, "1 e22"},
        {0.1 + 0.2, 0, "30000000000000004 e0"},
        {1.005, 2, "1004999999999999893 e1"},
        {123456, 3, "123456 e6"},
        {692117657182429.25, 0, "6921176571824293 e15"},
        {std::bit_cast<double>(uint64_t{1}), 0, "49406564584124654 e-323"},
        {0x1p-1022, 0, "22250738585072014 e-307"},
        {DBL_MAX, 0, "17976931348623157 e309"},
        {-2.5, 0, "25 e1"},
        {2.5, 0, "25 e1"},
        {5e-324 * 3, 0, "14821969375237396 e-322"},
        {DBL_MAX, 21, "1797693134862315708145274237317043568 e309"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(digits_text(Digits::generate(c.v, c.extra)), c.want) << c.v << " +" << c.extra;
}

// Builds digits by hand, so that the writers and increment are tested apart from generate. Only
// the characters 0 to 9 may be given.
Digits of(const char* digits, int exponent) {
    Digits d;
    for (const char* p = digits; *p; ++p) d.digits.push_back(static_cast<uint8_t>(*p - '0'));
    d.exponent = exponent;
    return d;
}

// write_fixed takes the number of places after the point, pads with zeros and cuts what does not
// fit: 0.0123 to five places is 0.01230, and 0.123 to none is 0.
TEST(NumberDigits, WritersAndIncrement) {
    const struct {
        const char* digits;
        int exponent, fraction;
        const char* want;
    } fixed[] = {{"123", -1, 5, "0.01230"}, {"123", 5, 0, "12300"}, {"123", 0, 0, "0"}, {"123", 2, 3, "12.300"}};
    for (const auto& c : fixed) {
        std::string out;
        of(c.digits, c.exponent).write_fixed(out, c.fraction);
        EXPECT_EQ(out, c.want);
    }
    // Here count is the number of digits in all, not of places. The written exponent is one less
    // than the stored one, since one digit stands before the point: "123" with exponent 3 is 123,
    // or 1.23e+2. When it comes to 0, as for 1.5, it is omitted.
    const struct {
        const char* digits;
        int exponent, count;
        const char* want;
    } exponential[] = {{"123", 3, 5, "1.2300e+2"}, {"123", 3, 1, "1e+2"}, {"15", 1, 2, "1.5"}, {"1", -2, 3, "1.00e-3"}};
    for (const auto& c : exponential) {
        std::string out;
        of(c.digits, c.exponent).write_exponential(out, c.count);
        EXPECT_EQ(out, c.want);
    }
    // A zero exponent adds nothing to the text, and a positive one gets its plus sign.
    for (const auto& [e, want] : {std::pair{0, ""}, {308, "e+308"}, {-7, "e-7"}}) {
        std::string out;
        write_exponent(out, e);
        EXPECT_EQ(out, want);
    }
    // Adds one to the last digit. 199 becomes 200, stored as a single 2 with the exponent
    // unchanged; 99 carries out of its first digit, so 1 remains and the exponent grows by one.
    Digits a = of("199", 1);
    a.increment();
    EXPECT_EQ(digits_text(a), "2 e1");
    Digits b = of("99", 1);
    b.increment();
    EXPECT_EQ(digits_text(b), "1 e2");
}

TEST(NumberConvert, DocumentedTexts) {
    using M = ConvertMode;
    // p counts places after the point for Fixed and Exponential, from 0 to 20, but all digits for
    // Precision, from 1 to 21: 123.456 to 4 is 123.5. The version changes toFixed: 0.006 to two
    // places is 0.01 in 14 and 0.00 in 15, and with no places 14 keeps the bare point.
    const struct {
        double n;
        int p;
        M mode;
        uint8_t version;
        const char* want;  // nullptr: out of range
    } cases[] = {
        {1.5, 0, M::Fixed, 15, "2"},
        {2.345, 1, M::Fixed, 15, "2.3"},
        {0, 2, M::Fixed, 15, "0.00"},
        {0, 0, M::Fixed, 15, "0"},
        {0, 0, M::Fixed, 14, "0."},
        {0.006, 2, M::Fixed, 15, "0.00"},
        {0.006, 2, M::Fixed, 14, "0.01"},
        {-0.001, 2, M::Fixed, 15, "-0.00"},
        {1.005, 2, M::Fixed, 15, "1.00"},
        {0x1p1023, 1, M::Fixed, 15, nullptr},
        {123.456, 4, M::Precision, 15, "123.5"},
        {0, 3, M::Precision, 15, "0.000"},
        {99.9, 2, M::Precision, 15, "100"},
        {9999, 2, M::Precision, 15, "1.0e+4"},
        {9999, 3, M::Precision, 15, "1.00e+4"},
        {-99999, 1, M::Precision, 15, "-1e+5"},
        {12345, 2, M::Precision, 15, "1.2e+4"},
        {0, 0, M::Exponential, 15, "1e-15"},
        {0, 2, M::Exponential, 15, "0.00e-16"},
        {12345, 2, M::Exponential, 15, "1.23e+4"},
        {1.5, 1, M::Exponential, 15, "1.5"},
        {-0.25, 1, M::Exponential, 15, "-2.5e-1"},
        // The double nearest 2.5e-7 lies below it: digits are cut, not rounded.
        {-2.5e-7, 1, M::Exponential, 15, "-2.4e-7"},
        {0x1p1022, 0, M::Exponential, 15, "1e+308"},
        {0x1p1022, 2, M::Exponential, 15, "0.e+309"},
        {NAN, 2, M::Fixed, 15, "NaN"},
        {-INFINITY, 2, M::Precision, 15, "-Infinity"},
        {1, 21, M::Fixed, 15, nullptr},
        {1, -1, M::Fixed, 15, nullptr},
        {1, 0, M::Precision, 15, nullptr},
        {1, 22, M::Precision, 15, nullptr},
        {1, 21, M::Precision, 15, "1.00000000000000000000"},
        // Where ECMAScript differs: a carry keeps the fraction count from
        // before it; small magnitudes stay fixed; toFixed below its last place
        // is 0 from version 15 on; digits past 2^53 are the shortest ones;
        // toExponential cuts and omits a zero exponent.
        {0.989, 1, M::Precision, 15, "1.0"},
        {0.0099729210138320926, 2, M::Precision, 15, "0.0100"},
        {-5.1395150427956454e-84, 5, M::Precision, 15,
         "-0.0000000000000000000000000000000000000000000000000000000000000000000000000000000000051395"},
        {0.8, 0, M::Fixed, 15, "0"},
        {0.8, 0, M::Fixed, 14, "1."},
        {0.05, 1, M::Fixed, 14, "0.1"},
        {6.2776630220309502e+20, 0, M::Fixed, 15, "627766302203095000000"},
        {-174.26559329032898, 0, M::Exponential, 15, "-1e+2"},
        {3.0330565571784973, 12, M::Exponential, 15, "3.033056557178"},
        {0.59844136238098145, 1, M::Exponential, 15, "5.9e-1"},
        {1, 20, M::Exponential, 15, "1.00000000000000000000"},
    };
    for (const auto& c : cases) {
        const auto got = convert_number(c.n, c.p, c.mode, c.version);
        if (!c.want) {
            // A row without a text stands for one of two things. Counts outside the range must
            // give no result, while 2^1023 must give one, whose several hundred digits are not
            // spelled out here.
            EXPECT_EQ(got.has_value(), c.n == 0x1p1023) << c.n << " " << c.p;
            continue;
        }
        // Stops here on an empty result, which the next line would otherwise dereference.
        ASSERT_TRUE(got) << c.n << " " << c.p;
        EXPECT_EQ(*got, c.want) << c.n << " " << c.p << " mode " << static_cast<int>(c.mode);
    }
}

// The fraction is cut towards zero, so -255.9 gives -ff, and -0.5 gives 0 without a minus sign.
// Base 36 uses every digit up to z, which is 35.
TEST(NumberConvert, RadixWritesTheIntegerPartOnly) {
    EXPECT_EQ(radix_text(255, 16), "ff");
    EXPECT_EQ(radix_text(-255.9, 16), "-ff");
    EXPECT_EQ(radix_text(0.5, 2), "0");
    EXPECT_EQ(radix_text(-0.5, 2), "0");
    EXPECT_EQ(radix_text(35, 36), "z");
    EXPECT_EQ(radix_text(4294967296.0, 2), "1" + std::string(32, '0'));
    // Past 2^53 the digits are those of the double's exact integer value
    // (dividing in doubles there gave remainders outside the digit table).
    EXPECT_EQ(radix_text(16367037782690874.0, 5), "114130230021334332101444");
    // A negative number is a minus sign and the digits of its magnitude.
    EXPECT_EQ(radix_text(-4912931603392816128.0, 3), "-1012201202210102012101002101121121211020");
    // 2^100 does not fit a 64-bit integer, and the largest double is far beyond it, so these two
    // hold only if the digits are worked out at full width.
    EXPECT_EQ(radix_text(0x1p100, 2), "1" + std::string(100, '0'));
    EXPECT_EQ(radix_text(std::numeric_limits<double>::max(), 36),
              "1a1e4vngaiku6scyil2a1vcbg6qvbzjfseu5nty6qyr6ft0fmxyr3nmwlm21axdq6ed914edar7zmc0m6nphl75ran22ulsb7gk2"
              "x0w8eh76j4mr2dvcv9tlpr9qo3ap6my00o4k4hhs2393945uo1rspbz2qhhhvhwp0k4z956e50710y4rp9wvby29lpsvd8xlurk");
}

}  // namespace

}  // namespace number_test
