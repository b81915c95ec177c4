/*
 * Runs a table of names through safe_file_name and compares exact bytes: unwanted characters are
 * dropped, not replaced, and percent escapes and backslashes stay.
 */
#include "core/debug_ui/safe_file_name.hpp"

#include <gtest/gtest.h>

#include <string>

namespace pennon_debug_ui::safe_file_name_test {
namespace {

TEST(SafeFileName, DropsSlashesNulAndControlCharacters) {
    struct Case {
        // A std::string can hold the NUL row, whose explicit length 7 keeps the text from ending
        // at "a".
        std::string in;
        std::string out;
    };
    // Controls are matched by code point, not byte: 0x97 inside E6 97 A5 stays, while C2 85 goes
    // whole.
    const Case cases[] = {
        {"demo.swf", "demo.swf"},
        {"My%20Game.swf", "My%20Game.swf"},
        {"", ""},
        {"../../etc/passwd", "....etcpasswd"},
        {std::string("a\0b.swf", 7), "ab.swf"},
        {"tab\there\nnew\rline\x1b\x7f.ttf", "tabherenewline.ttf"},
        // U+0085 (NEL) and U+009F go; U+00A0 and other non-ASCII text stay.
        {"x\xc2\x85y\xc2\x9fz\xc2\xa0\xc3\xa9\xe6\x97\xa5.ttf", "xyz\xc2\xa0\xc3\xa9\xe6\x97\xa5.ttf"},
        {"back\\slash.swf", "back\\slash.swf"},
    };
    for (const auto& c : cases) EXPECT_EQ(safe_file_name(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace pennon_debug_ui::safe_file_name_test
