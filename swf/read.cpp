/*
 * Implements the out-of-line primitives and the bit-packed basic records of the SWF reader. Byte
 * reads advance the Reader's input directly. Bit-packed records instead work on a BitReader that
 * starts at the current byte, and finish_bits moves the Reader past the last byte touched once the
 * fields are read. A record that skips that call would leave the Reader at its own start.
 */
#include "swf/read.hpp"

#include <bit>

#include "base/try.hpp"

static_assert(std::endian::native == std::endian::little, "SWF reads assume a little-endian host");

namespace swf::read {

// Relies on the bits of bits_ below the first count_ being zero, since new bytes are merged with
// OR. The shifts in the read methods and the trimmed chunk here keep that true.
bool BitReader::refill(std::uint32_t need) {
    // Whole bytes that fit behind the buffered bits.
    std::uint32_t room = (64 - count_) / 8;
    std::uint64_t load;
    std::uint32_t take;
    if (input_.size() >= 8) [[likely]] {
        std::memcpy(&load, input_.data(), 8);
        // The load takes 8 bytes, but only those that fit are kept: with 5 bits buffered, room is
        // 7 and count_ becomes 61.
        take = room;
    } else {
        // Fewer than 8 bytes are left, so they go through a zeroed buffer to keep the load within
        // the input.
        std::uint8_t pad[8] = {};
        if (!input_.empty()) std::memcpy(pad, input_.data(), input_.size());
        std::memcpy(&load, pad, 8);
        take = std::min<std::uint32_t>(room, static_cast<std::uint32_t>(input_.size()));
    }
    // After the swap the first input byte is the most significant, as the bit order requires.
    load = std::byteswap(load);
    // With take at 0 the shifts below would be by 64 bits, which is undefined.
    if (take > 0) {
        std::uint32_t new_bits = take * 8;
        // Keep only the `take` leading bytes of the load, placed after the buffered bits.
        std::uint64_t chunk = new_bits == 64 ? load : (load >> (64 - new_bits)) << (64 - new_bits);
        bits_ |= count_ == 0 ? chunk : chunk >> count_;
        count_ += new_bits;
        input_ = input_.subspan(take);
    }
    return count_ >= need;
}

Result<float> Reader::read_f32() {
    auto raw = PENNON_TRY(read_u32());
    return std::bit_cast<float>(raw);
}

Result<double> Reader::read_f64() {
    auto raw = PENNON_TRY(read_u64());
    return std::bit_cast<double>(raw);
}

Result<types::Fixed8> Reader::read_fixed8() {
    auto raw = PENNON_TRY(read_i16());
    return types::Fixed8{raw};
}

Result<types::Fixed16> Reader::read_fixed16() {
    auto raw = PENNON_TRY(read_i32());
    return types::Fixed16{raw};
}

Result<std::uint32_t> Reader::read_encoded_u32() {
    std::uint32_t value = 0;
    for (int i = 0; i < 5; ++i) {
        auto byte = PENNON_TRY(read_u8());
        if (i < 4) {
            // Seven bits per byte, lowest group first: 0xAC 0x02 gives 44 + (2 << 7) = 300. A
            // clear top bit ends the number.
            value |= static_cast<std::uint32_t>(byte & 0x7F) << (7 * i);
            if ((byte & 0x80) == 0) break;
        } else {
            // The fifth byte gives all 8 bits; those beyond 32 fall away.
            value |= static_cast<std::uint32_t>(byte) << 28;
        }
    }
    return value;
}

Result<types::Color> Reader::read_rgb() {
    auto b = PENNON_TRY(read_slice(3));
    return types::Color{b[0], b[1], b[2], 255};
}

Result<types::Color> Reader::read_rgba() {
    auto b = PENNON_TRY(read_slice(4));
    return types::Color{b[0], b[1], b[2], b[3]};
}

std::expected<SwfStr, error::UnexpectedEof> Reader::read_str() {
    const void* nul = input_.empty() ? nullptr : std::memchr(input_.data(), 0, input_.size());
    if (nul == nullptr) return std::unexpected(error::UnexpectedEof{});
    auto len = static_cast<std::size_t>(static_cast<const std::uint8_t*>(nul) - input_.data());
    SwfStr s(input_.first(len));
    // Steps over the NUL as well, which the returned string leaves out.
    input_ = input_.subspan(len + 1);
    return s;
}

Result<types::Rectangle<types::Twips>> Reader::read_rectangle() {
    BitReader bits(input_);
    // One width serves all four fields. With 11 bits the record takes 5 + 44 = 49 bits, so
    // finish_bits moves on 7 bytes and drops 7 padding bits.
    auto nbits = PENNON_TRY(bits.read_ubits(5));
    types::Rectangle<types::Twips> r;
    r.x_min = PENNON_TRY(bits.read_sbits_twips(nbits));
    r.x_max = PENNON_TRY(bits.read_sbits_twips(nbits));
    r.y_min = PENNON_TRY(bits.read_sbits_twips(nbits));
    r.y_max = PENNON_TRY(bits.read_sbits_twips(nbits));
    finish_bits(bits);
    return r;
}

Result<types::Matrix> Reader::read_matrix() {
    BitReader bits(input_);
    types::Matrix m;
    if (PENNON_TRY(bits.read_bit())) {
        auto nbits = PENNON_TRY(bits.read_ubits(5));
        // The scale pair a and d comes first, then b and c. An absent pair keeps the defaults of
        // Matrix, while the translation is always present and is zero when its width is 0.
        m.a = types::Fixed16{PENNON_TRY(bits.read_sbits(nbits))};
        m.d = types::Fixed16{PENNON_TRY(bits.read_sbits(nbits))};
    }
    if (PENNON_TRY(bits.read_bit())) {
        auto nbits = PENNON_TRY(bits.read_ubits(5));
        m.b = types::Fixed16{PENNON_TRY(bits.read_sbits(nbits))};
        m.c = types::Fixed16{PENNON_TRY(bits.read_sbits(nbits))};
    }
    auto nbits = PENNON_TRY(bits.read_ubits(5));
    m.tx = PENNON_TRY(bits.read_sbits_twips(nbits));
    m.ty = PENNON_TRY(bits.read_sbits_twips(nbits));
    finish_bits(bits);
    return m;
}

Result<types::ColorTransform> Reader::read_color_transform(bool with_alpha) {
    BitReader bits(input_);
    // The add flag comes first, yet the multiply terms precede the add terms in the data.
    bool has_add = PENNON_TRY(bits.read_bit());
    bool has_mult = PENNON_TRY(bits.read_bit());
    auto nbits = PENNON_TRY(bits.read_ubits_ct<4>());
    types::ColorTransform ct;
    // The width field has 4 bits, so a term has at most 15 bits and the narrowing to 16 loses
    // nothing.
    auto fixed8 = [&](std::int32_t v) { return types::Fixed8{static_cast<std::int16_t>(v)}; };
    if (has_mult) {
        ct.r_multiply = fixed8(PENNON_TRY(bits.read_sbits(nbits)));
        ct.g_multiply = fixed8(PENNON_TRY(bits.read_sbits(nbits)));
        ct.b_multiply = fixed8(PENNON_TRY(bits.read_sbits(nbits)));
        if (with_alpha) ct.a_multiply = fixed8(PENNON_TRY(bits.read_sbits(nbits)));
    }
    if (has_add) {
        ct.r_add = static_cast<std::int16_t>(PENNON_TRY(bits.read_sbits(nbits)));
        ct.g_add = static_cast<std::int16_t>(PENNON_TRY(bits.read_sbits(nbits)));
        ct.b_add = static_cast<std::int16_t>(PENNON_TRY(bits.read_sbits(nbits)));
        if (with_alpha) ct.a_add = static_cast<std::int16_t>(PENNON_TRY(bits.read_sbits(nbits)));
    }
    finish_bits(bits);
    return ct;
}

}  // namespace swf::read
