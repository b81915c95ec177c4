// Loaded text as ActionScript 1/2 sees it: bodies made by iconv in every
// encoding the decoder tells apart, and form-encoded variables.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/loading/loaded_text.hpp"

namespace loaded_text_test {

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using pennon_loading::decode_form_body;
using pennon_loading::decode_loaded_text;
using pennon_loading::parse_form;
const fs::path kFixtures = LOADING_FIXTURES;

Bytes read_file(const char* name) {
    std::ifstream in(kFixtures / name, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}
std::string text_of(const char* name) {
    auto b = read_file(name);
    return std::string(b.begin(), b.end());
}

TEST(DecodeLoadedText, IconvBodiesByMarkAndCodePage) {
    const std::string text = text_of("text_utf8.txt");
    const std::string narrow = text_of("narrow_utf8.txt");
    const std::string mojibake = text_of("narrow_utf8_read_as_1252.txt");
    ASSERT_FALSE(text.empty());
    struct Case {
        const char* file;
        bool codepage;
        const std::string& expected;
    };
    const Case cases[] = {
        {"text_utf16le.txt", false, text},  {"text_utf16be.txt", false, text}, {"text_utf8_mark.txt", false, text},
        {"text_utf8_mark.txt", true, text},  // the mark wins
        {"text_utf8.txt", false, text},     {"narrow_1252.txt", true, narrow}, {"narrow_utf8.txt", true, mojibake},
    };
    for (const auto& c : cases)
        EXPECT_EQ(decode_loaded_text(read_file(c.file), c.codepage), c.expected) << c.file << " " << c.codepage;
}

TEST(DecodeLoadedText, Utf16StopsAtZeroAndMendsSurrogates) {
    struct Case {
        Bytes body;
        std::string expected;
    };
    const Case cases[] = {
        // Stops at the first zero unit.
        {{0xFF, 0xFE, 'a', 0, 0, 0, 'b', 0}, "a"},
        // A final odd byte is a unit with a zero high byte.
        {{0xFF, 0xFE, 'a', 0, 'b'}, "ab"},
        {{0xFE, 0xFF, 0, 'a', 0x01}, "a\xC4\x80"},
        // A lone low surrogate and a high one without its low.
        {{0xFF, 0xFE, 0x00, 0xDC, 'a', 0},
         "\xEF\xBF\xBD"
         "a"},
        {{0xFF, 0xFE, 0x00, 0xD8, 'a', 0},
         "\xEF\xBF\xBD"
         "a"},
        // Plain UTF-8 stops at NUL; a body of two bytes or fewer has no UTF-8 mark.
        {{'a', 0, 'b'}, "a"},
        {{0xEF, 0xBB, 0xBF}, ""},
        {{0xFF, 0xFE}, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(decode_loaded_text(c.body, false), c.expected) << testing::PrintToString(c.body);
    }
}

TEST(DecodeFormBody, VersionFiveAndCodePageRules) {
    const std::string text = text_of("text_utf8.txt");
    const std::string narrow = text_of("narrow_utf8.txt");
    const std::string mojibake = text_of("narrow_utf8_read_as_1252.txt");
    struct Case {
        const char* file;
        bool codepage;
        std::uint8_t version;
        const std::string& expected;
        bool parse_with_codepage;
    };
    const Case cases[] = {
        // Before version 6, bytes without a mark are Windows-1252, not UTF-8.
        {"narrow_1252.txt", false, 5, narrow, false},
        {"narrow_utf8.txt", false, 5, mojibake, false},
        {"text_utf16le.txt", false, 5, text, false},
        {"text_utf16be.txt", false, 5, text, false},
        {"text_utf8_mark.txt", false, 5, text, false},
        // The code page, unless a UTF-8 mark says otherwise.
        {"narrow_1252.txt", true, 8, narrow, true},
        {"text_utf8_mark.txt", true, 8, text, false},
        {"text_utf8.txt", false, 8, text, false},
    };
    for (const auto& c : cases) {
        auto got = decode_form_body(read_file(c.file), c.codepage, c.version);
        EXPECT_EQ(got.text, c.expected) << c.file << " v" << int(c.version);
        EXPECT_EQ(got.use_codepage, c.parse_with_codepage) << c.file;
    }
}

TEST(ParseForm, PairsEscapesAndOrder) {
    using Pairs = std::vector<std::pair<std::string, std::string>>;
    struct Case {
        std::string_view text;
        bool codepage;
        Pairs expected;
    };
    const Case cases[] = {
        {"a=1&b=2&a=3", false, {{"a", "1"}, {"b", "2"}, {"a", "3"}}},
        {"&&x&y=&=z&", false, {{"x", ""}, {"y", ""}, {"", "z"}}},
        {"n=a+b%20c%2bd&e=1=2", false, {{"n", "a b c+d"}, {"e", "1=2"}}},
        {"p=100%&q=%4", false, {{"p", "100%"}, {"q", "%4"}}},
        {"u=%C3%A9t%c3%a9", false, {{"u", "\xC3\xA9t\xC3\xA9"}}},
        // An escaped NUL ends the UTF-8 decoding.
        {"s=ab%00cd", false, {{"s", "ab"}}},
        // With the code page each escape is one Windows-1252 character.
        {"u=%C3%A9&e=%80", true, {{"u", "\xC3\x83\xC2\xA9"}, {"e", "\xE2\x82\xAC"}}},
    };
    for (const auto& c : cases) EXPECT_EQ(parse_form(c.text, c.codepage), c.expected) << c.text;
}

}  // namespace

}  // namespace loaded_text_test
