// The translator's layout and refusals: buffer sizes, bindings and the
// texts of kernels it cannot translate; every kernel it takes compiles.
#include "render/pixel_bender/parse.hpp"
#include "render/pixelbender_ir/shader_builder.hpp"
#include "render/pixelbender_ir/tests/glsl_compile.hpp"
#include "swfbuild/pbj_assembler.hpp"

#include <gtest/gtest.h>

namespace translate_test {

namespace {

using namespace pbj_asm;
using pennon_pixelbender_ir::ShaderBuilder;

// Cases start from this kernel because one without an output parameter is refused. The output sits
// in freg(0), so an instruction writing freg(0) writes the result.
Kernel with_output(Type type = Float4, std::uint8_t mask = RGBA) {
    Kernel k;
    k.param(2, type, freg(0), mask, "dst");
    return k;
}

pennon_pixel_bender::PixelBenderShader parsed(const Kernel& k) {
    // A parse failure is recorded with EXPECT because ASSERT needs a void function. The caller
    // then receives an empty shader and goes on to build it, so a second failure can follow; the
    // first one names the cause.
    auto s = pennon_pixel_bender::parse_shader(k.bytes);
    EXPECT_TRUE(s.has_value()) << (s ? "" : s.error().text());
    return s ? *s : pennon_pixel_bender::PixelBenderShader{};
}

// An empty word list means the compile failed. The log is read only on that path, after
// compile_glsl has put the complaint and the whole GLSL text in it.
void expect_compiles(const pennon_pixelbender_ir::ShaderBuildResult& r) {
    std::string log;
    EXPECT_FALSE(pbj_test::compile_glsl(r.fragment_glsl, "frag", log).empty()) << log;
}

// Sizes step by 16 per slot, and an empty buffer still counts 16. In the last case the 2x2 matrix
// takes one slot and the 4x4 four, so 5 * 16 = 80 floats; the Int2 and the Bool take one each, so
// 2 * 16 = 32 ints. The string and _OutCoord add nothing, in line with parameter_slots.
TEST(PixelBenderTranslate, ParameterBufferSizes) {
    struct Case {
        const char* name;
        Kernel kernel;
        std::size_t floats, ints;
    } cases[] = {
        {"no parameters", with_output(), 16, 16},
        {"three float4",
         with_output()
             .param(1, Float4, freg(1), RGBA, "a")
             .param(1, Float4, freg(2), RGBA, "b")
             .param(1, Float4, freg(3), RGBA, "c"),
         48, 16},
        {"one matrix3x3", with_output().param(1, Float3x3, freg(4), 3, "m"), 48, 16},
        {"matrices, ints, a string and _OutCoord",
         with_output()
             .param(1, Float2x2, freg(1), 2, "m2")
             .param(1, Float4x4, freg(4), 4, "m4")
             .param(1, Int2, ireg(1), RG, "i")
             .param(1, Bool, ireg(2), R, "flag")
             .param(1, String, freg(9), R, "s")
             .param(1, Float2, freg(8), RG, "_OutCoord"),
         80, 32},
    };
    for (auto& c : cases) {
        auto r = ShaderBuilder::build(parsed(c.kernel));
        // ASSERT leaves the whole test, so a refused build here also keeps the later cases from
        // running; going on would read a result that isn't there.
        ASSERT_TRUE(r.has_value()) << c.name << ": " << r.error().message;
        EXPECT_EQ(r->float_parameters_buffer_size, c.floats) << c.name;
        EXPECT_EQ(r->int_parameters_buffer_size, c.ints) << c.name;
        expect_compiles(*r);
    }
}

TEST(PixelBenderTranslate, TextureOneIsBoundAtSeven) {
    auto k = with_output().texture(1, 4, "src").param(1, Float2, freg(1), RG, "_OutCoord");
    // The coordinates come from the first two channels of freg(1), the register that _OutCoord was
    // declared in.
    k.sample(false, freg(0), RGBA, freg(1), swz(0, 1), 1);
    auto r = ShaderBuilder::build(parsed(k));
    ASSERT_TRUE(r.has_value()) << r.error().message;
    // The declaration is matched as exact text, so a change of spacing, type or name in the
    // generated GLSL fails this just as a changed binding does.
    EXPECT_NE(r->fragment_glsl.find("binding = 7) uniform texture2D texture1;"), std::string::npos);
    expect_compiles(*r);
}

TEST(PixelBenderTranslate, NestedIfsAndElselessIf) {
    // The else belongs to the inner if, and the outer one closes without any, so both forms are
    // covered in one kernel.
    auto k = with_output().param(1, Int, ireg(1), R, "n");
    k.if_(ireg(1), swz(0))
        .if_(ireg(1), swz(0))
        .load_float(freg(0), RGBA, 1.0f)
        .else_()
        .load_float(freg(0), RGBA, 0.5f)
        .endif()
        .endif();
    auto r = ShaderBuilder::build(parsed(k));
    ASSERT_TRUE(r.has_value()) << r.error().message;
    const std::string& g = r->fragment_glsl;
    // The four-space pattern also matches inside a run of eight spaces. If the first if were
    // indented by eight at position x, outer would be x + 4 and inner x, and the order check below
    // would fail. Passing therefore needs a shallower if ahead of the nested one.
    auto outer = g.find("    if ("), inner = g.find("        if (");
    EXPECT_NE(outer, std::string::npos);
    EXPECT_NE(inner, std::string::npos);
    EXPECT_LT(outer, inner);
    expect_compiles(*r);
}

// An empty message marks a kernel that must translate; these sit beside the refused ones to show
// where the limit lies. Kernels have to get through the parser first, so the messages are the
// builder's own.
TEST(PixelBenderTranslate, Refusals) {
    struct Case {
        const char* name;
        Kernel kernel;
        std::string message;
    } cases[] = {
        {"untranslated opcode", with_output().op(0x13, freg(0), RGBA, freg(0)), "Unimplemented opcode Exp2"},
        {"matrix multiply", with_output().op(0x20, freg(1), 0, freg(4), 0, 1, 2), "Unimplemented opcode MatMatMul"},
        {"if on two channels", with_output().if_(ireg(1), swz(0)).endif().op(0x1d, freg(0), RGBA, freg(0)),
         ""},  // parses with one channel: translated
        {"second else", with_output().if_(ireg(1), 0).else_().else_().endif(),
         "Multiple' els' opcodes for single 'if' opcode"},
        {"else without if", with_output().else_(), "Else opcode without matching 'if'"},
        {"endif without if", with_output().endif(), "Eif opcode without matching 'if': Normal"},
        {"unfinished if", with_output().if_(ireg(1), 0),
         "Unfinished if statement: IfElse { in_after_if: true, condition: value2 }"},
        {"int output", with_output(Int4, RGBA), "Invalid destination register type: int4"},
        {"matrix output", with_output(Float2x2, 2), "Invalid destination register type: matrix2x2"},
        {"sample of no texture", with_output().sample(true, freg(0), RGBA, freg(1), 0, 3),
         "Sampling texture 3 that no input declares"},
        {"matrix moves between registers",
         with_output().op(0x1d, freg(2), 0, freg(4), 0, 1, 3).op(0x01, freg(0), RGBA, freg(2), IDENTITY, 4), ""},
        {"no destination channels", with_output().op(0x1d, freg(1), 0, freg(0)),
         "Register with no channels: PixelBenderReg { index: 1, channels: [], kind: Float }"},
        {"sine of an int", with_output().op(0x0c, ireg(1), RGBA, ireg(2)), "Float operand expected"},
        {"float plus int", with_output().op(0x01, freg(1), RGBA, ireg(2)), "Operands of mismatched kinds"},
        {"complement of a float", with_output().op(0x2c, freg(1), RGBA, freg(2)), "Integer operand expected"},
        {"cross of two-component vectors", with_output().op(0x27, freg(1), RG, freg(2), IDENTITY, 2),
         "Cross product of vectors other than three components"},
        {"texture declared twice", with_output().texture(0, 4, "a").texture(0, 4, "b"), "Texture 0 declared twice"},
    };
    for (auto& c : cases) {
        auto r = ShaderBuilder::build(parsed(c.kernel));
        if (c.message.empty()) {
            ASSERT_TRUE(r.has_value()) << c.name << ": " << r.error().message;
            expect_compiles(*r);
        } else {
            ASSERT_FALSE(r.has_value()) << c.name;
            // The whole text is compared, odd spelling and debug-style dumps included, so
            // rewording a message in the builder means changing this table too.
            EXPECT_EQ(r.error().message, c.message) << c.name;
        }
    }
}

TEST(PixelBenderTranslate, MissingOutputIsRefused) {
    // The parser refuses kernels without an output; the translator does too.
    pennon_pixel_bender::PixelBenderShader shader;
    // The default shader goes straight to the builder without parsed(), since the parser would
    // stop such a kernel before the builder's own check was reached.
    auto r = ShaderBuilder::build(shader);
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().message, "Missing destination register!");
}

}  // namespace

}  // namespace translate_test
