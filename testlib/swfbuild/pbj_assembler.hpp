/*
 * Each public call of Kernel appends one record to `bytes` and returns the kernel, so a program is
 * a chain of calls and the order of the calls is the order of the records. The constexpr helpers
 * before it pack register, mask and swizzle fields into the plain integers those calls take.
 * Nothing is checked or patched later: if_, else_ and endif go out where they are called, so the
 * caller has to balance them.
 */
#pragma once
// Writes Pixel Bender kernel bytecode record by record, from the format's
// layout, for tests: little-endian fields, big-endian float constants.
#include <bit>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace pbj_asm {

// A register field: number in bits 0-14, bit 15 set for an int register.
constexpr std::uint16_t freg(std::uint16_t n) { return std::uint16_t(n & 0x7FFF); }
// Bit 15 of `n` is cleared before the int mark is set, so ireg(3) is 0x8003 and freg(3) is 0x0003.
constexpr std::uint16_t ireg(std::uint16_t n) { return std::uint16_t((n & 0x7FFF) | 0x8000); }

// Destination masks: bit 3 R, 2 G, 1 B, 0 A.
constexpr std::uint8_t R = 8, G = 4, B = 2, A = 1, RGBA = 15, RGB = 14, RG = 12;

// A swizzle byte from up to four channel numbers (0 R .. 3 A), first in the
// top bits.
constexpr std::uint8_t swz(unsigned c0, unsigned c1 = 0, unsigned c2 = 0, unsigned c3 = 0) {
    // Nothing is masked here, so each channel number must be 0 to 3 or it spills into its
    // neighbour's bits. swz(0, 1, 2, 3) gives 0x1B.
    return std::uint8_t(c0 << 6 | c1 << 4 | c2 << 2 | c3);
}
constexpr std::uint8_t IDENTITY = swz(0, 1, 2, 3);

// These values are written into records as they are. They count up from 1 (Float4 is 4, Int 8,
// String 12, Bool4 16), so an enumerator added in the middle would renumber those after it.
enum Type : std::uint8_t {
    Float = 1,
    Float2,
    Float3,
    Float4,
    Float2x2,
    Float3x3,
    Float4x4,
    Int,
    Int2,
    Int3,
    Int4,
    String,
    Bool,
    Bool2,
    Bool3,
    Bool4
};

struct Kernel {
    std::vector<std::uint8_t> bytes;

    Kernel& version(std::int32_t v) {
        u8(0xa5);
        u32(std::uint32_t(v));
        return *this;
    }
    // The text has a 16-bit length before it and no terminator, unlike the zero-ended strings that
    // str() writes.
    Kernel& name(const std::string& text) {
        u8(0xa4);
        u16(std::uint16_t(text.size()));
        bytes.insert(bytes.end(), text.begin(), text.end());
        return *this;
    }
    // Qualifier 1 input, 2 output; for a matrix type the mask is 2, 3 or 4.
    Kernel& param(std::uint8_t qualifier, Type type, std::uint16_t reg, std::uint8_t mask, const std::string& pname) {
        u8(0xa1);
        u8(qualifier);
        u8(type);
        u16(reg);
        u8(mask);
        str(pname);
        return *this;
    }
    Kernel& texture(std::uint8_t index, std::uint8_t channels, const std::string& tname) {
        u8(0xa3);
        u8(index);
        u8(channels);
        str(tname);
        return *this;
    }
    // The number of values is not checked against `type`; the caller passes as many as the type
    // has components, such as 3 for Float3.
    Kernel& meta_floats(Type type, const std::string& key, std::initializer_list<float> values, bool meta2 = false) {
        meta_head(type, key, meta2);
        for (float f : values) f32(f);
        return *this;
    }
    Kernel& meta_shorts(Type type, const std::string& key, std::initializer_list<std::int16_t> values,
                        bool meta2 = false) {
        meta_head(type, key, meta2);
        for (std::int16_t s : values) u16(std::uint16_t(s));
        return *this;
    }
    Kernel& meta_string(const std::string& key, const std::string& value, bool meta2 = false) {
        meta_head(String, key, meta2);
        str(value);
        return *this;
    }
    // An arithmetic record: `count` source channels (1-4) from the swizzle, or
    // a matrix operand of size 2-4 (`matrix`), with its own register forms.
    Kernel& op(std::uint8_t opcode, std::uint16_t dst, std::uint8_t mask, std::uint16_t src,
               std::uint8_t swizzle = IDENTITY, unsigned count = 4, unsigned matrix = 0) {
        u8(opcode);
        u16(dst);
        // The high nibble is the mask, bits 2-3 the matrix size less one and bits 0-1 the channel
        // count less one. Mask RGB with count 3 gives 0xE2; mask RGBA with matrix 4 gives 0xFC,
        // and `count` is then ignored.
        u8(std::uint8_t(mask << 4 | (matrix ? (matrix - 1) << 2 : 0) | (matrix ? 0 : (count - 1))));
        operand(src, matrix ? 0 : swizzle);
        u8(0);
        return *this;
    }
    Kernel& load_float(std::uint16_t dst, std::uint8_t mask, float value) {
        u8(0x32);
        u16(dst);
        u8(std::uint8_t(mask << 4));
        f32(value);
        return *this;
    }
    // Shares opcode 0x32 with load_float, so `dst` must come from ireg: its bit 15 is what marks
    // the constant as an int. The value is little-endian here.
    Kernel& load_int(std::uint16_t dst, std::uint8_t mask, std::int32_t value) {
        u8(0x32);
        u16(dst);
        u8(std::uint8_t(mask << 4));
        u32(std::uint32_t(value));
        return *this;
    }
    Kernel& sample(bool linear, std::uint16_t dst, std::uint8_t mask, std::uint16_t coord, std::uint8_t swizzle,
                   std::uint8_t tf) {
        u8(linear ? 0x31 : 0x30);
        u16(dst);
        u8(std::uint8_t(mask << 4));
        operand(coord, swizzle);
        u8(tf);
        return *this;
    }
    // Three operands, each padded to four bytes, make this record 16 bytes long where op() writes
    // 8.
    Kernel& select(std::uint16_t dst, std::uint8_t mask, std::uint16_t cond, std::uint8_t cond_swz, std::uint16_t a,
                   std::uint8_t a_swz, std::uint16_t b, std::uint8_t b_swz) {
        u8(0x33);
        u16(dst);
        u8(std::uint8_t(mask << 4));
        operand(cond, cond_swz);
        u8(0);
        operand(a, a_swz);
        u8(0);
        operand(b, b_swz);
        u8(0);
        return *this;
    }
    Kernel& if_(std::uint16_t cond, std::uint8_t swizzle) {
        // There is no destination, so zeros fill its register and mask bytes and the condition
        // stays where other records have their source.
        u8(0x34);
        u8(0);
        u16(0);
        operand(cond, swizzle);
        u8(0);
        return *this;
    }
    Kernel& else_() { return plain(0x35); }
    Kernel& endif() { return plain(0x36); }
    Kernel& nop() {
        u8(0);
        u32(0);
        u16(0);
        return *this;
    }

private:
    Kernel& plain(std::uint8_t opcode) {
        u8(opcode);
        for (int i = 0; i < 7; ++i) u8(0);
        return *this;
    }
    void meta_head(Type type, const std::string& key, bool meta2) {
        u8(meta2 ? 0xa2 : 0xa0);
        u8(type);
        str(key);
    }
    void operand(std::uint16_t reg, std::uint8_t swizzle) {
        u16(reg);
        u8(swizzle);
    }
    // The zero byte ends the string, so `s` must not hold one itself.
    void str(const std::string& s) {
        bytes.insert(bytes.end(), s.begin(), s.end());
        u8(0);
    }
    void u8(std::uint8_t v) { bytes.push_back(v); }
    void u16(std::uint16_t v) {
        u8(std::uint8_t(v));
        u8(std::uint8_t(v >> 8));
    }
    void u32(std::uint32_t v) {
        for (int i = 0; i < 4; ++i) u8(std::uint8_t(v >> (8 * i)));
    }
    // The highest byte goes first, the reverse of u32: 1.0f is written as 3F 80 00 00.
    void f32(float f) {
        std::uint32_t v = std::bit_cast<std::uint32_t>(f);
        for (int i = 3; i >= 0; --i) u8(std::uint8_t(v >> (8 * i)));
    }
};

}  // namespace pbj_asm
