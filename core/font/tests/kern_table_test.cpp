/*
 * Tests KernTable on tables assembled byte by byte, so each layout and edge case is under the
 * test's control. Out appends big-endian numbers; pairs, classes and class_bytes build subtable
 * bodies of formats 0, 2 and 3, and ms or apple wraps them in one of the two header styles. The
 * tests parse the result, look up one or two glyph pairs, and in the table of cases also compare
 * might_have_kerning.
 */
#include "core/font/kern_table.hpp"

#include <gtest/gtest.h>

namespace pennon_font::kern_table_test {
namespace {

// Byte writer whose methods return the object itself, so that fields can be chained in the order
// they appear in the table.
struct Out {
    std::vector<std::uint8_t> b;
    Out& u8(unsigned v) {
        b.push_back(static_cast<std::uint8_t>(v));
        return *this;
    }
    // High byte first. Bits above the sixteenth are dropped by u8, which
    // LongPairListsPastTheLengthField depends on.
    Out& u16(unsigned v) { return u8(v >> 8).u8(v); }
    // Negative values are stored as two's complement: -40 is written as FF D8.
    Out& i16(int v) { return u16(static_cast<std::uint16_t>(v)); }
    Out& u32(std::uint32_t v) { return u16(v >> 16).u16(v & 0xFFFF); }
    Out& bytes(const std::vector<std::uint8_t>& v) {
        b.insert(b.end(), v.begin(), v.end());
        return *this;
    }
};

// Body of a format 0 subtable: sorted pairs.
std::vector<std::uint8_t> pairs(std::vector<std::tuple<unsigned, unsigned, int>> p) {
    Out o;
    // The pair count, then three search fields left at zero, so a lookup has to work without their
    // help. Pairs must be passed in ascending order, as nothing sorts them here.
    o.u16(static_cast<unsigned>(p.size())).u16(0).u16(0).u16(0);
    for (auto [l, r, v] : p) o.u16(l).u16(r).i16(v);
    return o.b;
}

// Microsoft header; each subtable (coverage, body).
std::vector<std::uint8_t> ms(std::vector<std::pair<unsigned, std::vector<std::uint8_t>>> subtables) {
    Out o;
    // Each subtable follows with a 6-byte header of version, length and coverage, the length
    // counting the header. Coverage has the format in its high byte and the horizontal flag in bit
    // 0, so 0x0201 is horizontal format 2.
    o.u16(0).u16(static_cast<unsigned>(subtables.size()));
    for (auto& [coverage, body] : subtables)
        o.u16(0).u16(static_cast<unsigned>(6 + body.size())).u16(coverage).bytes(body);
    return o.b;
}

std::vector<std::uint8_t> apple(std::vector<std::pair<unsigned, std::vector<std::uint8_t>>> subtables) {
    Out o;
    // Version and count take 32 bits here, and subtable headers take 8 bytes with a 32-bit length.
    // The format is in the low byte of coverage, and 0x8000 marks vertical kerning.
    o.u32(0x00010000).u32(static_cast<std::uint32_t>(subtables.size()));
    for (auto& [coverage, body] : subtables)
        o.u32(static_cast<std::uint32_t>(8 + body.size())).u16(coverage).u16(0).bytes(body);
    return o.b;
}

// Format 2 body for one header of `header` bytes: left glyphs 10-11 in rows
// 0 and 1, right glyphs 20-21 in columns 0 and 1, values v[row][col].
std::vector<std::uint8_t> classes(std::size_t header, int v00, int v01, int v10, int v11) {
    // Offsets count from the start of the subtable, header included. With a 6-byte header the left
    // classes are at 14, the right classes at 22 and the values at 30.
    const unsigned left_at = static_cast<unsigned>(header + 8);
    const unsigned right_at = left_at + 8;
    const unsigned array_at = right_at + 8;
    Out o;
    o.u16(4).u16(left_at).u16(right_at).u16(array_at);
    o.u16(10).u16(2).u16(array_at).u16(array_at + 4);  // row offsets from the subtable start
    o.u16(20).u16(2).u16(0).u16(2);                    // column offsets within a row
    // A value is found at row offset plus column offset. For left 11 and right 20 under a 6-byte
    // header that is 34 + 0, the third value, v10.
    o.i16(v00).i16(v01).i16(v10).i16(v11);
    return o.b;
}

// Format 3 body: glyphs 0-3, left classes {0,1,1,0}, right {1,0,0,1}.
std::vector<std::uint8_t> class_bytes() {
    Out o;
    // Four glyphs, three values, two left classes, two right classes and a zero flags byte.
    o.u16(4).u8(3).u8(2).u8(2).u8(0);
    o.i16(0).i16(-50).i16(70);
    o.u8(0).u8(1).u8(1).u8(0);
    o.u8(1).u8(0).u8(0).u8(1);
    // Left 1 and right 1 have classes 1 and 0, so index[2] = 2 picks the value 70. Left 0 and
    // right 1 have classes 0 and 0 and pick value 0, which is a found pair with no offset.
    o.u8(0).u8(1).u8(2).u8(0);  // index[left * 2 + right]
    return o.b;
}

TEST(KernTable, FormatsAndHeaders) {
    struct Case {
        const char* what;
        std::vector<std::uint8_t> table;
        unsigned left, right;
        // Empty means that no usable subtable covers the pair, which is distinct from a covered
        // pair with value 0.
        std::optional<std::int32_t> value;
        // True once the table has a horizontal subtable of a supported format, even if the pair
        // asked for is absent.
        bool might;
    };
    const auto f0 = pairs({{1, 2, -40}, {1, 5, 12}, {3, 1, 7}});
    const std::vector<Case> cases = {
        {"ms format 0", ms({{0x0001, f0}}), 1, 5, 12, true},
        {"ms format 0 absent", ms({{0x0001, f0}}), 2, 1, std::nullopt, true},
        {"ms vertical only", ms({{0x0000, f0}}), 1, 5, std::nullopt, false},
        {"ms vertical then horizontal", ms({{0x0000, pairs({{1, 5, 99}})}, {0x0001, f0}}), 1, 5, 12, true},
        {"first subtable with the pair wins", ms({{0x0001, pairs({{1, 5, -3}})}, {0x0001, f0}}), 1, 5, -3, true},
        {"later subtable when the first lacks it", ms({{0x0001, pairs({{9, 9, 1}})}, {0x0001, f0}}), 3, 1, 7, true},
        {"ms format 2", ms({{0x0201, classes(6, 1, -2, 3, -4)}}), 11, 20, 3, true},
        {"ms format 2 outside the classes", ms({{0x0201, classes(6, 1, -2, 3, -4)}}), 12, 20, std::nullopt, true},
        {"state table", ms({{0x0101, f0}}), 1, 5, std::nullopt, false},
        {"apple format 0", apple({{0x0000, f0}}), 1, 2, -40, true},
        {"apple vertical", apple({{0x8000, f0}}), 1, 2, std::nullopt, false},
        {"apple format 2", apple({{0x0002, classes(8, 1, -2, 3, -4)}}), 10, 21, -2, true},
        {"apple format 3", apple({{0x0003, class_bytes()}}), 1, 1, 70, true},
        {"apple format 3 zero class", apple({{0x0003, class_bytes()}}), 0, 1, 0, true},
        {"apple format 3 past the glyphs", apple({{0x0003, class_bytes()}}), 4, 0, std::nullopt, true},
        {"truncated", std::vector<std::uint8_t>{0, 0, 0}, 1, 5, std::nullopt, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto t = KernTable::parse(c.table);
        EXPECT_EQ(t.might_have_kerning(), c.might);
        EXPECT_EQ(t.lookup(static_cast<std::uint16_t>(c.left), static_cast<std::uint16_t>(c.right)), c.value);
    }
}

// A list of pairs longer than the 16-bit length field can say.
TEST(KernTable, LongPairListsPastTheLengthField) {
    std::vector<std::tuple<unsigned, unsigned, int>> many;
    // Dividing and taking the remainder by 100 yields the pairs in sorted order, each of them
    // once.
    for (unsigned i = 0; i < 12000; ++i) many.emplace_back(i / 100, i % 100, static_cast<int>(i % 500) - 250);
    // The subtable takes 6 + 8 + 12000 * 6 = 72014 bytes, but its length field keeps only 72014 -
    // 65536 = 6478. The pair count still fits in 16 bits.
    auto table = ms({{0x0001, pairs(many)}});
    auto t = KernTable::parse(table);
    // The last pair lies far beyond the stored length, so finding its value, 249, shows that the
    // list was not cut there.
    EXPECT_EQ(t.lookup(119, 99), (11999 % 500) - 250);
    EXPECT_EQ(t.lookup(0, 1), 1 - 250);
}

}  // namespace
}  // namespace pennon_font::kern_table_test
