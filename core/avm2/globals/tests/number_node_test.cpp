// Number's formatters over 10,000 random doubles beside node's: the texts
// agree wherever ECMAScript's rules and ours agree. Where they part (digits
// cut rather than rounded by toExponential, toFixed below the last place
// and past 2^53, toPrecision of small magnitudes and past a carry, radix
// fractions) the table
// tests of number_test.cpp hold our values.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>

#include "core/avm2/globals/number.hpp"
#include "core/avm2/globals/number_digits.hpp"

namespace number_node_test {

namespace {

using namespace pennon_core::avm2::globals;

TEST(NumberNode, FormattersAgreeWhereTheRulesAgree) {
    std::ifstream in(NUMBER_NODE_TEXTS);
    ASSERT_TRUE(in) << NUMBER_NODE_TEXTS;
    int rows = 0, checked = 0, failures = 0;
    for (std::string line; std::getline(in, line);) {
        std::istringstream row(line);
        std::string hex, fixed, precise, exponential, radix_node;
        int f = 0, p = 0, e = 0, r = 0;
        row >> hex >> f >> fixed >> p >> precise >> e >> exponential >> r >> radix_node;
        ++rows;
        const double x = std::bit_cast<double>(std::stoull(hex, nullptr, 16));
        const int32_t exponent = x == 0 ? 0 : Digits::generate(x, 0).exponent;
        const auto expect = [&](bool applies, const std::string& got, const std::string& want, const char* what) {
            if (!applies) return;
            ++checked;
            if (got != want && ++failures <= 20)
                ADD_FAILURE() << what << " of " << hex << " (" << x << "): ours " << got << ", node " << want;
        };
        expect(f + exponent >= 1 && std::fabs(x) < 0x1p53, *convert_number(x, f, ConvertMode::Fixed, 15), fixed,
               "toFixed");
        // Node's fixed form of toPrecision is ours too, except where the
        // rounding carries into a new place: ours keeps the count of
        // fraction digits from before the carry (0.989 to one place is 1.0).
        bool carries = false;
        if (x != 0) {
            Digits d = Digits::generate(x, p);
            const int32_t before = d.exponent;
            d.round_at(p);
            carries = d.exponent != before;
        }
        expect(precise.find('e') == std::string::npos && !carries, *convert_number(x, p, ConvertMode::Precision, 15),
               precise, "toPrecision");
        // Ours writes the integer part only.
        const std::string whole = radix_node.substr(0, radix_node.find('.'));
        expect(std::fabs(x) >= 1 && std::fabs(x) < 0x1p53, radix_text(x, static_cast<uint32_t>(r)), whole,
               "toString(radix)");
    }
    EXPECT_EQ(rows, 10000);
    EXPECT_EQ(failures, 0) << "of " << checked << " texts compared";
}

}  // namespace

}  // namespace number_node_test
