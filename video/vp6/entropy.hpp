#pragma once
// The two readers of VP6 data: the bool decoder, which reads every syntax
// element at an 8-bit probability, and the most-significant-bit-first bit reader
// of raw header bits and Huffman-coded coefficients.
#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>

#include "base/try.hpp"
#include "video/vp6/error.hpp"

namespace vp6_duck {

using vp6_core::DecoderError;

// The bool decoder's state, as the per-level block decoders take it.
struct BoolState {
    const std::uint8_t* src = nullptr;
    const std::uint8_t* end = nullptr;
    std::uint64_t value = 0;
    std::uint32_t range = 255;
    std::int32_t count = 0;
};

class BoolCoder {
public:
    // Fewer than 4 bytes is ShortData.
    static std::expected<BoolCoder, DecoderError> make(std::span<const std::uint8_t> src) {
        if (src.size() < 4) return std::unexpected(DecoderError::ShortData);
        BoolCoder c;
        c.src_ = src.data();
        c.end_ = src.data() + src.size();
        c.count_ = -8;
        c.fill();
        return c;
    }

#include "video/vp6/bool_ops.inc"

    bool read_bool() { return read_with_prob(128); }
    std::uint32_t read_bits(int n) {
        std::uint32_t v = 0;
        for (int i = 0; i < n; ++i) v = (v << 1) | static_cast<std::uint32_t>(read_bool());
        return v;
    }
    std::uint8_t read_probability() {
        const std::uint32_t v = read_bits(7);
        return v == 0 ? 1 : static_cast<std::uint8_t>(v << 1);
    }
    BoolState state() const { return {src_, end_, value_, range_, count_}; }
    void set_state(const BoolState& s) {
        src_ = s.src;
        end_ = s.end;
        value_ = s.value;
        range_ = s.range;
        count_ = s.count;
    }
    void advance_bytes(std::size_t n) {
        for (std::size_t i = 0; i < n; ++i) {
            value_ <<= 8;
            count_ -= 8;
            if (count_ < 0) fill();
        }
    }

private:
    const std::uint8_t* src_ = nullptr;
    const std::uint8_t* end_ = nullptr;
    std::uint64_t value_ = 0;
    std::uint32_t range_ = 255;
    std::int32_t count_ = 0;
};

class BitReader {
public:
    explicit BitReader(std::span<const std::uint8_t> src) : src_(src) {}

    // n up to 32; past the end is ShortData.
    [[gnu::always_inline]] std::expected<std::uint32_t, DecoderError> read(int n) {
        if (n == 0) return 0u;
        if (!fill(n)) return std::unexpected(DecoderError::ShortData);
        const std::uint32_t v = static_cast<std::uint32_t>(cache_ >> (64 - n));
        cache_ <<= n;
        bits_ -= n;
        return v;
    }
    // The next 16 bits, zeros past the end.
    [[gnu::always_inline]] std::uint32_t peek16() {
        fill(16);
        return static_cast<std::uint32_t>(cache_ >> 48);
    }
    [[gnu::always_inline]] std::expected<void, DecoderError> skip(int n) {
        if (!fill(n)) return std::unexpected(DecoderError::ShortData);
        cache_ <<= n;
        bits_ -= n;
        return {};
    }

private:
    // Tops the cache up; false when fewer than n bits remain.
    [[gnu::always_inline]] bool fill(int n) {
        if (bits_ >= n) return true;
        if (src_.size() - pos_ >= 8) [[likely]] {
            // One load tops the cache up to 56 bits or more: the bits below
            // the whole bytes taken are those the next fill puts there again.
            std::uint64_t next;
            __builtin_memcpy(&next, src_.data() + pos_, 8);
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
            next = __builtin_bswap64(next);
#endif
            cache_ |= next >> bits_;
            const int bytes = (63 - bits_) >> 3;
            pos_ += static_cast<std::size_t>(bytes);
            bits_ += 8 * bytes;
            return bits_ >= n;
        }
        while (bits_ <= 56 && pos_ < src_.size()) {
            cache_ |= std::uint64_t{src_[pos_++]} << (56 - bits_);
            bits_ += 8;
        }
        return bits_ >= n;
    }

    std::span<const std::uint8_t> src_;
    std::size_t pos_ = 0;
    std::uint64_t cache_ = 0;
    int bits_ = 0;
};

// A Huffman code of 12 (tokens) or 9 (zero runs) symbols.
struct VP6Huff {
    std::uint16_t codes[12] = {};
    std::uint8_t lengths[12] = {};
    std::uint8_t symbols = 0;
    // By the next 8 bits: length << 8 | symbol for codes of up to 8 bits, 0
    // where the code is longer.
    std::uint16_t fast[256] = {};

    // Weights 1..255, 12 or 9 of them.
    void build(std::span<const std::uint8_t> weights);
};

// A code longer than 8 bits starting `peek` (the reader's next 16 bits), as
// length << 8 | symbol; 0 where none does. On values, so that a reader held
// in registers stays there.
std::uint16_t huff_long(std::uint32_t peek, const VP6Huff& tree);

// The symbol whose code starts the reader's next bits.
[[gnu::always_inline]] inline std::expected<int, DecoderError> read_huff(BitReader& br, const VP6Huff& tree) {
    const std::uint32_t peek = br.peek16();
    std::uint16_t e = tree.fast[peek >> 8];
    if (e == 0) [[unlikely]] {
        e = huff_long(peek, tree);
        if (e == 0) return std::unexpected(DecoderError::InvalidData);
    }
    PENNON_TRY_VOID(br.skip(e >> 8));
    return e & 0xFF;
}

}  // namespace vp6_duck
