// Building and appending: width rules of every append, growth and the limits.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "base/panic.hpp"
#include "helpers.hpp"
#include "wstr/common.hpp"

namespace buf_test {

using namespace wstr_test;
using pennon_wstr::WIDE_MASK;

namespace {

// Tests how a string buffer chooses its width, grows and enforces its length limit. The append
// cases are table rows: each builds a fresh string, applies one append, then has its width flag
// and units compared. Later tests follow the capacity through widening, repeated appends and
// copies, and then check the growth rule near the limit, first by arithmetic alone and then on a
// real buffer. The last one covers the panics for excess length and bad slice bounds.
struct AppendCase {
    const char* name;
    std::function<WString()> start;
    std::function<void(WString&)> append;
    bool wide;
    std::vector<uint16_t> units;
};

TEST(WStringAppend, WidthRulesOfEveryAppend) {
    // Width and units are checked separately because a wide string may hold only small units. The
    // astral rows expect a surrogate pair: 0x1F600 - 0x10000 is 0xF600, whose upper bits give
    // 0xD800 + 0x3D and whose low ten give 0xDC00 + 0x200. A lone lead byte 0xC3 is kept as the
    // unit 0xC3, while the bytes ED A0 80 decode to 0xD800 and so need a wide buffer.
    const std::vector<AppendCase> cases = {
        {"push 0xFF keeps narrow", [] { return narrow("a"); }, [](WString& s) { s.push(0xFF); }, false, {0x61, 0xFF}},
        {"push 0x100 widens", [] { return narrow("a"); }, [](WString& s) { s.push(0x100); }, true, {0x61, 0x100}},
        {"push_byte on wide appends the unit",
         [] { return wide({0x3A9}); },
         [](WString& s) { s.push_byte(0xE9); },
         true,
         {0x3A9, 0xE9}},
        {"push_byte never widens",
         [] { return narrow("a"); },
         [](WString& s) { s.push_byte(0xE9); },
         false,
         {0x61, 0xE9}},
        {"push_char below 256 stays narrow",
         [] { return narrow(""); },
         [](WString& s) { s.push_char(U'\u00E9'); },
         false,
         {0xE9}},
        {"push_char U+20AC widens",
         [] { return narrow("x"); },
         [](WString& s) { s.push_char(U'\u20AC'); },
         true,
         {0x78, 0x20AC}},
        {"push_char astral on narrow widens to a pair",
         [] { return narrow(""); },
         [](WString& s) { s.push_char(U'\U0001F600'); },
         true,
         {0xD83D, 0xDE00}},
        {"push_char on wide below 256 is one unit",
         [] { return wide({0x100}); },
         [](WString& s) { s.push_char(U'a'); },
         true,
         {0x100, 0x61}},
        {"push_str narrow+narrow",
         [] { return narrow("ab"); },
         [](WString& s) { s.push_str(WStr::from_latin1("c\xE9")); },
         false,
         {0x61, 0x62, 0x63, 0xE9}},
        {"push_str empty wide view widens narrow",
         [] { return narrow("abc"); },
         [](WString& s) { s.push_str(WStr::from_wide({})); },
         true,
         {0x61, 0x62, 0x63}},
        {"push_str narrow onto wide stays wide",
         [] { return wide({0x100}); },
         [](WString& s) { s.push_str(WStr::from_latin1("\xFF")); },
         true,
         {0x100, 0xFF}},
        {"push_str wide of small units onto narrow still widens",
         [] { return narrow("a"); },
         [](WString& s) {
             // The named array keeps the units alive until push_str has read them through the
             // view.
             const uint16_t u[] = {0x62};
             s.push_str(WStr::from_wide(u));
         },
         true,
         {0x61, 0x62}},
        {"push_utf8 of Latin-1 stays narrow",
         [] { return narrow("a"); },
         [](WString& s) { s.push_utf8("\xC3\xA9"); },
         false,
         {0x61, 0xE9}},
        {"push_utf8 of euro widens",
         [] { return narrow("a"); },
         [](WString& s) { s.push_utf8("\xE2\x82\xAC"); },
         true,
         {0x61, 0x20AC}},
        {"push_utf8 astral gives a pair",
         [] { return narrow(""); },
         [](WString& s) { s.push_utf8("\xF0\x9F\x98\x80"); },
         true,
         {0xD83D, 0xDE00}},
        {"push_utf8_bytes lenient narrow",
         [] { return narrow("a"); },
         [](WString& s) { s.push_utf8_bytes(std::string_view("\xC3", 1)); },
         false,
         {0x61, 0xC3}},
        {"push_utf8_bytes surrogate value widens",
         [] { return narrow("a"); },
         [](WString& s) { s.push_utf8_bytes("\xED\xA0\x80"); },
         true,
         {0x61, 0xD800}},
        {"write_char is push_char",
         [] { return narrow(""); },
         [](WString& s) { s.write_char(U'\u0100'); },
         true,
         {0x100}},
    };
    for (const auto& c : cases) {
        // start is called here, so no row sees a string changed by another.
        WString s = c.start();
        c.append(s);
        // The row's name is attached to each check, since the loop would otherwise hide which
        // append failed.
        EXPECT_EQ(s.is_wide(), c.wide) << c.name;
        EXPECT_EQ(units(s), c.units) << c.name;
        EXPECT_LE(s.len(), s.capacity()) << c.name;
    }
}

TEST(WStringAppend, WideningCopiesIntoBufferOfOldLengthThenGrows) {
    WString s = WString::with_capacity(100, false);
    for (int i = 0; i < 10; ++i) s.push_byte('a');
    s.widen();
    EXPECT_TRUE(s.is_wide());
    // Widening sizes the new buffer by the 10 units in use, not by the 100 reserved, so spare
    // capacity is lost.
    EXPECT_EQ(s.capacity(), 10u);
    s.push(0x100);
    // The buffer was exactly full, so this push had to grow it, at least doubling 10.
    EXPECT_GE(s.capacity(), 20u);
    EXPECT_EQ(s.len(), 11u);
}

TEST(WStringAppend, RepeatedAppendsGrowGeometrically) {
    WString s;
    int reallocations = 0;
    uint32_t cap = s.capacity();
    for (int i = 0; i < 100000; ++i) {
        s.push_byte('x');
        if (s.capacity() != cap) {
            ++reallocations;
            cap = s.capacity();
        }
    }
    EXPECT_EQ(s.len(), 100000u);
    EXPECT_LT(reallocations, 20);
}

TEST(WStringBuild, EmptyAndWithCapacity) {
    WString e;
    EXPECT_EQ(e.len(), 0u);
    EXPECT_EQ(e.capacity(), 0u);
    EXPECT_FALSE(e.is_wide());
    EXPECT_FALSE(WStr().is_wide());
    WString w = WString::with_capacity(5, true);
    EXPECT_TRUE(w.is_wide());
    EXPECT_EQ(w.capacity(), 5u);
    WString c = WString::from_wstr(narrow("hello"));
    // Copies are sized to their content, with no room to spare, both from a view and from another
    // string.
    EXPECT_EQ(c.capacity(), 5u);
    WString copy = c;
    EXPECT_EQ(copy.capacity(), 5u);
    EXPECT_EQ(units(copy), units(c));
    WString from_vec = WString::from_buf(std::vector<uint16_t>{0x41, 0x42});
    // The width follows the type of the source buffer: 0x41 and 0x42 would fit in bytes, yet the
    // string is wide.
    EXPECT_TRUE(from_vec.is_wide());
    EXPECT_EQ(units(from_vec), (std::vector<uint16_t>{0x41, 0x42}));
}

TEST(WStringLimits, GrowthClampsCapacityToMaxLen) {
    struct Case {
        uint32_t cap;
        uint64_t needed;
        uint32_t expect;
    };
    const uint32_t MAX = WStr::MAX_LEN;
    // The result is the largest of 8, twice the old capacity and the need, cut to the limit.
    // Capacity 100 gives 200 when 150 is needed but 300 when 300 is. MAX is odd, so doubling MAX /
    // 2 lands on MAX - 1, while doubling MAX / 2 + 1 lands one above MAX and is clamped.
    const Case cases[] = {
        {0, 1, 8},
        {8, 9, 16},
        {100, 150, 200},
        {100, 300, 300},
        {MAX / 2, MAX / 2 + 1, MAX - 1},
        {MAX / 2 + 1, MAX / 2 + 2, MAX},
        {MAX - 1, MAX, MAX},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WString::grown_capacity(c.cap, c.needed), c.expect) << c.cap << " " << c.needed;
    }
    // A need above the limit must panic, since clamping it would return a buffer too small for the
    // append.
    EXPECT_THROW(WString::grown_capacity(MAX, uint64_t{MAX} + 1), pennon::Panic);
}

TEST(WStringLimits, RealBufferEndsAtExactlyMaxLen) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's realloc copies the whole gigabyte; the rule itself is "
                    "covered by GrowthClampsCapacityToMaxLen";
#endif
    // 1 GiB narrow: growing past it would double beyond the limit. The units
    // are never read, so the pages are never touched.
    const uint32_t start = WStr::MAX_LEN / 2 + 1;
    WString s = WString::with_capacity(start, false);
    // Declares the whole buffer used without writing to it, so that the next push has to grow.
    s.set_len(start);
    s.push_byte('b');
    EXPECT_EQ(s.capacity(), WStr::MAX_LEN);
    EXPECT_EQ(s.len(), start + 1);
    // Only the unit just pushed is read; those before it were never written.
    EXPECT_EQ(s.at(start), 'b');
}

TEST(WStringLimits, LengthErrorsAndBounds) {
    try {
        WString::with_capacity(uint64_t{WStr::MAX_LEN} + 1, false);
        // Reached only if the call above returns, so a missing panic fails the test instead of
        // passing unnoticed.
        FAIL() << "no panic";
    } catch (const pennon::Panic& p) {
        // The reported length is the one requested, 2147483648, which is one above the limit.
        EXPECT_EQ(p.message(), "Too many code units in Pennon string (len = 2147483648)");
    }
    const WString s = narrow("abc");
    // Both indices lie within the three units; it is the start after the end that must panic.
    try {
        (void)s.as_wstr().slice(2, 1);
        FAIL() << "no panic";
    } catch (const pennon::Panic& p) {
        EXPECT_EQ(p.message(), "string indices out of bounds");
    }
    // One past the length fails both as an end and as a start.
    EXPECT_THROW((void)s.as_wstr().slice(0, 4), pennon::Panic);
    EXPECT_THROW((void)s.as_wstr().slice_from(4), pennon::Panic);
    EXPECT_EQ(units(s.as_wstr().slice(1, 3)), (std::vector<uint16_t>{'b', 'c'}));
    const WString w = wide("abc");
    // An empty slice keeps the width of its source, which matters because appending an empty wide
    // view widens a narrow string.
    EXPECT_TRUE(w.as_wstr().slice(1, 1).is_wide());
}

}  // namespace

}  // namespace buf_test
