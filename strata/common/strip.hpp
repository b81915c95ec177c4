#pragma once
// Sparse strips: runs of 4 x 4 tiles in one 4-pixel row with 16 coverage bytes
// per tile (pixel column 0 rows 0..3, then column 1, ...), plus fill-gap flags
// that mark the untouched span before a strip as fully covered.
#include <cstdint>
#include <vector>

namespace strata_common {

struct Strip {
    static constexpr std::uint32_t FILL_GAP_BIT = 0x8000'0000u;
    static constexpr std::uint32_t ALPHA_IDX_MASK = 0x7fff'ffffu;
    // Largest alpha index a strip can hold (31 bits).
    static constexpr std::uint64_t MAX_ALPHA_IDX = ALPHA_IDX_MASK;

    std::uint16_t x = 0;  // pixels, first tile of the strip
    std::uint16_t y = 0;  // pixels, a multiple of 4
    std::uint32_t packed_alpha_idx_fill_gap = 0;

    // Makes a strip; stops the program when the alpha index needs more than 31 bits.
    static Strip make(std::uint16_t x, std::uint16_t y, std::uint64_t alpha_idx, bool fill_gap);

    std::uint32_t alpha_idx() const { return packed_alpha_idx_fill_gap & ALPHA_IDX_MASK; }
    bool fill_gap() const { return (packed_alpha_idx_fill_gap & FILL_GAP_BIT) != 0; }
    // Tile row (y / 4).
    std::uint16_t strip_y() const { return static_cast<std::uint16_t>(y / 4); }
    bool is_sentinel() const { return x == 0xffff; }
    // The strip as one word: alpha index bits 0-30, fill gap bit 31, x bits
    // 32-47, y bits 48-63.
    std::uint64_t to_u64() const {
        return (std::uint64_t{y} << 48) | (std::uint64_t{x} << 32) | packed_alpha_idx_fill_gap;
    }
    friend bool operator==(const Strip&, const Strip&) = default;
};
static_assert(sizeof(Strip) == 8);

// What happens to a storage's strips before a path is added to it. Coverage
// bytes are never removed by the generator.
struct GenerationMode {
    enum class Kind : std::uint8_t { Replace, Append, ReplaceAfter };
    Kind kind = Kind::Replace;
    std::uint32_t n = 0;  // ReplaceAfter only

    static GenerationMode replace() { return {Kind::Replace, 0}; }
    static GenerationMode append() { return {Kind::Append, 0}; }
    static GenerationMode replace_after(std::uint32_t n) { return {Kind::ReplaceAfter, n}; }
    friend bool operator==(const GenerationMode&, const GenerationMode&) = default;
};

struct StripStorage {
    std::vector<Strip> strips;
    std::vector<std::uint8_t> alphas;  // 16 per tile: 4 per pixel column, rows 0..3
    GenerationMode generation_mode = GenerationMode::replace();

    void clear() {
        strips.clear();
        alphas.clear();
    }
    bool is_empty() const { return strips.empty() && alphas.empty(); }
    // Applies generation_mode to strips (alphas are kept).
    void apply_generation_mode();
};

// The sentinel that closes a strip list: x 65535, alpha index = alpha length.
Strip sentinel_strip(std::uint16_t y, std::uint64_t alpha_len);

}  // namespace strata_common
