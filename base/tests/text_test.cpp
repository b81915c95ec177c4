/*
 * Table tests for the text helpers, in two groups. The ASCII ones must treat bytes from 0x80 on as
 * opaque, whatever the locale; the Unicode ones must recognise multi-byte white space yet leave
 * malformed bytes alone. The tables mix ordinary text with inputs just outside each rule, such as
 * neighbouring characters, embedded NULs and cut sequences.
 */
#include "base/text.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace pennon::text_test {
namespace {

using namespace std::string_view_literals;

TEST(Text, AsciiTrimTakesTheSixSpacesOfTheCLocale) {
    struct Case {
        std::string_view in, both, end;
    };
    // The NUL rows need the sv suffix: a view made from a plain literal would end at the NUL and
    // the case would test nothing.
    const Case cases[] = {
        {" \t\n\r\f\va b\v\f\r\n\t ", "a b", " \t\n\r\f\va b"},
        {"", "", ""},
        {" \t ", "", ""},
        {"\xC2\xA0x\xC2\xA0", "\xC2\xA0x\xC2\xA0", "\xC2\xA0x\xC2\xA0"},  // no Unicode spaces
        {" x\0"sv, "x\0"sv, " x\0"sv},                                    // nor NUL
    };
    for (const auto& c : cases) {
        EXPECT_EQ(trim_ascii_space(c.in), c.both) << c.in;
        EXPECT_EQ(trim_ascii_space_end(c.in), c.end) << c.in;
    }
}

TEST(Text, AsciiLowercaseFoldsTheTwentySixLettersAlone) {
    // Every byte once: only 'A'..'Z' change, whatever the locale would say of
    // the bytes from 0x80 on.
    std::string all;
    for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
    std::string expected = all;
    // Each byte sits at the index equal to its value, so 'A' is also the position where the 26
    // capitals start.
    expected.replace('A', 26, "abcdefghijklmnopqrstuvwxyz");
    EXPECT_EQ(ascii_lowercase(all), expected);
    std::string in_place = all;
    make_ascii_lowercase(in_place);
    EXPECT_EQ(in_place, expected);
    struct Case {
        std::string_view in, out;
    };
    const Case cases[] = {
        {"Content-Type", "content-type"},
        {"", ""},
        {"@AZ[`az{", "@az[`az{"},                    // the neighbours of both ranges stay
        {"\xC3\x89T\xC3\x89", "\xC3\x89t\xC3\x89"},  // É's bytes stay
        {"A\0B"sv, "a\0b"sv},                        // past a NUL
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ascii_lowercase(c.in), c.out) << c.in;
        // Folding maps one byte to one byte, so the same index serves both texts.
        for (std::size_t i = 0; i < c.in.size(); ++i) EXPECT_EQ(to_ascii_lower(c.in[i]), c.out[i]) << c.in;
    }
    // Checked while compiling, which also proves the function can be used in constant expressions.
    static_assert(to_ascii_lower('Q') == 'q' && to_ascii_lower('q') == 'q' && to_ascii_lower('5') == '5');
}

TEST(Text, AsciiCaseFoldingLeavesOtherBytes) {
    EXPECT_TRUE(equals_ignoring_ascii_case("X-Device-ID", "x-device-id"));
    EXPECT_TRUE(equals_ignoring_ascii_case("", ""));
    EXPECT_FALSE(equals_ignoring_ascii_case("radv", "radv "));
    EXPECT_FALSE(equals_ignoring_ascii_case("\xC3\x89", "\xC3\xA9"));  // É and é differ
    // '[' is 0x5B and '{' is 0x7B. A fold that just set the 0x20 bit would call them equal.
    EXPECT_FALSE(equals_ignoring_ascii_case("[", "{"));                // not a letter, 0x20 apart
}

TEST(Text, WhiteSpaceTrimIsUnicodesAndStopsAtStrayBytes) {
    struct Case {
        std::string_view in, both, start, end;
    };
    // Each row gives the result of trimming both ends, the start alone and the end alone. The
    // malformed rows come back whole from all three.
    const Case cases[] = {
        {"\xC2\xA0 a b\xE3\x80\x80", "a b", "a b\xE3\x80\x80", "\xC2\xA0 a b"},
        {"a \xE3\x80\x80 \xC2\xA0\n", "a", "a \xE3\x80\x80 \xC2\xA0\n", "a"},
        {"a \xA0", "a \xA0", "a \xA0", "a \xA0"},              // a stray byte is no white space
        {"\xC2", "\xC2", "\xC2", "\xC2"},                      // nor a cut character
        {"\xC0\xA0x", "\xC0\xA0x", "\xC0\xA0x", "\xC0\xA0x"},  // nor an overlong space
        {" \t\xC2\x85", "", "", ""},
        {"\xE2\x80\x8B", "\xE2\x80\x8B", "\xE2\x80\x8B", "\xE2\x80\x8B"},  // U+200B is not White_Space
    };
    for (const auto& c : cases) {
        EXPECT_EQ(trim_white_space(c.in), c.both) << c.in;
        EXPECT_EQ(trim_white_space_start(c.in), c.start) << c.in;
        EXPECT_EQ(trim_white_space_end(c.in), c.end) << c.in;
    }
}

TEST(Text, Utf8WidthRefusesWhatIsNotWellFormed) {
    struct Case {
        std::string_view in;
        std::size_t width;
        char32_t code;
    };
    // The zero widths cover each refusal: C1 BF is an overlong form of 0x7F, ED A0 80 is the
    // surrogate U+D800, F4 90 80 80 is 0x110000 and so past the last code point, E2 82 is cut
    // short, and 80 is a continuation byte with no lead.
    const Case cases[] = {
        {"a", 1, U'a'},
        {"\xC3\xA9", 2, U'\u00E9'},
        {"\xE2\x82\xAC", 3, U'\u20AC'},
        {"\xF0\x9F\x98\x80", 4, U'\U0001F600'},
        {"\xC1\xBF", 0, 0},
        {"\xED\xA0\x80", 0, 0},
        {"\xF4\x90\x80\x80", 0, 0},
        {"\xE2\x82", 0, 0},
        {"\x80", 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(utf8_width(c.in, 0), c.width) << c.in;
        // utf8_code may be called only for a character utf8_width accepted.
        if (c.width) {
            EXPECT_EQ(utf8_code(c.in, 0, c.width), c.code) << c.in;
        }
    }
}

}  // namespace
}  // namespace pennon::text_test
