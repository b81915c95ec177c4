// The word-at-a-time search of split's one-unit separator over narrow text.
#include "core/avm1/globals/split_fields.hpp"

#include <bit>
#include <cstring>

namespace pennon_core::avm1::globals {

namespace {

constexpr uint64_t kLow7 = 0x7F7F'7F7F'7F7F'7F7Full;

// The top bit of each byte of x that is zero, no other bit: exact for every
// byte, since no sum carries into the next byte.
inline uint64_t zero_bytes(uint64_t x) { return ~(((x & kLow7) + kLow7) | x | kLow7); }

}  // namespace

uint32_t narrow_field_ends(const uint8_t* units, uint32_t len, uint8_t unit, uint32_t limit, uint32_t* ends) {
    if constexpr (std::endian::native != std::endian::little) {
        return unit_field_ends(units, len, unit, limit, ends);
    } else {
        if (limit == 0) return 0;
        const uint64_t repeated = 0x0101'0101'0101'0101ull * unit;
        uint32_t n = 0;
        // The ends in the word of units at..; true once `limit` are found.
        const auto take = [&](uint64_t hits, uint32_t at) {
            for (; hits != 0; hits &= hits - 1) {
                ends[n++] = at + static_cast<uint32_t>(std::countr_zero(hits)) / 8;
                if (n == limit) return true;
            }
            return false;
        };
        uint32_t at = 0;
        for (; len - at >= 8; at += 8) {
            uint64_t word;
            std::memcpy(&word, units + at, 8);
            if (take(zero_bytes(word ^ repeated), at)) return n;
        }
        if (at < len) {
            const uint32_t left = len - at;
            uint64_t word = 0;
            if (len >= 8) {
                // The last eight units, those before `at` shifted out.
                std::memcpy(&word, units + len - 8, 8);
                word >>= (8 - left) * 8;
            } else {
                std::memcpy(&word, units, len);
            }
            // The bytes past the text are no units.
            if (take(zero_bytes(word ^ repeated) & ((uint64_t{1} << (left * 8)) - 1), at)) return n;
        }
        ends[n++] = len;
        return n;
    }
}

}  // namespace pennon_core::avm1::globals
