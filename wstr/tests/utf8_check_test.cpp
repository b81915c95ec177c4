#include "wstr/utf8_check.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace pennon_wstr::utf8_check_test {
namespace {

// The pieces utf8_step cuts the bytes into: a positive length for a well-formed
// sequence, a negative one for a maximal ill-formed subpart.
std::vector<int> pieces(std::string_view s) {
    std::vector<int> out;
    for (std::size_t i = 0; i < s.size();) {
        const Utf8Step step = utf8_step(s, i);
        out.push_back(step.valid ? static_cast<int>(step.valid) : -static_cast<int>(step.skip));
        i += step.valid ? step.valid : step.skip;
    }
    return out;
}

TEST(Utf8Check, CutsIntoSequencesAndMaximalSubparts) {
    struct Case {
        std::string_view bytes;
        std::vector<int> pieces;
        std::size_t valid_up_to;
    };
    const Case cases[] = {
        {"", {}, 0},
        {"abc", {1, 1, 1}, 3},
        {"\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80", {2, 3, 4}, 9},
        // The Unicode standard's example of maximal subparts (U+FFFD substitution).
        {"\x61\xF1\x80\x80\xE1\x80\xC2\x62\x80\x63\x80\xBF\x64", {1, -3, -2, -1, 1, -1, 1, -1, -1, 1}, 1},
        {"\xC0\xAF", {-1, -1}, 0},                  // overlong
        {"\xE0\x80\xAF", {-1, -1, -1}, 0},          // overlong, second byte out of range
        {"\xED\xA0\x80z", {-1, -1, -1, 1}, 0},      // surrogate
        {"\xF4\x90\x80\x80", {-1, -1, -1, -1}, 0},  // past U+10FFFF
        {"\xF4\x8F\xBF\xBF", {4}, 4},               // U+10FFFF itself
        {"ok\xF0\x9F\x98", {1, 1, -3}, 2},          // cut off at the end
        {"12345678\xFF", {1, 1, 1, 1, 1, 1, 1, 1, -1}, 8},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pieces(c.bytes), c.pieces) << testing::PrintToString(std::string(c.bytes));
        EXPECT_EQ(utf8_valid_up_to(c.bytes), c.valid_up_to) << testing::PrintToString(std::string(c.bytes));
        EXPECT_EQ(is_valid_utf8(c.bytes), c.valid_up_to == c.bytes.size());
    }
}

}  // namespace
}  // namespace pennon_wstr::utf8_check_test
