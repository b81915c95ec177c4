#pragma once
// Decode tables of the inflater (internal to inflate.cpp and its tests).
//
// One 32-bit entry per table index, the index being the next stream bits:
//   bits 0-7    bits the entry takes: its code plus extra bits (a length or a
//               distance), or both codes of a literal pair
//   bits 8-11   the code's own length (the first literal's, for a pair); the
//               index bits of the subtable a pointer leads to
//   bit 12      subtable pointer (with kExceptional)
//   bit 13      kExceptional: subtable pointer, end of block or invalid code
//   bit 14      kPair: a second literal in bits 24-31
//   bit 15      kLiteral: the literal in bits 16-23
//   bits 16-31  the literal(s), the base of a length or a distance, a
//               subtable's first index, or kEndOfBlock for exceptional entries
#include <cstdint>

namespace swf::inflate::detail {

inline constexpr std::uint32_t kSubtable = 1u << 12;
inline constexpr std::uint32_t kExceptional = 1u << 13;
inline constexpr std::uint32_t kPair = 1u << 14;
inline constexpr std::uint32_t kLiteral = 1u << 15;
inline constexpr std::uint32_t kEndOfBlock = 1;

inline constexpr unsigned kLitlenBits = 11;
inline constexpr unsigned kDistBits = 8;
inline constexpr unsigned kCodeLenBits = 7;

// Main table plus room for every subtable a complete code can need (at most
// one per symbol, each of at most 2^(15 - main bits) entries).
inline constexpr unsigned kLitlenEntries = (1u << kLitlenBits) + 288 * (1u << (15 - kLitlenBits));
inline constexpr unsigned kDistEntries = (1u << kDistBits) + 32 * (1u << (15 - kDistBits));
inline constexpr unsigned kCodeLenEntries = 1u << kCodeLenBits;

enum class TableKind : std::uint8_t { CodeLengths, Litlen, Distances };

// Builds the table of `n` code lengths. False when they don't make a code
// zlib accepts: over-subscribed, or incomplete beyond a lone one-bit code
// (the code-length code must be complete).
bool build_table(TableKind kind, const std::uint8_t* lens, unsigned n, std::uint32_t* table);

// The tables of fixed-code blocks, built once.
const std::uint32_t* fixed_litlen();
const std::uint32_t* fixed_dist();

}  // namespace swf::inflate::detail
