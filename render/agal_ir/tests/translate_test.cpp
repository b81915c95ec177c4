/*
 * Runs assembled AGAL programs through the parser and the module builder, then checks the GLSL
 * that comes out. Programs that must work are also compiled to SPIR-V, which catches text that
 * looks right but is not valid GLSL. A second test pins the layout the module reports, such as
 * varyings, attributes, samplers and array sizes. The last one lists programs that must be
 * refused, with the exact error for each. Every test goes through `translate`, so parse errors and
 * build errors arrive in the same type.
 */
#include "render/agal_ir/build_module.hpp"
#include "render/agal_ir/parse.hpp"
#include "render/agal_ir/tests/glsl_check.hpp"
#include "swfbuild/agal_assembler.hpp"

#include <gtest/gtest.h>

namespace translate_test {

namespace {

using namespace agal_test;
using agal_ir::Error;
using agal_ir::Opcode;
using agal_ir::ShaderType;
using agal_ir::VertexAttributeFormat;
using R = RegisterType;
using O = Opcode;

const auto V = ShaderType::Vertex;
const auto F = ShaderType::Fragment;

// One format code for each of the eight attributes. The tests count on attribute 1 having two
// components, attribute 2 one, attribute 3 three, and attribute 5 being absent (255). Changing a
// default therefore changes what several cases below mean.
agal_ir::AttributeFormats formats(std::array<std::uint8_t, 8> codes = {3, 1, 0, 2, 4, 255, 255, 255}) {
    return agal_ir::attribute_formats_from_bytes(codes);
}

// Parses, then builds. A parse failure is wrapped as Kind::Agal with an empty message, the detail
// staying in the carried AgalError; the builder's own errors pass through unchanged.
std::expected<agal_ir::AgalModule, Error> translate(const Program& p, const agal_ir::AttributeFormats& f = formats()) {
    auto parsed = agal_ir::parse_bytecode(p.bytes);
    if (!parsed) return std::unexpected(Error{Error::Kind::Agal, parsed.error(), {}});
    return agal_ir::IrBuilder::build_module(*parsed, f);
}

// Destinations with the default mask and sources with the default swizzle. A case that needs
// another mask or swizzle spells it out.
const std::uint32_t OUT = dest(R::Output, 0);
const std::uint32_t T0 = dest(R::Temporary, 0);
const std::uint64_t S_T0 = src(R::Temporary, 0);
const std::uint64_t S_C0 = src(R::Constant, 0);

// Every opcode, in both stages where the stage allows it, through the tools.
TEST(AgalTranslate, EveryOpcodeCompiles) {
    struct Case {
        const char* name;
        Program program;
    };
    // Fills temporary 0 first, so the tested opcode reads a written register, and then adds
    // temporary 1 to the output, so the opcode's result is used. A caller that passes its own `d`
    // must still write temporary 1.
    auto vertex = [](O op, std::uint64_t s1, std::uint64_t s2, std::uint32_t d = dest(R::Temporary, 1)) {
        return Program(V)
            .op(O::Mov, T0, src(R::Attribute, 0))
            .op(op, d, s1, s2)
            .op(O::Add, OUT, S_T0, src(R::Temporary, 1));
    };
    auto fragment = [](O op, std::uint64_t s1, std::uint64_t s2, std::uint32_t d = dest(R::Temporary, 1)) {
        return Program(F).op(O::Mov, T0, src(R::Varying, 0)).op(op, d, s1, s2).op(O::Mov, OUT, src(R::Temporary, 1));
    };
    std::vector<Case> cases;
    // The opcodes that work in both stages with a full write mask. The rest have cases of their
    // own below, since they need a narrower mask, a single stage, a sampler or a matching eif.
    const O all[] = {O::Mov, O::Add, O::Sub, O::Mul, O::Div, O::Rcp, O::Min, O::Max, O::Frc, O::Sqt,
                     O::Rsq, O::Pow, O::Log, O::Exp, O::Sin, O::Cos, O::Crs, O::Dp3, O::Dp4, O::Abs,
                     O::Neg, O::Sat, O::M33, O::M44, O::M34, O::Sge, O::Slt, O::Seq, O::Sne};
    // One-source opcodes get the constant as second source too. It has to be a valid operand,
    // because the parser checks that field even for mov.
    for (O op : all) {
        cases.push_back({"vertex", vertex(op, S_T0, S_C0)});
        cases.push_back({"fragment", fragment(op, S_T0, S_C0)});
    }
    // nrm writes three components.
    cases.push_back({"nrm", vertex(O::Nrm, S_T0, 0, dest(R::Temporary, 1, 0x7))});
    // The derivative opcodes are tried in the fragment stage alone, as GLSL has derivatives only
    // there.
    cases.push_back({"ddx", fragment(O::Ddx, S_T0, 0)});
    cases.push_back({"ddy", fragment(O::Ddy, S_T0, 0)});
    // Three components are just enough for dp3; the same opcode on the two-component attribute 1
    // is among the refusals.
    cases.push_back(
        {"dp3 of a float3 attribute", Program(V).op(O::Dp3, dest(R::Temporary, 1, 0x5), src(R::Attribute, 3), S_C0)});
    // A one-component attribute read as xxxx into a four-component output, so the value must be
    // widened.
    cases.push_back({"float1 attribute widened", Program(V).op(O::Mov, OUT, src(R::Attribute, 2, swz(0, 0, 0, 0)))});
    // Indirect addressing with both kinds of index register: an attribute, and component 1 of a
    // temporary. For m44 the indexed constant is the first of four rows, so the offset must carry
    // over to the other three.
    cases.push_back(
        {"indirect constants and matrix", Program(V)
                                              .op(O::Mov, T0, src(R::Attribute, 0))
                                              .op(O::Mov, dest(R::Temporary, 1), src_indirect(R::Attribute, 2, 0, 3))
                                              .op(O::M44, OUT, S_T0, src_indirect(R::Temporary, 0, 1, 4))});
    // Covers a partly masked varying and one that is read in the vertex stage without having been
    // written there.
    cases.push_back({"varyings out", Program(V)
                                         .op(O::Mov, dest(R::Varying, 3), src(R::Attribute, 1))
                                         .op(O::Mov, dest(R::Varying, 1, 0x3), src(R::Attribute, 4, swz(2, 1, 0, 3)))
                                         .op(O::Mov, OUT, src(R::Varying, 2))});
    // Varying 9 is the highest of the ten in version 2; version 1 stops at 7.
    cases.push_back(
        {"the last varyings",
         Program(V, 2).op(O::Mov, dest(R::Varying, 9), src(R::Attribute, 0)).op(O::Mov, OUT, src(R::Varying, 7))});
    // Uses the highest registers allowed: temporary 25 of 26 and fragment constant 27 of 28. The
    // temporary is written in one inner branch but read after the outer eif, so it must be
    // declared outside the branches. The kil swizzle 0x55 names component 1 four times, which
    // counts as a single component.
    cases.push_back({"if else nested", Program(F, 2)
                                           .op(O::Ifg, 0, src(R::Varying, 0), S_C0)
                                           .op(O::Ife, 0, src(R::Varying, 0), src(R::Constant, 1))
                                           .op(O::Mov, dest(R::Temporary, 25), S_C0)
                                           .op(O::Els)
                                           .op(O::Mov, OUT, src(R::Constant, 2))
                                           .op(O::Eif)
                                           .op(O::Els)
                                           .op(O::Kil, 0, src(R::Varying, 0, 0x55))
                                           .op(O::Eif)
                                           .op(O::Add, OUT, OUT ? src(R::Temporary, 25) : 0, src(R::Constant, 27))});
    // Sampler 7 is used first as a cube and then as 2D. The first use settles its dimension, so
    // the second must still give GLSL that compiles.
    cases.push_back({"tex 2d and cube", Program(F)
                                            .op(O::Tex, T0, src(R::Varying, 0), sampler(0, 0, 1, 2, 1))
                                            .op(O::Tex, dest(R::Temporary, 1), src(R::Varying, 1), sampler(7, 1))
                                            .op(O::Tex, dest(R::Temporary, 2), src(R::Varying, 1), sampler(7, 0))
                                            .op(O::Mul, OUT, S_T0, src(R::Temporary, 1))});
    // A header without tokens is a valid program and must still give a complete shader.
    cases.push_back({"empty", Program(V)});
    for (const auto& c : cases) {
        auto m = translate(c.program);
        // Stops the test on failure, since `*m` below needs a value.
        ASSERT_TRUE(m.has_value()) << c.name << ": " << agal_ir::debug_text(m.error());
        std::string log;
        auto words = compile_glsl(*m, "case", log);
        // Empty words mean that the compiler refused the text; the log then holds its message and
        // the whole shader.
        EXPECT_FALSE(words.empty()) << c.name << ":\n" << log;
    }
}

TEST(AgalTranslate, ModuleShape) {
    auto m = translate(Program(V)
                           .op(O::Mov, dest(R::Varying, 3), src(R::Attribute, 1))
                           .op(O::Mov, dest(R::Varying, 1), src(R::Varying, 2)));
    ASSERT_TRUE(m.has_value());
    // Varyings are listed in order of first use, sources before the destination: the first mov
    // writes 3, the second reads 2 and then writes 1. Sorting them would break this.
    EXPECT_EQ(m->varyings, (std::vector<std::uint16_t>{3, 2, 1}));
    // A bit for each attribute read: attribute 1 alone gives 1 << 1 = 2.
    EXPECT_EQ(m->attributes_read, 0x2);
    // The location is the register number, not the place in the list above, where varying 2 stands
    // second. It is declared as an output even though the program only reads it.
    EXPECT_NE(m->glsl.find("layout(location = 2) out vec4 varying_2_out;"), std::string::npos);
    // Attribute 1 has two components; the missing z and w are filled with 0 and 1.
    EXPECT_NE(m->glsl.find("vec4(attribute1, 0.0, 1.0)"), std::string::npos);
    // The array has its full size for the stage although this program reads no constant.
    EXPECT_NE(m->glsl.find("constant_registers[128]"), std::string::npos);

    auto f = translate(
        Program(F).op(O::Tex, T0, src(R::Varying, 0), sampler(1, 1)).op(O::Tex, T0, src(R::Varying, 0), sampler(1, 0)));
    ASSERT_TRUE(f.has_value());
    // Two reads through sampler 1 share one entry, and it keeps the dimension of the first, Cube,
    // although the second asks for 2D.
    ASSERT_EQ(f->samplers.size(), 1u);
    EXPECT_EQ(f->samplers[0].dimension, agal_ir::Dimension::Cube);
    // Texture and sampler are declared apart, each with its own binding, and both carry the AGAL
    // register number 1 in their names.
    EXPECT_NE(f->glsl.find("binding = 11) uniform textureCube texture1;"), std::string::npos);
    EXPECT_NE(f->glsl.find("binding = 3) uniform sampler sampler1;"), std::string::npos);
    EXPECT_NE(f->glsl.find("constant_registers[28]"), std::string::npos);

    // A dot product goes to each masked component; one-component masks take component x.
    auto d =
        translate(Program(V).op(O::Dp3, T0, S_C0, S_C0).op(O::Mov, dest(R::Temporary, 1, 0x2), src(R::Temporary, 2)));
    ASSERT_TRUE(d.has_value());
    for (const char* line : {"temporary0.x = value0;", "temporary0.w = value0;", "temporary1.y = temporary2.x;"})
        EXPECT_NE(d->glsl.find(line), std::string::npos) << line << "\n" << d->glsl;
}

TEST(AgalTranslate, Refusals) {
    struct Case {
        const char* name;
        Program program;
        agal_ir::AttributeFormats formats;
        Error::Kind kind;
        // The full text, compared exactly. Empty where the kind says enough or the detail is in
        // the carried AgalError.
        std::string message;
    };
    auto all = formats();
    // The limit cases sit just past the end of a register file: temporary 8 and varying 8 in
    // version 1, temporary 26 in version 2, constant 128 for vertex and 28 for fragment. The m44
    // at constant 125 reads rows 125 to 128, so only its last row is out of range and 128 is what
    // the message names. The very large numbers check that the bounds hold far beyond the limits
    // too. The kil swizzle 0x54 picks components 0, 1, 1, 1, two distinct ones.
    std::vector<Case> cases = {
        {"absent attribute", Program(V).op(O::Mov, OUT, src(R::Attribute, 5)), all,
         Error::Kind::MissingVertexAttributeData, ""},
        {"kil two components", Program(F).op(O::Kil, 0, src(R::Varying, 0, 0x54)), all, Error::Kind::Unimplemented,
         "Kil op with source swizzle involving multiple distinct components: 84"},
        {"tex non-sampler", Program(F).op(O::Tex, T0, src(R::Varying, 0), sampler(0, 0, 0, 0, 0, R::Constant)), all,
         Error::Kind::Unimplemented,
         "Invalid sample register type SamplerField { filter: Nearest, mipmap: Disable, wrapping: Clamp, dimension: "
         "TwoD, special: Special { ignore_sampler: false }, texture_lod_bias: 0, reg_num: 0, reg_type: Constant }"},
        {"two els", Program(F).op(O::Ife, 0, S_C0, S_C0).op(O::Els).op(O::Els).op(O::Eif), all,
         Error::Kind::Unimplemented, "Multiple' els' opcodes for single 'if' opcode"},
        {"els without if", Program(F).op(O::Els), all, Error::Kind::Unimplemented,
         "'els' opcode without matching 'if'"},
        {"eif without if", Program(F).op(O::Eif), all, Error::Kind::Unimplemented,
         "Eif opcode without matching 'if': Normal"},
        {"unfinished if", Program(F).op(O::Ine, 0, S_C0, S_C0), all, Error::Kind::Unimplemented,
         "Unfinished if statement: IfElse { in_after_if: true, condition: value0 }"},
        {"temporary 8 in version 1", Program(V).op(O::Mov, dest(R::Temporary, 8), S_C0), all,
         Error::Kind::Unimplemented, "Temporary register 8 past the 8 temporaries"},
        {"temporary 26 in version 2", Program(V, 2).op(O::Mov, T0, src(R::Temporary, 26)), all,
         Error::Kind::Unimplemented, "Temporary register 26 past the 26 temporaries"},
        {"sampler 8", Program(F).op(O::Tex, T0, src(R::Varying, 0), sampler(8)), all, Error::Kind::Unimplemented,
         "Sampler 8 out of range"},
        {"attribute 8", Program(V).op(O::Mov, T0, src(R::Attribute, 8)), all, Error::Kind::Unimplemented,
         "Attribute register 8 out of range"},
        {"vertex constant 128", Program(V).op(O::Mov, T0, src(R::Constant, 128)), all, Error::Kind::Unimplemented,
         "Constant register 128 past the 128 registers"},
        {"fragment constant 28", Program(F).op(O::Mov, T0, src(R::Constant, 28)), all, Error::Kind::Unimplemented,
         "Constant register 28 past the 28 registers"},
        {"matrix rows past the constants", Program(V).op(O::M44, OUT, S_C0, src(R::Constant, 125)), all,
         Error::Kind::Unimplemented, "Constant register 128 past the 128 registers"},
        {"varying 8 written in version 1", Program(V).op(O::Mov, dest(R::Varying, 8), S_C0), all,
         Error::Kind::Unimplemented, "Varying register 8 past the 8 varyings"},
        {"varying 94 written", Program(V, 2).op(O::Mov, dest(R::Varying, 94), S_C0), all, Error::Kind::Unimplemented,
         "Varying register 94 past the 10 varyings"},
        {"varying 1024 read", Program(F).op(O::Mov, OUT, src(R::Varying, 1024)), all, Error::Kind::Unimplemented,
         "Varying register 1024 past the 8 varyings"},
        {"varying 65535 as an index", Program(V).op(O::Mov, T0, src_indirect(R::Varying, 65535, 0, 0)), all,
         Error::Kind::Unimplemented, "Varying register 65535 past the 8 varyings"},
        {"matrix rows past the temporaries", Program(V).op(O::M44, OUT, S_C0, src(R::Temporary, 65535)), all,
         Error::Kind::Unimplemented, "Temporary register 65535 past the 8 temporaries"},
        {"fragment reads an attribute", Program(F).op(O::Add, OUT, src(R::Varying, 0), src(R::Attribute, 0)), all,
         Error::Kind::Unimplemented, "Attribute register 0 read in a fragment program"},
        {"fragment writes varying", Program(F).op(O::Mov, dest(R::Varying, 0), S_C0), all, Error::Kind::Unimplemented,
         "Fragment program writes varying 0"},
        {"nrm full mask", Program(V).op(O::Nrm, T0, S_C0), all, Error::Kind::Unimplemented,
         "A 3-component result stored with a full write mask"},
        {"dp3 of a float2 attribute", Program(V).op(O::Dp3, T0, src(R::Attribute, 1), S_C0), all,
         Error::Kind::Unimplemented, "Swizzle reads component 2 of a 2-component value"},
        {"parse error carried", Program(V).op(0x2E), all, Error::Kind::Agal, ""},
    };
    for (const auto& c : cases) {
        auto m = translate(c.program, c.formats);
        // A program that translates by mistake stops the test here and prints its GLSL; the checks
        // below need an error to read.
        ASSERT_FALSE(m.has_value()) << c.name << ":\n" << m->glsl;
        EXPECT_EQ(m.error().kind, c.kind) << c.name;
        EXPECT_EQ(m.error().message, c.message) << c.name;
    }
}

}  // namespace

}  // namespace translate_test
