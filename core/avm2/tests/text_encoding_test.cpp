// Character sets by label and the multi-byte conversions: Python's codecs
// as the oracle over random strings (make_multibyte_cases.py), and the
// player's own rules (marks, zero characters, the UTF-8 path).
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/avm2/text_encoding.hpp"

namespace text_encoding_test {

namespace {

namespace te = pennon_core::avm2::text_encoding;

// Takes two digits per byte; a lone last digit is dropped. Writing the bound as i + 1 < size also
// keeps empty input from wrapping below zero.
std::vector<uint8_t> from_hex(const std::string& h) {
    std::vector<uint8_t> out;
    for (size_t i = 0; i + 1 < h.size(); i += 2)
        out.push_back(static_cast<uint8_t>(std::stoul(h.substr(i, 2), nullptr, 16)));
    return out;
}

// Units are stored high byte first, whatever the encoding under test: 00e9 is U+00E9.
std::u16string units_from_hex(const std::string& h) {
    const std::vector<uint8_t> b = from_hex(h);
    std::u16string out;
    for (size_t i = 0; i + 1 < b.size(); i += 2) out.push_back(static_cast<char16_t>(b[i] << 8 | b[i + 1]));
    return out;
}

// Digits are lower case because the result is compared as text with the fixture's hex fields.
std::string hex(const std::vector<uint8_t>& b) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (uint8_t x : b) {
        out.push_back(digits[x >> 4]);
        out.push_back(digits[x & 15]);
    }
    return out;
}

std::string units_hex(const std::u16string& s) {
    std::vector<uint8_t> b;
    for (char16_t u : s) {
        b.push_back(static_cast<uint8_t>(u >> 8));
        b.push_back(static_cast<uint8_t>(u & 0xFF));
    }
    return hex(b);
}

// Each fixture line holds a label, the text as UTF-16 units, the expected bytes and a flag for the
// decode check, separated by tabs.
TEST(TextEncoding, AgreesWithPythonsCodecs) {
    std::ifstream in(std::string(AVM2_FIXTURES) + "/multibyte_cases.txt");
    ASSERT_TRUE(in) << "multibyte_cases.txt missing";
    std::map<std::string, int> per_label, wrong_encode, wrong_decode;
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        std::string label, units, bytes, decodes;
        // Reading up to each tab keeps an empty field in its place; extraction with >> would skip
        // it and shift the later ones.
        std::getline(fields, label, '\t');
        std::getline(fields, units, '\t');
        std::getline(fields, bytes, '\t');
        std::getline(fields, decodes, '\t');
        const std::u16string text = units_from_hex(units);
        ++per_label[label];
        const std::string ours = hex(te::write_multi_byte_bytes(label, text));
        // The counter rises on every mismatch but only the first three per label are printed, so a
        // broken encoding does not flood the log and the total still reaches the checks at the
        // end.
        if (ours != bytes && wrong_encode[label]++ < 3)
            ADD_FAILURE() << label << " encode of " << units << ": " << ours << " != " << bytes;
        // Decoding starts from the fixture's bytes rather than from our own output, so an encoding
        // error does not show up a second time as a decoding error.
        if (decodes == "1") {
            const std::string back = units_hex(te::read_multi_byte_text(label, from_hex(bytes)));
            if (back != units && wrong_decode[label]++ < 3)
                ADD_FAILURE() << label << " decode of " << bytes << ": " << back << " != " << units;
        }
    }
    // These counts catch a truncated fixture, which would otherwise pass with fewer comparisons. A
    // label without mismatches has no entry in the error maps yet; operator[] creates it as 0.
    EXPECT_EQ(per_label.size(), 7u);
    for (const auto& [label, n] : per_label) {
        EXPECT_EQ(n, 2000) << label;
        EXPECT_EQ(wrong_encode[label], 0) << label;
        EXPECT_EQ(wrong_decode[label], 0) << label;
    }
}

// Case and surrounding whitespace do not matter, but inner spaces do: "  UTF8\t" is found and "utf
// 8" is not. Several labels may lead to one encoding, whose standard name is what gets compared.
TEST(TextEncoding, LabelsByTheStandard) {
    const struct {
        const char* label;
        const char* name;  // "" for none
    } cases[] = {
        {"utf-8", "UTF-8"},
        {"  UTF8\t", "UTF-8"},
        {"iso-8859-1", "windows-1252"},
        {"US-ASCII", "windows-1252"},
        {"latin1", "windows-1252"},
        {"gb2312", "GBK"},
        {"GBK", "GBK"},
        {"utf-16", "UTF-16LE"},
        {"unicode", "UTF-16LE"},
        {"utf-16be", "UTF-16BE"},
        {"shift_jis", "Shift_JIS"},
        {"sjis", "Shift_JIS"},
        {"euc-kr", "EUC-KR"},
        {"big5", "Big5"},
        {"iso-2022-kr", "replacement"},
        {"koi8-u", "KOI8-U"},
        {"x-user-defined", "x-user-defined"},
        {"utf-32", ""},
        {"", ""},
        {"utf 8", ""},
    };
    for (const auto& c : cases) {
        const auto e = te::for_label(c.label);
        EXPECT_EQ(e ? std::string(te::name(*e)) : std::string(), c.name) << "'" << c.label << "'";
    }
}

// An unknown label acts as UTF-8: no-such-set writes é as C3 A9, while us-ascii, a label of
// windows-1252, writes E9. A decoded zero character ends the text, so 41 00 42 reads as A. Outside
// the UTF-8 path a mark outranks the label, so FE FF 00 41 under windows-1252 is read as
// big-endian UTF-16.
TEST(TextEncoding, MultiByteRules) {
    const struct {
        const char* label;
        std::vector<uint8_t> bytes;
        std::u16string text;
    } reads[] = {
        {"utf-16", {0xFF, 0xFE, 0x41, 0x00}, u"A"},
        {"iso-8859-1", {0xE9}, u"é"},
        {"no-such-set", {0x41, 0x42}, u"AB"},
        {"us-ascii", {0x41, 0x00, 0x42}, u"A"},
        // The UTF-8 path: its own mark skipped, UTF-16 marks not looked for
        // (0xFF begins a sequence longer than the rest: the text ends).
        {"utf-8", {0xEF, 0xBB, 0xBF, 0x41}, u"A"},
        {"utf-8", {0xFF, 0xFE, 0x41}, u""},
        // Other encodings sniff all three marks.
        {"shift_jis", {0xEF, 0xBB, 0xBF, 0xC3, 0xA9}, u"é"},
        {"windows-1252", {0xFE, 0xFF, 0x00, 0x41}, u"A"},
        {"shift_jis", {0x82, 0xA0}, u"あ"},
        {"gbk", {0xC4, 0xE3}, u"你"},
        // Malformed input is U+FFFD; an odd UTF-16 byte too.
        {"shift_jis", {0x41, 0x82}, u"A\uFFFD"},
        {"utf-16be", {0x00, 0x41, 0x00}, u"A\uFFFD"},
        {"windows-1252", {0x81, 0x80}, u"\u0081€"},
        {"x-user-defined", {0x41, 0x80}, u"A\uF780"},
    };
    // Comparing hex makes a failure print the exact units, including unprintable ones.
    for (const auto& c : reads)
        EXPECT_EQ(units_hex(te::read_multi_byte_text(c.label, c.bytes)), units_hex(c.text)) << c.label;
    // A character that the encoding lacks becomes a decimal reference: ā is U+0101, so us-ascii
    // gives &#257;. The reference is for the whole code point, not for each surrogate: U+1F600
    // gives &#128512;. The UTF-16 rows also show that no mark is written.
    const struct {
        const char* label;
        std::u16string text;
        std::vector<uint8_t> bytes;
    } writes[] = {
        {"utf-16be", u"Aā", {0x00, 0x41, 0x01, 0x01}},
        {"utf-16le", u"A\U0001F600", {0x41, 0x00, 0x3D, 0xD8, 0x00, 0xDE}},
        {"us-ascii", u"Aā", {0x41, 0x26, 0x23, 0x32, 0x35, 0x37, 0x3B}},
        {"us-ascii", u"é", {0xE9}},
        {"shift_jis", u"😀", {'&', '#', '1', '2', '8', '5', '1', '2', ';'}},
        // An unpaired surrogate is U+FFFD first.
        {"utf-8", std::u16string(1, char16_t(0xD800)), {0xEF, 0xBF, 0xBD}},
        {"no-such-set", u"é", {0xC3, 0xA9}},
    };
    for (const auto& c : writes) EXPECT_EQ(hex(te::write_multi_byte_bytes(c.label, c.text)), hex(c.bytes)) << c.label;
}

}  // namespace

}  // namespace text_encoding_test
