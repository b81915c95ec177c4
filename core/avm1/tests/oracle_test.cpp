// Against node, where its conversions and AVM1's agree (integers of up to
// 15 digits to text; parseInt in every radix without prefixes). The cases
// are made by tests/make_oracle.js at build time.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "core/avm1/globals/global.hpp"
#include "core/avm1/value.hpp"

namespace oracle_test {

using namespace pennon_core::avm1;

namespace {

std::vector<std::vector<std::string>> rows(const char* name) {
    std::string path = AVM1_ORACLE;
    path += '/';
    path += name;
    std::ifstream in(path);
    std::vector<std::vector<std::string>> out;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty()) continue;
        std::vector<std::string> cols;
        std::stringstream ss(line);
        std::string col;
        while (std::getline(ss, col, '\t')) cols.push_back(col);
        out.push_back(cols);
    }
    return out;
}

TEST(NodeOracle, IntegersToText) {
    const auto cases = rows("number_text.txt");
    ASSERT_GT(cases.size(), 500u);
    for (const auto& c : cases) {
        ASSERT_EQ(c.size(), 2u);
        const double n = std::stod(c[0]);
        EXPECT_EQ(f64_to_text(n), c[1]) << c[0];
        // And back: the text parses to the same number in every version that
        // reads decimals strictly.
        EXPECT_EQ(string_to_f64(pennon_wstr::WStr::from_latin1(c[1]), 7), n) << c[1];
    }
}

TEST(NodeOracle, ParseIntInEveryRadix) {
    const auto cases = rows("parse_int.txt");
    ASSERT_GT(cases.size(), 500u);
    for (const auto& c : cases) {
        ASSERT_EQ(c.size(), 3u);
        const double got = globals::parse_int_internal(pennon_wstr::WStr::from_latin1(c[0]), std::stoi(c[1]));
        if (c[2] == "NaN") EXPECT_TRUE(std::isnan(got)) << c[0] << " radix " << c[1];
        else EXPECT_EQ(got, std::stod(c[2])) << c[0] << " radix " << c[1];
    }
}

}  // namespace

}  // namespace oracle_test
