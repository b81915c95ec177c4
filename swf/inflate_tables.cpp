#include "swf/inflate_tables.hpp"

#include <algorithm>
#include <array>
#include <cstring>

namespace swf::inflate::detail {

namespace {

constexpr std::uint16_t kLengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                           31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::uint8_t kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                           2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::uint16_t kDistBase[30] = {1,    2,    3,    4,    5,    7,    9,    13,    17,    25,
                                         33,   49,   65,   97,   129,  193,  257,  385,   513,   769,
                                         1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr std::uint8_t kDistExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                         6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

// Codes left out of an incomplete code, as zlib has them: one bit long.
constexpr std::uint32_t kInvalid = kExceptional | 1 | (1 << 8);

std::uint32_t entry_for(TableKind kind, unsigned sym, unsigned len) {
    const std::uint32_t code = len | (len << 8);
    switch (kind) {
        case TableKind::CodeLengths: return code | (sym << 16);
        case TableKind::Litlen:
            if (sym < 256) return code | kLiteral | (sym << 16);
            if (sym == 256) return code | kExceptional | (kEndOfBlock << 16);
            if (sym < 286) {
                const unsigned i = sym - 257;
                return (len + kLengthExtra[i]) | (len << 8) | (std::uint32_t{kLengthBase[i]} << 16);
            }
            return code | kExceptional;  // 286 and 287 exist only in the fixed code
        case TableKind::Distances:
            if (sym < 30) return (len + kDistExtra[sym]) | (len << 8) | (std::uint32_t{kDistBase[sym]} << 16);
            return code | kExceptional;  // 30 and 31, likewise
    }
    return kInvalid;
}

unsigned main_bits(TableKind kind) {
    switch (kind) {
        case TableKind::CodeLengths: return kCodeLenBits;
        case TableKind::Litlen: return kLitlenBits;
        case TableKind::Distances: return kDistBits;
    }
    return kCodeLenBits;
}

constexpr std::array<std::uint8_t, 256> kReversedBytes = [] {
    std::array<std::uint8_t, 256> t{};
    for (unsigned i = 0; i < 256; ++i) {
        unsigned r = 0;
        for (unsigned b = 0; b < 8; ++b) r |= ((i >> b) & 1) << (7 - b);
        t[i] = static_cast<std::uint8_t>(r);
    }
    return t;
}();

// The low `len` bits of `code` in reverse order (len at most 15).
unsigned reverse_bits(unsigned code, unsigned len) {
    const unsigned r = (unsigned{kReversedBytes[code & 0xFF]} << 8) | kReversedBytes[(code >> 8) & 0xFF];
    return r >> (16 - len);
}

// Entries that hold one literal and leave room for a second in their index
// bits become pairs: the index's bits past the first code are the second
// code's start, whose own entry says whether all of it is there.
void join_literal_pairs(std::uint32_t* table) {
    constexpr unsigned size = 1u << kLitlenBits;
    for (unsigned i = 0; i < size; ++i) {
        const std::uint32_t e = table[i];
        if (!(e & kLiteral)) continue;
        const unsigned first = e & 0xFF;
        if (first >= kLitlenBits) continue;
        // Entries below i may already be pairs; their first literal is theirs.
        const std::uint32_t next = table[i >> first];
        if (!(next & kLiteral)) continue;
        const unsigned second = (next >> 8) & 0xF;
        if (first + second > kLitlenBits) continue;
        table[i] = (first + second) | (first << 8) | kLiteral | kPair | (e & 0x00FF0000u) | ((next & 0x00FF0000u) << 8);
    }
}

}  // namespace

bool build_table(TableKind kind, const std::uint8_t* lens, unsigned n, std::uint32_t* table) {
    unsigned count[16] = {};
    for (unsigned i = 0; i < n; ++i) ++count[lens[i]];
    count[0] = 0;
    unsigned max = 15;
    while (max > 0 && count[max] == 0) --max;
    const unsigned bits = main_bits(kind);
    const unsigned size = 1u << bits;
    if (max == 0) {
        // No codes at all. zlib takes that: a distance code may be empty (a
        // block of literals), any use being an invalid code; an empty
        // code-length code reads every length as 0, one bit each.
        if (kind == TableKind::Litlen) return false;
        std::fill(table, table + size, kind == TableKind::Distances ? kInvalid : entry_for(kind, 0, 1));
        return true;
    }
    int left = 1;
    for (unsigned len = 1; len <= 15; ++len) {
        left = (left << 1) - static_cast<int>(count[len]);
        if (left < 0) return false;  // over-subscribed
    }
    if (left > 0 && (kind == TableKind::CodeLengths || max != 1))
        return false;  // incomplete: zlib takes that only for a single one-bit code

    // Symbols in canonical order: by code length, then by symbol.
    unsigned start[17] = {};
    for (unsigned len = 1; len <= 15; ++len) start[len + 1] = start[len] + count[len];
    std::array<std::uint16_t, 288> sorted;
    {
        unsigned at[16];
        std::copy(start, start + 16, at);
        for (unsigned sym = 0; sym < n; ++sym)
            if (lens[sym] != 0) sorted[at[lens[sym]]++] = static_cast<std::uint16_t>(sym);
    }

    // The main table grows by doubling: after the codes of one length are in
    // place, the table so far is copied above itself, which repeats every
    // shorter code at each index its bits leave free. The two first entries
    // start out invalid (all an incomplete code leaves empty).
    table[0] = table[1] = kInvalid;
    unsigned code = 0, i = 0;
    unsigned shortest_literal = 16;
    for (unsigned len = 1; len <= bits; ++len) {
        if (len > 1) std::memcpy(table + (1u << (len - 1)), table, sizeof(std::uint32_t) << (len - 1));
        for (; i < start[len + 1]; ++i, ++code) {
            const unsigned sym = sorted[i];
            if (sym < 256 && len < shortest_literal) shortest_literal = len;
            table[reverse_bits(code, len)] = entry_for(kind, sym, len);
        }
        code <<= 1;
    }
    if (i < start[16]) {
        // A subtable under each prefix of longer codes, as deep as its longest.
        std::array<std::uint16_t, 288> reversed;
        std::array<std::uint8_t, 1u << kLitlenBits> sub_len{};
        const unsigned first_long = i;
        for (unsigned len = bits + 1; len <= 15; ++len) {
            for (; i < start[len + 1]; ++i, ++code) {
                const unsigned r = reverse_bits(code, len);
                reversed[i] = static_cast<std::uint16_t>(r);
                const unsigned prefix = r & (size - 1);
                sub_len[prefix] = static_cast<std::uint8_t>(std::max<unsigned>(sub_len[prefix], len - bits));
            }
            code <<= 1;
        }
        std::array<std::uint16_t, 1u << kLitlenBits> sub_start;
        unsigned next = size;
        for (unsigned p = 0; p < size; ++p) {
            if (sub_len[p] == 0) continue;
            sub_start[p] = static_cast<std::uint16_t>(next);
            table[p] = kExceptional | kSubtable | (unsigned{sub_len[p]} << 8) | (next << 16);
            next += 1u << sub_len[p];
        }
        for (unsigned k = first_long; k < start[16]; ++k) {
            const unsigned sym = sorted[k], len = lens[sym];
            const unsigned r = reversed[k];
            const unsigned prefix = r & (size - 1);
            const unsigned sub = 1u << sub_len[prefix];
            const std::uint32_t e = entry_for(kind, sym, len);
            for (unsigned j = r >> bits; j < sub; j += 1u << (len - bits)) table[sub_start[prefix] + j] = e;
        }
    }
    // Pairs need two literal codes within the main bits.
    if (kind == TableKind::Litlen && 2 * shortest_literal <= kLitlenBits) join_literal_pairs(table);
    return true;
}

namespace {

struct FixedTables {
    std::array<std::uint32_t, kLitlenEntries> litlen{};
    std::array<std::uint32_t, kDistEntries> dist{};
    FixedTables() {
        std::uint8_t lens[288];
        std::fill(lens, lens + 144, 8);
        std::fill(lens + 144, lens + 256, 9);
        std::fill(lens + 256, lens + 280, 7);
        std::fill(lens + 280, lens + 288, 8);
        build_table(TableKind::Litlen, lens, 288, litlen.data());
        std::fill(lens, lens + 32, 5);
        build_table(TableKind::Distances, lens, 32, dist.data());
    }
};

const FixedTables& fixed() {
    static const FixedTables tables;
    return tables;
}

}  // namespace

const std::uint32_t* fixed_litlen() { return fixed().litlen.data(); }
const std::uint32_t* fixed_dist() { return fixed().dist.data(); }

}  // namespace swf::inflate::detail
