#pragma once
// A font file's 'kern' table read from its bytes, in place: the Microsoft
// and the Apple headers, horizontal subtables of formats 0 (sorted pairs),
// 2 (class tables over a value array) and 3 (class bytes and an index array).
// State tables (format 1) and vertical subtables give nothing.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace pennon_font {

class KernTable {
public:
    // Whatever the bytes hold: a table that does not read has no subtables.
    static KernTable parse(std::vector<std::uint8_t> bytes);

    // A horizontal subtable that is not a state table exists.
    bool might_have_kerning() const noexcept { return !subtables_.empty(); }
    // The first horizontal subtable's value for the pair, in font units.
    std::optional<std::int32_t> lookup(std::uint16_t left, std::uint16_t right) const;

private:
    struct Subtable {
        std::uint8_t format = 0;
        // The subtable, header included; offsets of format 2 count from here.
        std::size_t start = 0;
        std::size_t end = 0;
        std::size_t body = 0;  // first byte after the header
    };
    std::optional<std::int32_t> format0(const Subtable& s, std::uint16_t l, std::uint16_t r) const;
    std::optional<std::int32_t> format2(const Subtable& s, std::uint16_t l, std::uint16_t r) const;
    std::optional<std::int32_t> format3(const Subtable& s, std::uint16_t l, std::uint16_t r) const;

    std::vector<std::uint8_t> bytes_;
    std::vector<Subtable> subtables_;
};

}  // namespace pennon_font
