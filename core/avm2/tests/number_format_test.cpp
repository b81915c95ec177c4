// Number to text against node's String(x), with the machine's own differences
// taken from an independent model written beside the fixtures.
#include <double-conversion/double-to-string.h>
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <string>
#include <vector>

#include "arena_fixture.hpp"
#include "core/avm2/number_format.hpp"
#include "fixtures.hpp"
#include "wstr/common.hpp"

namespace number_format_test {

using namespace pennon_core::avm2;

namespace {

using ValueArena = avm2_test::ArenaTest;

// Narrows each 16-bit unit to one char, so the result is faithful only for units up to 0xFF.
// Number texts and the fixed words are ASCII, which lets them compare directly with fixture
// columns and literals.
std::string text_of(pennon_wstr::WStr s) {
    std::string out;
    for (uint16_t u : s) out.push_back(static_cast<char>(u));
    return out;
}

TEST(NumberFormat, HundredThousandDoublesMatchTheOracle) {
    const auto rows = avm2_test::read_fixture("number_to_string.txt");
    ASSERT_EQ(rows.size(), 100000u);
    int differs_from_node = 0, failures = 0;
    for (const auto& row : rows) {
        ASSERT_EQ(row.size(), 3u);
        // Column 0 holds the bit pattern in hex rather than a decimal, so NaN, negative zero and
        // subnormals arrive exactly and no parser's rounding enters the test.
        const double x = std::bit_cast<double>(avm2_test::hex64(row[0]));
        char buf[40];
        const std::string got(buf, number_format::format_number(x, buf));
        if (row[1] != row[2]) ++differs_from_node;
        // The short circuit counts only mismatches; the first ten are printed and the rest still
        // reach the total checked after the loop.
        if (got != row[2] && ++failures <= 10) ADD_FAILURE() << row[0] << ": got " << got << ", want " << row[2];
    }
    EXPECT_EQ(failures, 0);
    // The three own rules must actually be exercised.
    EXPECT_GT(differs_from_node, 1000);
}

// The coercion gives the same text as a script string, the fixed words
// without allocating new strings.
TEST_F(ValueArena, CoercionGivesTheTextAndFixedWords) {
    with(11, [](const ConvertContext& cx) {
        const auto rows = avm2_test::read_fixture("number_to_string.txt");
        int failures = 0;
        // Every seventh row is enough here: 14,286 of the 100,000, as the full set already runs
        // through format_number directly.
        for (size_t i = 0; i < rows.size(); i += 7) {
            const double x = std::bit_cast<double>(avm2_test::hex64(rows[i][0]));
            const std::string got = text_of(coerce_to_string(Value::number(x), cx).as_wstr());
            if (got != rows[i][2] && ++failures <= 10) ADD_FAILURE() << rows[i][0] << ": " << got;
        }
        EXPECT_EQ(failures, 0);
        const auto& common = cx.strings.common();
        // These are compared by pointer, so equal text in a fresh string would fail. Negative zero
        // must give the shared "0" without a sign, and a single digit must give the shared
        // character whether it is stored as a number or an integer.
        const struct {
            Value v;
            pennon_common::avm_string::AvmString want;
        } fixed[] = {
            {Value::number(std::nan("")), common.str_NaN},
            {Value::number(-0.0), common.ascii_char('0')},
            {Value::number(7), common.ascii_char('7')},
            {Value::integer(9), common.ascii_char('9')},
            {Value::number(-1.0 / 0.0), common.str_minus_infinity},
            {Value(), common.str_undefined},
            {Value::null(), common.str_null},
            {Value::boolean(false), common.str_false},
        };
        for (const auto& f : fixed)
            EXPECT_TRUE(pennon_common::avm_string::AvmString::ptr_eq(coerce_to_string(f.v, cx), f.want)) << f.v.debug();
        // INT32_MIN has no positive counterpart in 32 bits, so a writer that negates in int32_t
        // before taking digits would overflow on it.
        const struct {
            int32_t i;
            const char* text;
        } ints[] = {{10, "10"}, {-1, "-1"}, {INT32_MIN, "-2147483648"}, {INT32_MAX, "2147483647"}};
        for (const auto& c : ints) EXPECT_EQ(text_of(coerce_to_string(Value::integer(c.i), cx).as_wstr()), c.text);
    });
}

// The shortest digits of normal doubles against double-conversion's, the
// writer they came from: random bit patterns over every exponent, short
// decimals, and the neighbours of powers of two and of ten, where the rounding
// interval is lopsided or a shorter form is near.
TEST(NumberFormat, ShortestDigitsMatchDoubleConversion) {
    std::vector<double> values;
    // The fixed seed makes failures repeatable. It must not be zero, since a xorshift state of
    // zero stays zero.
    uint64_t seed = 0x9E3779B97F4A7C15ull;
    const auto next = [&] {
        seed ^= seed << 13;
        seed ^= seed >> 7;
        seed ^= seed << 17;
        return seed;
    };
    for (int i = 0; i < 400000; ++i) {
        const uint64_t r = next();
        // Clearing the top bit drops the sign only; infinities, NaNs and subnormals can still
        // occur and are filtered out below.
        values.push_back(std::bit_cast<double>(r & 0x7FFF'FFFF'FFFF'FFFFull));
        values.push_back(static_cast<double>(r % 1000000) / 100);
        values.push_back(static_cast<double>(r % 100000000) + static_cast<double>((r >> 32) % 100000000) / 1e8);
    }
    for (int e = -1022; e <= 1023; ++e) {
        const double p = std::ldexp(1.0, e);
        values.insert(values.end(), {p, std::nextafter(p, 0.0), std::nextafter(p, INFINITY)});
    }
    // Starts at -307 because 1e-308 is already subnormal, where std::stod may throw out_of_range.
    for (int e = -307; e <= 308; ++e) {
        const double p = std::stod("1e" + std::to_string(e));
        values.insert(values.end(), {p, std::nextafter(p, 0.0), std::nextafter(p, INFINITY)});
    }
    int checked = 0, failures = 0;
    for (const double v : values) {
        if (!std::isfinite(v) || v < 0x1p-1022) continue;
        ++checked;
        char want[32];
        bool sign = false;
        int length = 0, point = 0;
        double_conversion::DoubleToStringConverter::DoubleToAscii(
            v, double_conversion::DoubleToStringConverter::SHORTEST, 0, want, sizeof want, &sign, &length, &point);
        const auto got = number_format::Digits::generate(v);
        // The library's point counts digits before the decimal point, while exponent belongs to
        // the first digit, hence the minus one: 1.5 is "15" with point 1 and exponent 0.
        if ((std::string(got.digits, got.count) != std::string(want, length) || got.exponent != point - 1) &&
            ++failures <= 10)
            ADD_FAILURE() << std::bit_cast<uint64_t>(v) << ": got " << std::string(got.digits, got.count) << "e"
                          << got.exponent << ", want " << std::string(want, length) << "e" << point - 1;
    }
    EXPECT_EQ(failures, 0);
    // Guards against a filter that skips too much: the lists hold 1,207,986 values before it.
    EXPECT_GT(checked, 1'100'000);
}

TEST(NumberFormat, DigitsOfSubnormalsAtFullPrecision) {
    // Bit pattern 1 is the smallest subnormal, 2^-1074. Its shortest form would be 5e-324, but
    // generate gives seventeen digits here.
    const auto d = number_format::Digits::generate(std::bit_cast<double>(uint64_t{1}));
    std::string out;
    d.write_exponential(out, d.count);
    EXPECT_EQ(out, "4.9406564584124654e-324");
    std::string padded;
    // Asking for more digits than the two in 1.5 pads with zeros, and an exponent of zero writes
    // no suffix.
    number_format::Digits::generate(1.5).write_exponential(padded, 4);
    EXPECT_EQ(padded, "1.500");
}

}  // namespace

}  // namespace number_format_test
