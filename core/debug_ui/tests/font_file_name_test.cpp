// The names "Save Font" suggests, by the font file's first bytes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/debug_ui/font_file_name.hpp"

namespace pennon_debug_ui::font_file_name_test {
namespace {

std::vector<std::uint8_t> bytes_of(std::string_view s) { return {s.begin(), s.end()}; }

TEST(DebugFontFileName, TheExtensionFollowsTheFilesOwnTag) {
    const std::pair<std::string, std::string_view> cases[] = {
        {std::string("\0\1\0\0\0\x10", 6), "ttf"},
        {"true\0\x10", "ttf"},
        {"ttcf\0\2", "ttc"},
        {"OTTO\0\x0b", "otf"},
        {"wOFFOTTO", "woff"},
        {"wOF2\0\1", "woff2"},
        // Too short to hold a tag, or none we know: the common TrueType name.
        {"ttc", "ttf"},
        {"", "ttf"},
        {"OTT", "ttf"},
    };
    for (const auto& [head, ext] : cases) EXPECT_EQ(font_file_extension(bytes_of(head)), ext) << head;
    EXPECT_EQ(suggested_font_file_name("Noto/Sans\n", bytes_of("ttcf")), "NotoSans.ttc");
    EXPECT_EQ(suggested_font_file_name("Arial", bytes_of(std::string("\0\1\0\0", 4))), "Arial.ttf");
}

}  // namespace
}  // namespace pennon_debug_ui::font_file_name_test
