// Comparison, case mapping and hashing across widths.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "helpers.hpp"
#include "wstr/ops.hpp"
#include "wstr/utils.hpp"

namespace ops_test {

using namespace wstr_test;
using namespace pennon_wstr::ops;
using pennon_wstr::utils::swf_is_whitespace;
using pennon_wstr::utils::swf_to_lowercase;
using pennon_wstr::utils::swf_to_uppercase;

namespace {

// Each pair is a unit and its lowercase form; equal values mean that the unit must stay as it is,
// as 0x00D7 does inside the Latin-1 capitals. The mapping is not that of current Unicode: 0x0220
// and 0x1E9E are left alone, and the unassigned 0x03A2 maps to 0x03C2. Replacing the tables with a
// general Unicode library would break these rows.
TEST(CaseTables, LowercaseAtTableEdges) {
    const std::pair<uint16_t, uint16_t> cases[] = {
        {0x0041, 0x0061}, {0x005A, 0x007A}, {0x0040, 0x0040}, {0x005B, 0x005B}, {0x00C0, 0x00E0}, {0x00D6, 0x00F6},
        {0x00D7, 0x00D7}, {0x00DE, 0x00FE}, {0x00DF, 0x00DF}, {0x0100, 0x0101}, {0x012E, 0x012F}, {0x012F, 0x012F},
        {0x0130, 0x0069}, {0x0178, 0x00FF}, {0x01F6, 0x0195}, {0x0220, 0x0220}, {0x0232, 0x0233}, {0x0234, 0x0234},
        {0x03A2, 0x03C2}, {0x03AB, 0x03CB}, {0x03F4, 0x03B8}, {0x0400, 0x0450}, {0x0556, 0x0586}, {0x10A0, 0x10D0},
        {0x10C5, 0x10F5}, {0x10C6, 0x10C6}, {0x1E94, 0x1E95}, {0x1E9E, 0x1E9E}, {0x1F59, 0x1F51}, {0x1F5A, 0x1F5A},
        {0x1F5F, 0x1F57}, {0x1FFC, 0x1FF3}, {0x2126, 0x03C9}, {0x212A, 0x006B}, {0x212B, 0x00E5}, {0x216F, 0x217F},
        {0x24CF, 0x24E9}, {0xFF21, 0xFF41}, {0xFF3A, 0xFF5A}, {0xFF3B, 0xFF3B}, {0xFFFF, 0xFFFF}, {0xD800, 0xD800},
    };
    for (const auto& [u, l] : cases) EXPECT_EQ(swf_to_lowercase(u), l) << std::hex << u;
}

// Uppercasing is not the inverse of lowercasing: 0x10A0 lowers to 0x10D0, but 0x10D0 stays put
// here. Note that 0x00FF becomes 0x0178, so the uppercase form of a narrow unit may not fit in a
// narrow string.
TEST(CaseTables, UppercaseAtTableEdges) {
    const std::pair<uint16_t, uint16_t> cases[] = {
        {0x0061, 0x0041}, {0x007A, 0x005A}, {0x007B, 0x007B}, {0x00B5, 0x00B5}, {0x00DF, 0x00DF}, {0x00E0, 0x00C0},
        {0x00F7, 0x00F7}, {0x00FF, 0x0178}, {0x0101, 0x0100}, {0x012F, 0x012E}, {0x0131, 0x0049}, {0x017F, 0x0053},
        {0x0195, 0x01F6}, {0x01BF, 0x01F7}, {0x0233, 0x0232}, {0x0292, 0x01B7}, {0x0345, 0x0399}, {0x03C2, 0x03A2},
        {0x03F5, 0x0395}, {0x045F, 0x040F}, {0x0586, 0x0556}, {0x10D0, 0x10D0}, {0x1E9B, 0x1E60}, {0x1F51, 0x1F59},
        {0x1F52, 0x1F52}, {0x1F57, 0x1F5F}, {0x1FBE, 0x0399}, {0x1FF3, 0x1FFC}, {0x217F, 0x216F}, {0x24E9, 0x24CF},
        {0xFF41, 0xFF21}, {0xFF5A, 0xFF3A}, {0xFF5B, 0xFF5B},
    };
    for (const auto& [u, up] : cases) EXPECT_EQ(swf_to_uppercase(u), up) << std::hex << u;
}

TEST(Whitespace, OnlyTheFourUnits) {
    // The counter is wider than a unit because a uint16_t is at most 0xFFFF and the loop would not
    // end.
    for (uint32_t u = 0; u <= 0xFFFF; ++u) {
        const bool expect = u == 0x09 || u == 0x0A || u == 0x0D || u == 0x20;
        ASSERT_EQ(swf_is_whitespace(static_cast<uint16_t>(u)), expect) << u;
    }
}

// Order is decided by the first differing unit, and a prefix sorts before the longer text. "B" is
// 0x42 and "a" is 0x61, so the plain order is less, but as 'b' against 'a' it is greater. The
// 0x0130 row shows that a wide unit can equal a narrow 'i' once lowered.
TEST(Compare, AcrossWidths) {
    struct Case {
        WString a, b;
        std::strong_ordering cmp;
        std::strong_ordering cmp_ic;
        bool eq_ic;
    };
    using so = std::strong_ordering;
    const Case cases[] = {
        {narrow("ab"), wide("abc"), so::less, so::less, false},
        {narrow("b"), narrow("abc"), so::greater, so::greater, false},
        {narrow("B"), wide("a"), so::less, so::greater, false},  // both lowered
        {narrow("ABC"), wide("abc"), so::less, so::equal, true},
        {narrow("a"), narrow("ab"), so::less, so::less, false},
        {narrow("\xC9"), wide({0xE9}), so::less, so::equal, true},
        {wide({0x100}), narrow("\xFF"), so::greater, so::greater, false},
        {wide({0x0130}), narrow("i"), so::greater, so::equal, true},
        {narrow(""), wide({}), so::equal, so::equal, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(str_cmp(c.a, c.b), c.cmp);
        // Comparing 0 with an ordering reverses it, so less becomes greater and equal stays equal.
        EXPECT_EQ(str_cmp(c.b, c.a), 0 <=> c.cmp);
        EXPECT_EQ(str_cmp_ignore_case(c.a, c.b), c.cmp_ic);
        EXPECT_EQ(str_eq_ignore_case(c.a, c.b), c.eq_ic);
        EXPECT_EQ(str_eq(c.a, c.b), c.cmp == so::equal);
    }
}

// Random strings of units below 256 behave the same in both widths, and
// ordering agrees with comparing the unit sequences.
TEST(Compare, NarrowAndWideFormsAgreeOnRandomText) {
    // A fixed seed gives the same strings on each run, so a failure can be repeated.
    std::mt19937 rng(7);
    for (int iter = 0; iter < 2000; ++iter) {
        auto make = [&] {
            std::string s(rng() % 6, 'a');
            // The literal holds eight choices, one of them a zero byte, and the index stops at 7,
            // before the terminator. Lengths of 0 to 5 from so few letters make equal strings and
            // prefixes frequent.
            for (auto& ch : s) ch = static_cast<char>("aAbB\xE9\xC9\x00z"[rng() % 8]);
            return s;
        };
        const std::string x = make(), y = make();
        const WString nx = narrow(x), wx = wide(x), ny = narrow(y), wy = wide(y);
        // The units are unsigned, so 0xE9 sorts after 'z'; comparing plain chars could put it
        // first where char is signed.
        const auto ref = units(nx) <=> units(ny);
        ASSERT_EQ(str_cmp(nx, ny), ref);
        ASSERT_EQ(str_cmp(wx, ny), ref);
        ASSERT_EQ(str_cmp(nx, wy), ref);
        ASSERT_EQ(str_cmp(wx, wy), ref);
        ASSERT_EQ(str_cmp_ignore_case(nx, wy), str_cmp_ignore_case(wx, ny));
        ASSERT_TRUE(str_eq(nx, wx));
        // Strings that compare equal must hash equal, or a hash table would miss a key stored in
        // the other width.
        ASSERT_EQ(std::hash<pennon_wstr::WString>{}(nx), std::hash<pennon_wstr::WString>{}(wx));
    }
}

// Stands in for a hasher: it keeps the bytes in the order written, so that the exact stream can be
// compared and not just a final hash.
struct ByteSink {
    std::vector<uint8_t> bytes;
    void write(const uint8_t* p, size_t n) { bytes.insert(bytes.end(), p, p + n); }
};

// The stream is the length in units as four bytes, low byte first, then the units. A unit below
// 256 takes one byte and a larger one takes two, low byte first. So {0xE9, 0x2000} gives length 2,
// then E9, then 00 20, and "A" gives the same bytes in both widths.
TEST(Hash, FeedsTheSameBytesInBothWidths) {
    struct Case {
        WString s;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        {narrow("A"), {1, 0, 0, 0, 0x41}},
        {wide("A"), {1, 0, 0, 0, 0x41}},
        {wide({0x0141}), {1, 0, 0, 0, 0x41, 0x01}},
        {wide({0xE9, 0x2000}), {2, 0, 0, 0, 0xE9, 0x00, 0x20}},
        {narrow(""), {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        ByteSink sink;
        str_hash(c.s, sink);
        EXPECT_EQ(sink.bytes, c.bytes);
    }
    // FNV-1a of the empty text from the offset basis: the basis run over 4 zeros.
    uint64_t h = pennon_wstr::Fnv1a::OFFSET_BASIS;
    // The four zeros are the length prefix of the empty text. XOR with 0 changes nothing, so each
    // round just multiplies by PRIME.
    for (int i = 0; i < 4; ++i) h = (h ^ 0) * pennon_wstr::Fnv1a::PRIME;
    EXPECT_EQ(pennon_wstr::fnv1a_str(WStr()), h);
}

// 0xC0 stays as it is here, although swf_to_lowercase turns it into 0xE0. '@' and '[' are the
// neighbours of 'A' and 'Z' and catch a range that is off by one.
TEST(AsciiLowercase, OnlyAsciiCapitalsChange) {
    const WString n =
        str_to_ascii_lowercase(narrow("\xC0"
                                      "B[Z@"));
    EXPECT_FALSE(n.is_wide());
    EXPECT_EQ(units(n), (std::vector<uint16_t>{0xC0, 'b', '[', 'z', '@'}));
    const WString w = str_to_ascii_lowercase(wide({'Q', 0x0130, 0xFF21}));
    EXPECT_TRUE(w.is_wide());
    EXPECT_EQ(units(w), (std::vector<uint16_t>{'q', 0x0130, 0xFF21}));
    // Long enough for the block-wise path, with capitals at both ends.
    std::string long_text(100, 'x');
    long_text.front() = 'A';
    long_text.back() = 'Z';
    WString l = narrow(long_text);
    str_make_ascii_lowercase(l);
    EXPECT_EQ(l.at(0), 'a');
    EXPECT_EQ(l.at(99), 'z');
}

// The block-wise lowering against a unit-by-unit reference, over every byte
// value and random wide units, at lengths around the block size.
TEST(AsciiLowercase, BlockwiseMatchesUnitByUnit) {
    auto reference = [](uint16_t u) -> uint16_t { return u >= 'A' && u <= 'Z' ? u + 32 : u; };
    std::string all(256, '\0');
    for (int i = 0; i < 256; ++i) all[i] = static_cast<char>(i);
    // Dropping 0 to 7 leading bytes shifts the rest, so a byte value is tried at different
    // positions within a block.
    for (size_t start = 0; start < 8; ++start) {
        const WString n = str_to_ascii_lowercase(narrow(std::string_view(all).substr(start)));
        // The cast to uint8_t stops a signed char such as 0xC1 from being extended to 0xFFC1.
        for (uint32_t i = 0; i < n.len(); ++i) ASSERT_EQ(n.at(i), reference(uint8_t(all[start + i])));
    }
    std::mt19937 rng(3);
    // Several picks have a capital in their low byte, such as 0x141, 0x8041 and 0xFF5A. They must
    // not change, because the whole unit lies outside 'A' to 'Z'.
    const uint16_t picks[] = {'@', 'A', 'M', 'Z', '[', 'a', 0xC1, 0x141, 0x15A, 0x8041, 0xFF5A, 0x7F41};
    for (int len = 0; len < 40; ++len) {
        std::vector<uint16_t> v(len);
        for (auto& u : v) u = rng() % 3 == 0 ? static_cast<uint16_t>(rng()) : picks[rng() % 12];
        const WString w = str_to_ascii_lowercase(WStr::from_wide(v));
        // The loop starts at length 0, so this also requires an empty wide string to stay wide.
        ASSERT_TRUE(w.is_wide());
        for (int i = 0; i < len; ++i) ASSERT_EQ(w.at(i), reference(v[i])) << std::hex << v[i];
    }
}

}  // namespace

}  // namespace ops_test
