/*
 * Builds test input in memory by appending encoded fields to one byte vector; each call returns
 * the same object, so chained calls lay out the fields in file order.
 */
#pragma once
// Test support: writes the fields of an ABC file.
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace bytecode_test {

struct AbcBytes {
    std::vector<std::uint8_t> bytes;

    AbcBytes& u8(std::uint8_t v) {
        bytes.push_back(v);
        return *this;
    }
    AbcBytes& raw(std::initializer_list<std::uint8_t> v) {
        bytes.insert(bytes.end(), v);
        return *this;
    }
    // Writes seven bits per byte, lowest first: 300 becomes 0xAC, 0x02. Zero still takes one byte.
    AbcBytes& u30(std::uint32_t v) {
        do {
            std::uint8_t b = v & 0x7F;
            v >>= 7;
            if (v) b |= 0x80;
            bytes.push_back(b);
        } while (v);
        return *this;
    }
    AbcBytes& str(std::string_view s) {
        u30(static_cast<std::uint32_t>(s.size()));
        bytes.insert(bytes.end(), s.begin(), s.end());
        return *this;
    }
    // Minor 16, major 46.
    AbcBytes& version() { return raw({16, 0, 46, 0}); }
    // n zero counts.
    AbcBytes& zeros(int n) {
        for (int i = 0; i < n; ++i) u8(0);
        return *this;
    }
};

}  // namespace bytecode_test
