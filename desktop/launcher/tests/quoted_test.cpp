#include "desktop/launcher/entry/quoted.hpp"

#include <gtest/gtest.h>

namespace pennon_launcher::quoted_test {
namespace {

TEST(QuotedLiteral, Table) {
    struct Case {
        std::string_view in, out;
    } cases[] = {
        {"", R"("")"},
        {"plain text", R"("plain text")"},
        {"say \"hi\"\\", R"("say \"hi\"\\")"},
        {"a\tb\rc\nd", R"("a\tb\rc\nd")"},
        {std::string_view("x\0y", 3), R"("x\0y")"},
        // Before a digit "\0" would be an octal escape.
        {std::string_view("\0"
                          "7",
                          2),
         R"("\u{0}7")"},
        {"\x01\x1f\x7f", R"("\u{1}\u{1f}\u{7f}")"},
        {"caf\xc3\xa9 \xe2\x9c\x93", "\"caf\xc3\xa9 \xe2\x9c\x93\""},
        // C1 controls, line and paragraph separators, the byte-order mark.
        {"\xc2\x85|\xe2\x80\xa8|\xe2\x80\xa9|\xef\xbb\xbf", R"("\u{85}|\u{2028}|\u{2029}|\u{feff}")"},
        // Bytes that aren't UTF-8.
        {"a\xff"
         "b\xc3",
         R"("a\u{fffd}b\u{fffd}")"},
        {"</script>", R"("</script>")"},
    };
    for (const auto& c : cases) EXPECT_EQ(quoted_literal(c.in), c.out) << c.out;
}

}  // namespace
}  // namespace pennon_launcher::quoted_test
