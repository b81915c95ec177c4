/*
 * Packs AGAL operands into 32-bit and 64-bit words and appends them to a byte stream. dest, src,
 * src_indirect and sampler each build one operand; Program writes a 7-byte header when constructed
 * and then 24 bytes for each op, so n instructions take 7 + 24n bytes.
 */
#pragma once
// Writes AGAL bytecode field by field, from the format's bit layout, for tests
// of the translator and of the Stage3D context.
#include "render/agal_ir/agal_types.hpp"

#include <cstdint>
#include <vector>

namespace agal_test {

using agal_ir::RegisterType;

inline constexpr std::uint8_t XYZW = 0xF;

inline std::uint32_t dest(RegisterType t, std::uint16_t n, std::uint8_t mask = XYZW) {
    return std::uint32_t(n) | std::uint32_t(mask) << 16 | std::uint32_t(t) << 24;
}

// The default swizzle 0xE4 leaves components in place: swz(0, 1, 2, 3) is 0 | 4 | 32 | 192 = 0xE4.
inline std::uint64_t src(RegisterType t, std::uint16_t n, std::uint8_t swizzle = 0xE4) {
    return std::uint64_t(n) | std::uint64_t(swizzle) << 24 | std::uint64_t(t) << 32;
}

inline std::uint64_t src_indirect(RegisterType index_type, std::uint16_t index_reg, unsigned select,
                                  std::uint8_t offset, RegisterType t = RegisterType::Constant,
                                  std::uint8_t swizzle = 0xE4) {
    // Bit 63 marks the operand as indirect. The register number field then holds the index
    // register, and select picks which of its components is used.
    return std::uint64_t(index_reg) | std::uint64_t(offset) << 16 | std::uint64_t(swizzle) << 24 |
           std::uint64_t(t) << 32 | std::uint64_t(index_type) << 40 | std::uint64_t(select & 3) << 48 |
           std::uint64_t(1) << 63;
}

// Each setting has four bits, so a value above 15 would spill into the next field. The parameters
// are not in bit order: wrapping lies below mipmap and filter.
inline std::uint64_t sampler(std::uint16_t n, unsigned dimension = 0, unsigned filter = 0, unsigned mipmap = 0,
                             unsigned wrapping = 0, RegisterType t = RegisterType::Sampler) {
    return std::uint64_t(n) | std::uint64_t(t) << 32 | std::uint64_t(dimension) << 44 | std::uint64_t(wrapping) << 52 |
           std::uint64_t(mipmap) << 56 | std::uint64_t(filter) << 60;
}

// Swizzle byte from four component numbers.
constexpr std::uint8_t swz(unsigned x, unsigned y, unsigned z, unsigned w) {
    return std::uint8_t(x | y << 2 | z << 4 | w << 6);
}

struct Program {
    std::vector<std::uint8_t> bytes;

    explicit Program(agal_ir::ShaderType type, std::uint32_t version = 1) {
        bytes = {0xA0};
        put32(version);
        bytes.push_back(0xA1);
        bytes.push_back(std::uint8_t(type));
    }
    // Operands left out are written as zeros, which keeps the instruction length fixed.
    Program& op(std::uint32_t opcode, std::uint32_t d = 0, std::uint64_t s1 = 0, std::uint64_t s2 = 0) {
        put32(opcode);
        put32(d);
        put64(s1);
        put64(s2);
        return *this;
    }
    Program& op(agal_ir::Opcode opcode, std::uint32_t d = 0, std::uint64_t s1 = 0, std::uint64_t s2 = 0) {
        return op(std::uint32_t(opcode), d, s1, s2);
    }

private:
    // Low byte first; put64 likewise writes its low half first.
    void put32(std::uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes.push_back(std::uint8_t(v >> (8 * i)));
    }
    void put64(std::uint64_t v) {
        put32(std::uint32_t(v));
        put32(std::uint32_t(v >> 32));
    }
};

}  // namespace agal_test
