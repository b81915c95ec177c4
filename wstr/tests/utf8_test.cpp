// UTF-8 in and out: strict and lenient decoding, the AVM1 decoder, lossy
// output, offset mapping and debug text.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "helpers.hpp"
#include "wstr/format.hpp"
#include "wstr/utf8.hpp"

namespace utf8_test {

using namespace wstr_test;
using pennon_wstr::CowUtf8;
using pennon_wstr::WStrToUtf8;

namespace {

struct DecodeCase {
    std::string bytes;
    bool wide;
    std::vector<uint16_t> units;
};

TEST(Utf8, StrictConversion) {
    const DecodeCase cases[] = {
        {"", false, {}},
        {"abc", false, {'a', 'b', 'c'}},
        {"\xC3\xA9", false, {0xE9}},
        {"a\xE2\x82\xAC", true, {0x61, 0x20AC}},
        {"x\xC3\xBF\xC4\x80", true, {'x', 0xFF, 0x100}},
        {"\xF0\x9F\x98\x80!", true, {0xD83D, 0xDE00, '!'}},
        // Outside the contract: a cut-off sequence gives its lead byte and
        // nothing past the end is read.
        {"a\xE2", false, {'a', 0xE2}},
        {"\xF0\x9F", false, {0xF0, 0x9F}},
    };
    for (const auto& c : cases) {
        // A buffer of exactly the text's size, so that a read past it shows.
        const std::vector<char> exact(c.bytes.begin(), c.bytes.end());
        const WString s = WString::from_utf8(std::string_view(exact.data(), exact.size()));
        EXPECT_EQ(s.is_wide(), c.wide) << c.bytes;
        EXPECT_EQ(units(s), c.units) << c.bytes;
    }
}

TEST(Utf8, LenientConversion) {
    const DecodeCase cases[] = {
        {"\xC3\xA9", false, {0xE9}},
        {"\xC3", false, {0xC3}},
        {std::string("\xC0\x80", 2), false, {0xC0, 0x80}},      // overlong
        {"\xE2\x82", false, {0xE2, 0x82}},                      // cut off
        {"\xED\xA0\x80", true, {0xD800}},                       // surrogate value kept
        {"\xF8\x88\x80\x80", false, {0xF8, 0x88, 0x80, 0x80}},  // value below 0x10000
        {"\x80", false, {0x80}},                                // stray continuation
        {"\xC3\x41", false, {0xC3, 0x41}},                      // bad follower
        {"ab\xF0\x9F\x98\x80", true, {'a', 'b', 0xD83D, 0xDE00}},
        {"\xF4\x90\x80\x80", true, {0xD800, 0xDC00}},  // 0x110000, masked into a pair
        {"\xFF\xBF\xBF\xBF", true, {0xDBBF, 0xDFFF}},  // 0xFF leads a 4-byte form
        {"\xE2\x82\xAC\xC3", true, {0x20AC, 0xC3}},
    };
    for (const auto& c : cases) {
        const WString s = WString::from_utf8_bytes(c.bytes);
        EXPECT_EQ(s.is_wide(), c.wide) << testing::PrintToString(c.bytes);
        EXPECT_EQ(units(s), c.units) << testing::PrintToString(c.bytes);
    }
}

TEST(Utf8, Avm1Decoder) {
    struct Case {
        std::string bytes;
        std::string text;
        bool borrowed;
    };
    const Case cases[] = {
        {std::string("ab\0cd", 5), "ab", false},
        {"\xC3\x41", "\xC2\x81", false},             // U+0081: follower need not continue
        {"\xE2\x82", "", false},                     // cut off at the end: stops
        {std::string("x\xC0\x80y", 4), "x", false},  // value 0 stops
        {"h\xC3\xA9llo", "h\xC3\xA9llo", true},      // valid: borrowed
        {"", "", true},
        {"\xED\xA0\x80z", "\xEF\xBF\xBDz", false},          // surrogate value: U+FFFD
        {"\xF8\x80\x80\x80\x80!", "", false},               // smallest 5-byte form is 0: stops
        {"\xF8\x88\x80\x80\x80!", "\xEF\xBF\xBD!", false},  // 0x200000: no scalar value
    };
    for (const auto& c : cases) {
        const CowUtf8 out = pennon_wstr::utils::avm1_utf8_to_str(c.bytes);
        EXPECT_EQ(std::string(out.view()), c.text) << testing::PrintToString(c.bytes);
        EXPECT_EQ(out.is_borrowed(), c.borrowed) << testing::PrintToString(c.bytes);
        if (c.borrowed) {
            EXPECT_EQ(out.view().data(), c.bytes.data());
        }
    }
}

TEST(Utf8, LossyOutput) {
    struct Case {
        WString s;
        std::string text;
        bool borrowed;
    };
    const Case cases[] = {
        {narrow("plain"), "plain", true},
        {narrow("caf\xE9"), "caf\xC3\xA9", false},
        {wide({0xD800, 0x41}),
         "\xEF\xBF\xBD"
         "A",
         false},
        {wide({0xDC00}), "\xEF\xBF\xBD", false},
        {wide({0xD83D, 0xDE00}), "\xF0\x9F\x98\x80", false},
        {wide({0xD83D, 0xD83D, 0xDE00}), "\xEF\xBF\xBD\xF0\x9F\x98\x80", false},
        {wide("ascii"), "ascii", false},
    };
    for (const auto& c : cases) {
        const CowUtf8 out = WStrToUtf8(c.s).to_utf8_lossy();
        EXPECT_EQ(std::string(out.view()), c.text);
        EXPECT_EQ(out.is_borrowed(), c.borrowed);
        EXPECT_EQ(pennon_wstr::to_display(c.s), c.text);
    }
}

TEST(Utf8, Utf16Index) {
    // é😀: UTF-8 offsets 0, 2, 6.
    const WString w = wide({0x00E9, 0xD83D, 0xDE00});
    const WStrToUtf8 conv(w);
    const std::pair<size_t, std::optional<size_t>> wide_cases[] = {
        {0, 0}, {1, 1}, {2, 1}, {3, 3}, {6, 3}, {7, std::nullopt},
    };
    for (const auto& [off, idx] : wide_cases) EXPECT_EQ(conv.utf16_index(off), idx) << off;

    // Narrow: ASCII prefix maps to itself, then two bytes per Latin-1 unit.
    const WString n = narrow(
        "ab\xE9"
        "c");
    const WStrToUtf8 nconv(n);
    const std::pair<size_t, std::optional<size_t>> narrow_cases[] = {
        {0, 0}, {2, 2}, {3, 3}, {4, 3}, {5, 4}, {6, std::nullopt},
    };
    for (const auto& [off, idx] : narrow_cases) EXPECT_EQ(nconv.utf16_index(off), idx) << off;

    // An unpaired surrogate on the way gives none.
    const WString bad = wide({0x41, 0xD800, 0x42});
    EXPECT_EQ(WStrToUtf8(bad).utf16_index(1), 1u);
    EXPECT_EQ(WStrToUtf8(bad).utf16_index(2), std::nullopt);
}

TEST(Utf8, DebugText) {
    struct Case {
        WString s;
        std::string text;
    };
    const Case cases[] = {
        {wide({0xD800}), "\"\\u{d800}\""},
        {narrow(std::string("a\0\t\n\r\"'\\", 8)), "\"a\\0\\t\\n\\r\\\"\\'\\\\\""},
        {narrow("\x01\x7F\xA0 "), "\"\\u{1}\\u{7f}\\u{a0} \""},
        {wide({0x0301, 0x200B, 0x3000}), "\"\\u{301}\\u{200b}\\u{3000}\""},
        {narrow("caf\xE9"), "\"caf\xC3\xA9\""},
        {wide({0xD83D, 0xDE00}), "\"\xF0\x9F\x98\x80\""},
    };
    for (const auto& c : cases) EXPECT_EQ(pennon_wstr::to_debug(c.s), c.text);
}

TEST(Utf8, FormattingSink) {
    WString s;
    s.write_str("n=");
    s.write_char(U'\u20AC');
    EXPECT_EQ(fmt::format("{}", s), "n=\xE2\x82\xAC");
}

}  // namespace

}  // namespace utf8_test
