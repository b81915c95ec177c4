/*
 * Feeds hand-assembled AGAL bytecode to the parser and checks both what it refuses and what it
 * decodes. A table pairs byte strings with the exact error expected, or with a marker meaning the
 * bytes must parse, and a single loop runs them. Two further tests check the decoded fields of a
 * valid program and the debug text of masks and errors, which the table's failure messages rely
 * on. The helpers below build the bytes and the expected errors, so a table row stays short.
 */
#include "render/agal_ir/parse.hpp"
#include "swfbuild/agal_assembler.hpp"

#include <gtest/gtest.h>

namespace parse_test {

namespace {

using namespace agal_test;
using agal_ir::AgalError;
using agal_ir::Opcode;
using agal_ir::ShaderType;
using K = AgalError::Kind;
using R = RegisterType;

const auto V = ShaderType::Vertex;
const auto F = ShaderType::Fragment;

// Builds the seven header bytes by hand, version in little-endian order, so that a row can spoil
// one field at a time. Version 3 gives the bytes 3, 0, 0, 0 between magic and marker.
std::vector<std::uint8_t> header(std::uint8_t magic, std::uint32_t version, std::uint8_t marker, std::uint8_t type) {
    return {magic,
            std::uint8_t(version),
            std::uint8_t(version >> 8),
            std::uint8_t(version >> 16),
            std::uint8_t(version >> 24),
            marker,
            type};
}

// A valid header for the stage followed by a single token, so an error in that token is reported
// at token 1. The raw opcode number lets a row use codes that the Opcode enum may not name.
std::vector<std::uint8_t> one(ShaderType type, std::uint32_t opcode, std::uint32_t d, std::uint64_t s1,
                              std::uint64_t s2 = 0) {
    return Program(type).op(opcode, d, s1, s2).bytes;
}

// The operands used where a row is not about operands: both are valid in either stage, so they
// cause no error of their own.
const std::uint32_t T0 = dest(R::Temporary, 0);
const std::uint64_t C0 = src(R::Constant, 0);

struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    AgalError want;  // kind EmptyProgram with token 99 means "parses"
};

// The marker for "must parse". The loop looks at token 99 alone, so no row may expect a real
// failure at that token; the kind here is never compared.
AgalError parses() { return AgalError{K::EmptyProgram, 0, 99}; }
// Tokens count from 1 after the header. In the operand errors below, 1 is the first source and 2
// the second; errors that name no operand leave it 0. The offending opcode goes into `value`.
AgalError at(K kind, std::size_t token, ShaderType st, std::uint8_t operand = 0, std::uint32_t value = 0) {
    return AgalError{kind, operand, token, st, value};
}

TEST(AgalParse, ErrorTable) {
    auto three_and_a_bit = Program(V).op(0, T0, C0).op(0, T0, C0).op(0, T0, C0).bytes;
    // Three whole tokens and five zero bytes of a fourth. The parser must refuse the remainder
    // instead of dropping it.
    three_and_a_bit.resize(three_and_a_bit.size() + 5);
    // Indexed through an attribute like the next one, but addressing temporaries, which is refused
    // even in the vertex stage, where indirect constants parse.
    auto indirect_temp = src_indirect(R::Attribute, 0, 0, 0, R::Temporary);
    auto indirect_const = src_indirect(R::Attribute, 0, 1, 4);
    // Some rows hold two faults to pin the order of checks: version 0 comes with a bad marker and
    // the version is reported; a constant destination comes with an output source and the
    // destination is reported. Others pin which fields are looked at: the second field of mov is
    // checked though mov has one source, while that of kil is not.
    std::vector<Case> cases = {
        {"empty", {}, AgalError{K::EmptyProgram}},
        {"one byte", {0xA0}, AgalError{K::ReadError}},
        {"six bytes", {0xA0, 1, 0, 0, 0, 0xA1}, AgalError{K::ReadError}},
        {"header alone", header(0xA0, 1, 0xA1, 0), parses()},
        {"version 2", header(0xA0, 2, 0xA1, 1), parses()},
        {"bad magic", header(0xA1, 1, 0xA1, 0), AgalError{K::InvalidHeader}},
        {"version 0 before marker", header(0xA0, 0, 0x00, 0), AgalError{K::InvalidVersion}},
        {"version 3", header(0xA0, 3, 0xA1, 0), AgalError{K::InvalidVersion}},
        {"bad marker", header(0xA0, 1, 0xA2, 0), AgalError{K::InvalidHeader}},
        {"shader type 2", header(0xA0, 1, 0xA1, 2), AgalError{K::InvalidShaderType}},
        {"partial token", three_and_a_bit, AgalError{K::ReadError}},
        {"opcode 0x22", one(V, 0x22, T0, C0), at(K::InvalidOpcode, 1, V, 0, 0x22)},
        {"opcode 0x26", one(F, 0x26, T0, C0), at(K::InvalidOpcode, 1, F, 0, 0x26)},
        {"opcode 0x2B", Program(V).op(0, T0, C0).op(0x2B, T0, C0).bytes, at(K::InvalidOpcode, 2, V, 0, 0x2B)},
        {"opcode 0x2E", one(V, 0x2E, T0, C0), at(K::InvalidOpcode, 1, V, 0, 0x2E)},
        {"mov unused second field reads output", one(V, 0, T0, C0, src(R::Output, 0)),
         at(K::ReadOutputRegister, 1, V, 2)},
        {"kil second field unchecked", one(F, 0x27, 0, src(R::Temporary, 0, 0), src(R::Output, 0)), parses()},
        {"ife second field checked", one(F, 0x1C, 0, C0, src(R::Output, 0)), at(K::ReadOutputRegister, 1, F, 2)},
        {"sampler as source", one(F, 0, T0, src(R::Sampler, 0)), at(K::SamplerRegisterAsSource, 1, F, 1)},
        {"fragment register as source", one(F, 1, T0, C0, src(R::FragmentRegister, 0)),
         at(K::FragmentRegisterAsSource, 1, F, 2)},
        {"vertex indirect constant", one(V, 0, T0, indirect_const), parses()},
        {"vertex indirect temporary", one(V, 0, T0, indirect_temp), at(K::IndirectOnlyIntoConstants, 1, V, 1)},
        {"fragment indirect constant", one(F, 0, T0, indirect_const), at(K::IndirectNotAllowed, 1, F, 1)},
        {"output destination", one(V, 0, dest(R::Output, 0), C0), parses()},
        {"varying destination", one(V, 0, dest(R::Varying, 3), C0), parses()},
        {"destination before source", one(V, 0, dest(R::Constant, 0), src(R::Output, 0)),
         at(K::WriteConstantRegister, 1, V)},
        {"attribute destination", one(V, 0, dest(R::Attribute, 0), C0), at(K::WriteAttributeRegister, 1, V)},
        {"sampler destination", one(F, 0, dest(R::Sampler, 0), C0), at(K::WriteSamplerRegister, 1, F)},
        {"fragment register destination", one(F, 0, dest(R::FragmentRegister, 0), C0),
         at(K::WriteFragmentRegister, 1, F)},
        {"ignored bits", one(V, 0, T0 | 0xF0F00000u, C0 | 0x7FFC'F0F0'0000'0000ull), parses()},
        {"els and eif fields unchecked", Program(F).op(0x20, dest(R::Constant, 0)).op(0x21).bytes, parses()},
        {"tex sampler field left to translator", one(F, 0x28, T0, C0, sampler(0, 0, 0, 0, 0, R::Output)), parses()},
        {"register type code 7", one(V, 0, T0, src(RegisterType(7), 0)), at(K::InvalidRegisterType, 1, V)},
        {"index type code 15", one(V, 0, T0, C0 | 0xFull << 40), at(K::InvalidRegisterType, 1, V)},
        {"dimension 2", one(F, 0x28, T0, C0, sampler(0, 2)), at(K::InvalidSamplerField, 1, F)},
        {"filter 6", one(F, 0x28, T0, C0, sampler(0, 0, 6)), at(K::InvalidSamplerField, 1, F)},
        {"mipmap 3", one(F, 0x28, T0, C0, sampler(0, 0, 0, 3)), at(K::InvalidSamplerField, 1, F)},
        {"wrapping 4", one(F, 0x28, T0, C0, sampler(0, 0, 0, 0, 4)), at(K::InvalidSamplerField, 1, F)},
    };
    for (const Case& c : cases) {
        auto got = agal_ir::parse_bytecode(c.bytes);
        if (c.want.token == 99) {
            EXPECT_TRUE(got.has_value()) << c.name << ": " << agal_ir::debug_text(got.error());
        } else {
            // Must stop the test here, because the next line reads error(), which is undefined
            // when the result holds a value.
            ASSERT_FALSE(got.has_value()) << c.name;
            EXPECT_EQ(got.error(), c.want) << c.name << ": got " << agal_ir::debug_text(got.error());
        }
    }
}

TEST(AgalParse, DecodesFields) {
    // Unusual values in each field, so that a shifted or swapped bit range shows. The write mask
    // 0x5 sets bits 0 and 2, hence X | Z, and the swizzle 0x1B holds 3, 2, 1, 0 from the low bits
    // up. In the sampler, the byte 0xFE at bit 16 is a signed bias of -2, and bit 50 is the
    // ignore-sampler flag. The tex stands in a vertex program, which the parser lets through.
    auto bytes =
        Program(V, 2)
            .op(Opcode::Add, dest(R::Varying, 3, 0x5), src_indirect(R::Attribute, 2, 3, 200, R::Constant, 0x1B),
                src(R::Temporary, 25, swz(3, 3, 3, 3)))
            .op(Opcode::Tex, dest(R::Temporary, 1), src(R::Varying, 0),
                sampler(7, 1, 5, 2, 3) | std::uint64_t(0xFE) << 16 | std::uint64_t(1) << 50)
            .bytes;
    auto p = agal_ir::parse_bytecode(bytes);
    ASSERT_TRUE(p.has_value());
    EXPECT_EQ(p->version, 2u);
    ASSERT_EQ(p->tokens.size(), 2u);
    const auto& a = p->tokens[0];
    EXPECT_EQ(a.opcode, Opcode::Add);
    EXPECT_EQ(agal_ir::debug_text(a.dest), "DestField { register_type: Varying, write_mask: Mask(X | Z), reg_num: 3 }");
    EXPECT_TRUE(a.source1.indirect);
    EXPECT_EQ(a.source1.reg_num, 2);
    EXPECT_EQ(a.source1.index_select, 3);
    EXPECT_EQ(a.source1.indirect_offset, 200);
    EXPECT_EQ(a.source1.swizzle, 0x1B);
    EXPECT_EQ(a.source1.index_type, R::Attribute);
    // The opcode decides what source2 holds: a plain source for add, a sampler for tex. std::get
    // throws if the parser chose the other alternative, which fails the test.
    EXPECT_EQ(std::get<agal_ir::SourceField>(a.source2).reg_num, 25);
    const auto& s = std::get<agal_ir::SamplerField>(p->tokens[1].source2);
    EXPECT_EQ(agal_ir::debug_text(s),
              "SamplerField { filter: Anisotropic16x, mipmap: Linear, wrapping: RepeatUClampV, dimension: Cube, "
              "special: Special { ignore_sampler: true }, texture_lod_bias: -2, reg_num: 7, reg_type: Sampler }");
}

TEST(AgalParse, DebugTexts) {
    EXPECT_EQ(agal_ir::debug_text(agal_ir::Mask{0}), "Mask(0x0)");
    EXPECT_EQ(agal_ir::debug_text(agal_ir::Mask{0xF}), "Mask(X | Y | Z | W)");
    // The fields printed depend on the kind: a register error shows its operand, an invalid opcode
    // shows its value in decimal, so 0x2E appears as 46.
    EXPECT_EQ(agal_ir::debug_text(at(K::ReadOutputRegister, 4, F, 2)),
              "ReadOutputRegister { operand: 2, token: 4, shader_type: Fragment }");
    EXPECT_EQ(agal_ir::debug_text(at(K::InvalidOpcode, 1, V, 0, 46)),
              "InvalidOpcode { value: 46, token: 1, shader_type: Vertex }");
    EXPECT_STREQ(agal_ir::display_text(F), "fragment");
}

}  // namespace

}  // namespace parse_test
