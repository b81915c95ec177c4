/*
 * Compares debug_quoted's whole result, outer quotes included, with a table of expected literals.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/quoted.hpp"

namespace quoted_test {

TEST(DebugQuoted, EscapesLikeADebugStringLiteral) {
    // The NUL case gives its length, 7, because a string built from the bare literal would end at
    // "nul".
    const struct {
        std::string in, out;
    } cases[] = {
        {"plain", "\"plain\""},
        {"say \"hi\"", "\"say \\\"hi\\\"\""},
        {"a\\b", "\"a\\\\b\""},
        {"line\nnext\r\ttab", "\"line\\nnext\\r\\ttab\""},
        {std::string("nul\0end", 7), "\"nul\\0end\""},
        {"\x01\x1f\x7f", "\"\\u{1}\\u{1f}\\u{7f}\""},
        {"caf\xc3\xa9", "\"caf\xc3\xa9\""},
    };
    for (const auto& c : cases) EXPECT_EQ(pennon::debug_quoted(c.in), c.out) << c.in;
}

}  // namespace quoted_test
