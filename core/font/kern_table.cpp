/*
 * Indexes the subtables of a 'kern' table once, then answers pair lookups straight from the stored
 * bytes. parse walks the headers and keeps offsets for the usable subtables; lookup tries them in
 * file order through the reader for their format. Every reader checks its ranges against the
 * subtable's clipped end, so damaged data yields no value instead of a read past the bytes.
 */
#include "core/font/kern_table.hpp"

namespace pennon_font {
namespace {

// Big-endian reads without checks of their own: callers must ask has first.
struct Bytes {
    std::span<const std::uint8_t> b;
    // Subtracting after the first test avoids the wrap that at + n could suffer with huge values.
    bool has(std::size_t at, std::size_t n) const { return at <= b.size() && n <= b.size() - at; }
    std::uint8_t u8(std::size_t at) const { return b[at]; }
    std::uint16_t u16(std::size_t at) const { return static_cast<std::uint16_t>(b[at] << 8 | b[at + 1]); }
    std::int16_t i16(std::size_t at) const { return static_cast<std::int16_t>(u16(at)); }
    std::uint32_t u32(std::size_t at) const { return static_cast<std::uint32_t>(u16(at)) << 16 | u16(at + 2); }
};

}  // namespace

KernTable KernTable::parse(std::vector<std::uint8_t> bytes) {
    KernTable t;
    // The bytes are stored before the view is taken. Subtables hold offsets, not pointers, so they
    // stay valid when the table is moved.
    t.bytes_ = std::move(bytes);
    const Bytes b{t.bytes_};
    if (!b.has(0, 4)) return t;
    // The Microsoft header starts with a 16-bit version 0, so its first four bytes can't equal
    // this value.
    const bool apple = b.u32(0) == 0x00010000u;
    std::size_t pos;
    std::uint32_t count;
    if (apple) {
        if (!b.has(0, 8)) return t;
        count = b.u32(4);
        pos = 8;
    } else {
        if (b.u16(0) != 0) return t;
        count = b.u16(2);
        pos = 4;
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        Subtable s;
        s.start = pos;
        std::size_t length;
        bool horizontal;
        if (apple) {
            // A cut-off header ends the walk but keeps the subtables found so far.
            if (!b.has(pos, 8)) break;
            length = b.u32(pos);
            const std::uint16_t coverage = b.u16(pos + 4);
            // The flags have opposite senses: here a set bit means vertical, in the Microsoft
            // header a set bit means horizontal.
            horizontal = (coverage & 0x8000) == 0;
            s.format = static_cast<std::uint8_t>(coverage & 0xFF);
            s.body = pos + 8;
        } else {
            if (!b.has(pos, 6)) break;
            // For example, 10921 pairs need 14 + 65526 = 65540 bytes, which this field can only
            // store as 4.
            length = b.u16(pos + 2);
            const std::uint16_t coverage = b.u16(pos + 4);
            horizontal = (coverage & 1) != 0;
            s.format = static_cast<std::uint8_t>(coverage >> 8);
            s.body = pos + 6;
            // The 16-bit length of a large pair list overflows: count its pairs.
            if (s.format == 0 && b.has(s.body, 2)) length = std::max<std::size_t>(length, 6 + 8 + 6u * b.u16(s.body));
        }
        // A length shorter than the header, zero included, would put the next subtable inside this
        // one or never advance.
        if (length < s.body - s.start) break;
        // A length running past the table is clipped, so the part present can still be searched.
        s.end = std::min(b.b.size(), pos + length);
        if (horizontal && (s.format == 0 || s.format == 2 || s.format == 3)) t.subtables_.push_back(s);
        pos += length;
        if (pos >= b.b.size()) break;
    }
    return t;
}

// Binary search, which relies on the pairs being sorted by left glyph, then right.
std::optional<std::int32_t> KernTable::format0(const Subtable& s, std::uint16_t l, std::uint16_t r) const {
    const Bytes b{std::span<const std::uint8_t>(bytes_).first(s.end)};
    if (!b.has(s.body, 8)) return std::nullopt;
    const std::size_t pairs = b.u16(s.body);
    const std::size_t first = s.body + 8;
    // Whole pairs of 6 bytes that are really present; a larger stated count is cut to this.
    const std::size_t have = b.has(first, 0) ? (b.b.size() - first) / 6 : 0;
    // Equals the first four bytes of a pair read as one number: left 1 and right 2 give 65538.
    const std::uint32_t key = static_cast<std::uint32_t>(l) << 16 | r;
    std::size_t lo = 0;
    std::size_t hi = std::min(pairs, have);
    while (lo < hi) {
        const std::size_t mid = lo + (hi - lo) / 2;
        const std::uint32_t k = b.u32(first + mid * 6);
        if (k == key) return b.i16(first + mid * 6 + 4);
        if (k < key) lo = mid + 1;
        else hi = mid;
    }
    return std::nullopt;
}

std::optional<std::int32_t> KernTable::format2(const Subtable& s, std::uint16_t l, std::uint16_t r) const {
    // Cutting only the tail keeps offsets from the table's start valid.
    const Bytes b{std::span<const std::uint8_t>(bytes_).first(s.end)};
    if (!b.has(s.body, 8)) return std::nullopt;
    const std::size_t left_table = s.start + b.u16(s.body + 2);
    const std::size_t right_table = s.start + b.u16(s.body + 4);
    const std::size_t array = s.start + b.u16(s.body + 6);
    auto class_of = [&](std::size_t table, std::uint16_t glyph) -> std::optional<std::size_t> {
        if (!b.has(table, 4)) return std::nullopt;
        const std::uint16_t first = b.u16(table);
        const std::uint16_t n = b.u16(table + 2);
        // A glyph outside the range has no class, and so the pair has no value here.
        if (glyph < first || glyph - first >= n) return std::nullopt;
        const std::size_t at = table + 4 + 2u * (glyph - first);
        if (!b.has(at, 2)) return std::nullopt;
        return b.u16(at);
    };
    // Left classes are offsets of rows from the subtable's start, right
    // classes offsets within a row.
    auto lc = class_of(left_table, l);
    auto rc = class_of(right_table, r);
    if (!lc || !rc) return std::nullopt;
    // With the subtable at 4, left class 30 and right class 4, the value lies at 38. A sum landing
    // before the array would read header or class data as kerning, so it is refused.
    const std::size_t at = s.start + *lc + *rc;
    if (at < array || !b.has(at, 2)) return std::nullopt;
    return b.i16(at);
}

std::optional<std::int32_t> KernTable::format3(const Subtable& s, std::uint16_t l, std::uint16_t r) const {
    const Bytes b{std::span<const std::uint8_t>(bytes_).first(s.end)};
    if (!b.has(s.body, 6)) return std::nullopt;
    const std::size_t glyphs = b.u16(s.body);
    const std::size_t values = b.u8(s.body + 2);
    const std::size_t left_classes = b.u8(s.body + 3);
    const std::size_t right_classes = b.u8(s.body + 4);
    const std::size_t value_at = s.body + 6;
    const std::size_t left_at = value_at + 2 * values;
    const std::size_t right_at = left_at + glyphs;
    const std::size_t index_at = right_at + glyphs;
    // The index array comes last, so this one check also covers the value and class arrays before
    // it.
    if (l >= glyphs || r >= glyphs || !b.has(index_at, left_classes * right_classes)) return std::nullopt;
    const std::size_t lc = b.u8(left_at + l);
    const std::size_t rc = b.u8(right_at + r);
    if (lc >= left_classes || rc >= right_classes) return std::nullopt;
    // Rows are left classes: with 4 right classes, left 2 and right 1 pick entry 9.
    const std::size_t index = b.u8(index_at + lc * right_classes + rc);
    if (index >= values) return std::nullopt;
    return b.i16(value_at + 2 * index);
}

std::optional<std::int32_t> KernTable::lookup(std::uint16_t left, std::uint16_t right) const {
    for (const auto& s : subtables_) {
        std::optional<std::int32_t> v;
        switch (s.format) {
            case 0: v = format0(s, left, right); break;
            case 2: v = format2(s, left, right); break;
            case 3: v = format3(s, left, right); break;
            default: break;
        }
        // A stored value of 0 also counts as found and ends the search.
        if (v) return v;
    }
    return std::nullopt;
}

}  // namespace pennon_font
