// Seeds of the AGAL translator's fuzz target: the vertex and fragment programs
// the translator's and the Stage3D context's tests use, each preceded by the
// byte 0, which gives every attribute a format.
// Usage: agal_fuzz_seeds programs DIR
#include "testlib/swfbuild/agal_assembler.hpp"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace agal_test;
using R = agal_ir::RegisterType;
using O = agal_ir::Opcode;
const auto V = agal_ir::ShaderType::Vertex;
const auto F = agal_ir::ShaderType::Fragment;

// Builds the named programs; each name becomes a file name in main, so two programs must not share
// one.
std::vector<std::pair<std::string, Program>> programs() {
    std::vector<std::pair<std::string, Program>> out;
    const O all[] = {O::Mov, O::Add, O::Sub, O::Mul, O::Div, O::Rcp, O::Min, O::Max, O::Frc, O::Sqt,
                     O::Rsq, O::Pow, O::Log, O::Exp, O::Sin, O::Cos, O::Crs, O::Dp3, O::Dp4, O::Abs,
                     O::Neg, O::Sat, O::M33, O::M44, O::M34, O::Sge, O::Slt, O::Seq, O::Sne};
    for (O op : all) {
        const bool matrix = op == O::M33 || op == O::M44 || op == O::M34;
        // A matrix opcode reads its rows from consecutive constants, so its base is 3: m44 then
        // covers constants 3 to 6 and leaves 1 and 2 to the scale and offset of the fragment
        // program.
        const std::uint64_t second = src(R::Constant, matrix ? 3 : 0);
        Program v(V);
        // The tested opcode writes temporary 1, and the closing add carries that result into the
        // output.
        v.op(O::Mov, dest(R::Temporary, 0), src(R::Attribute, 0))
            .op(op, dest(R::Temporary, 1), src(R::Temporary, 0), second)
            .op(O::Add, dest(R::Output, 0), src(R::Temporary, 0), src(R::Temporary, 1));
        out.emplace_back("vertex-" + std::to_string(unsigned(op)), v);
        Program f(F);
        // Temporary 0 is filled first, then overwritten by the tested opcode, whose first operand
        // is the varying read in the order y, z, w, x.
        f.op(O::Mov, dest(R::Temporary, 0), src(R::Constant, 2))
            .op(op, dest(R::Temporary, 0), src(R::Varying, 0, swz(1, 2, 3, 0)), second)
            .op(O::Mul, dest(R::Temporary, 0), src(R::Temporary, 0), src(R::Constant, 1))
            .op(O::Add, dest(R::Output, 0), src(R::Temporary, 0), src(R::Constant, 2));
        out.emplace_back("fragment-" + std::to_string(unsigned(op)), f);
    }
    Program pass(V);
    pass.op(O::Mov, dest(R::Output, 0), src(R::Attribute, 0)).op(O::Mov, dest(R::Varying, 0), src(R::Attribute, 1));
    out.emplace_back("vertex-pass-through", pass);
    Program indirect(V);
    // Covers a matrix with direct rows, an indirect move and a matrix whose rows start at an
    // indirect constant.
    indirect.op(O::M44, dest(R::Output, 0), src(R::Attribute, 0), src(R::Constant, 0))
        .op(O::Mov, dest(R::Varying, 0), src_indirect(R::Attribute, 2, 0, 4))
        .op(O::M44, dest(R::Varying, 1), src(R::Temporary, 0), src_indirect(R::Temporary, 0, 1, 4));
    out.emplace_back("vertex-indirect", indirect);
    // Version 2 is needed for varying 9, as the fuzz target allows numbers below 10 there and
    // below 8 in version 1. Partial masks and reordered swizzles are mixed in.
    Program varyings(V, 2);
    varyings.op(O::Mov, dest(R::Varying, 3), src(R::Attribute, 1))
        .op(O::Mov, dest(R::Varying, 1, 0x3), src(R::Attribute, 4, swz(2, 1, 0, 3)))
        .op(O::Mov, dest(R::Varying, 9), src(R::Varying, 2))
        .op(O::Dp3, dest(R::Temporary, 1, 0x5), src(R::Attribute, 3), src(R::Constant, 0))
        .op(O::Nrm, dest(R::Temporary, 1, 0x7), src(R::Temporary, 1))
        .op(O::Mov, dest(R::Output, 0), src(R::Attribute, 2, swz(0, 0, 0, 0)));
    out.emplace_back("vertex-varyings", varyings);
    Program conditions(F, 2);
    // The inner if and else close before the outer else, so the two eif tokens end different
    // levels. Temporary 25 is written on one path and read after both levels have closed.
    conditions.op(O::Ifg, 0, src(R::Varying, 0), src(R::Constant, 0))
        .op(O::Ife, 0, src(R::Varying, 0), src(R::Constant, 1))
        .op(O::Mov, dest(R::Temporary, 25), src(R::Constant, 0))
        .op(O::Els)
        .op(O::Mov, dest(R::Output, 0), src(R::Constant, 2))
        .op(O::Eif)
        .op(O::Els)
        .op(O::Kil, 0, src(R::Varying, 0, 0x55))
        .op(O::Eif)
        .op(O::Ddx, dest(R::Temporary, 1), src(R::Varying, 1))
        .op(O::Add, dest(R::Output, 0), src(R::Temporary, 25), src(R::Constant, 27));
    out.emplace_back("fragment-conditions", conditions);
    Program textures(F);
    // The second and third tex tokens both pass 7 but differ in the next argument, so two settings
    // meet on one sampler.
    textures.op(O::Tex, dest(R::Temporary, 0), src(R::Varying, 0), sampler(0, 0, 1, 2, 1))
        .op(O::Tex, dest(R::Temporary, 1), src(R::Varying, 1), sampler(7, 1))
        .op(O::Tex, dest(R::Temporary, 2), src(R::Varying, 1), sampler(7, 0))
        .op(O::Mul, dest(R::Output, 0), src(R::Temporary, 0), src(R::Temporary, 1));
    out.emplace_back("fragment-textures", textures);
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    // The argument count is checked, but the text of argv[1] is not looked at.
    if (argc != 3) return 2;
    const std::string dir = argv[2];
    std::filesystem::create_directories(dir);
    for (const auto& [name, program] : programs()) {
        std::ofstream file(dir + "/" + name, std::ios::binary);
        // The fuzz target takes this byte as its format pick and parses from the next one. With 0,
        // its codes come out as 0, 1, 2, 3, 4, 0, 1, 2, none of them 255.
        file.put(0);
        file.write(reinterpret_cast<const char*>(program.bytes.data()), std::streamsize(program.bytes.size()));
    }
    return 0;
}
