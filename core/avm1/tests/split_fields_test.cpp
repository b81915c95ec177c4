// Split's word-at-a-time search of a one-unit separator against the plain
// loop over every unit, on texts cut at each place of a word and past it.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "core/avm1/globals/split_fields.hpp"

namespace split_fields_test {

using pennon_core::avm1::globals::narrow_field_ends;
using pennon_core::avm1::globals::unit_field_ends;

namespace {

// Both searches' ends of `text` (read from `at` on, so that a text starts
// at any place of a word) by `unit` up to `limit` fields.
void expect_same(const std::vector<uint8_t>& text, uint8_t unit, uint32_t limit, const std::string& what) {
    const auto len = static_cast<uint32_t>(text.size());
    std::vector<uint32_t> plain(len + 1, 0xDEAD), words(len + 1, 0xBEEF);
    const uint32_t n = unit_field_ends(text.data(), len, unit, limit, plain.data());
    const uint32_t m = narrow_field_ends(text.data(), len, unit, limit, words.data());
    ASSERT_EQ(m, n) << what;
    for (uint32_t i = 0; i < n; ++i) ASSERT_EQ(words[i], plain[i]) << what << " end " << i;
}

}  // namespace

TEST(UnitFields, WordSearchFindsThePlainLoopsEnds) {
    // Separators at each place of a word, at both ends, doubled; units
    // that differ from the separator in one bit only (the high bit, the
    // low one) and the zero unit (the bytes past the text read as zero).
    struct Case {
        std::string text;
        uint8_t unit;
    };
    const std::vector<Case> cases = {
        {"", ','},
        {",", ','},
        {"abc", ','},
        {"a,b", ','},
        {",,,,,,,,", ','},
        {"1234567,", ','},
        {"12345678,", ','},
        {",2345678", ','},
        {"1234567,9abcdef,", ','},
        {"12,7,alpha,beta,3.5,gamma,100,delta,9,omega", ','},
        {"\xAC,\xAC,,\xAC", ','},  // ',' | 0x80
        {"-.-.-.-.-.-.-.-", ','},  // ',' +- 1
        {std::string("a\0b\0\0c", 6), 0},
        {std::string("abcdefg"), 0},
        {"\xFF\xFE\xFF\x7F\xFF\xFF\xFF\xFF\xFF", 0xFF},
        {"\xE9t\xE9 \xE9t\xE9", 0xE9},
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> text(c.text.begin(), c.text.end());
        for (uint32_t limit : {0u, 1u, 2u, 3u, 7u, 8u, 9u, UINT32_MAX})
            expect_same(text, c.unit, limit, "\"" + c.text + "\" limit " + std::to_string(limit));
    }
}

TEST(UnitFields, WordSearchAgreesOnRandomTextsOfEveryLength) {
    // Few distinct units, so that separators are dense; each length 0..80
    // covers every tail a word can leave.
    std::mt19937 rng(7);
    for (uint32_t len = 0; len <= 80; ++len) {
        for (int round = 0; round < 40; ++round) {
            std::vector<uint8_t> text(len);
            const uint8_t base = static_cast<uint8_t>(rng());
            for (uint8_t& u : text) u = static_cast<uint8_t>(base + rng() % 3);
            const uint8_t unit = static_cast<uint8_t>(base + rng() % 4);
            const uint32_t limit = round % 4 == 0 ? rng() % (len + 2) : UINT32_MAX;
            expect_same(text, unit, limit, "length " + std::to_string(len) + " round " + std::to_string(round));
        }
    }
}

}  // namespace split_fields_test
