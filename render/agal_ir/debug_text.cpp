/*
 * Turns the AGAL enums, operand fields and errors into text for messages. The overloads build on
 * each other: the field printers call the register type and mask printers, and the error printer
 * calls the shader type one. An error prints as a bare name, or as a name followed by a braced
 * list of the facts that locate it. Nothing here keeps state between calls; the name tables are
 * constant.
 */
#include "render/agal_ir/agal_types.hpp"

#include <fmt/format.h>

namespace agal_ir {

const char* display_text(ShaderType type) { return type == ShaderType::Vertex ? "vertex" : "fragment"; }
const char* debug_text(ShaderType type) { return type == ShaderType::Vertex ? "Vertex" : "Fragment"; }

// The table follows the numeric order of the enum, so a new register type needs its name at the
// matching index and a larger bound. Values of 7 and up give "Unknown" instead of reading past the
// table.
const char* debug_text(RegisterType type) {
    static const char* const NAMES[] = {"Attribute", "Constant", "Temporary",       "Output",
                                        "Varying",   "Sampler",  "FragmentRegister"};
    auto n = unsigned(type);
    return n < 7 ? NAMES[n] : "Unknown";
}

// Joins the names of the set bits, so bits 0x5 give "Mask(X | Z)". An empty mask, or one with bits
// above the low four, has no such spelling and prints in hex, as "Mask(0x0)".
std::string debug_text(Mask mask) {
    static const char* const NAMES[] = {"X", "Y", "Z", "W"};
    if (mask.bits == 0 || mask.bits > 0xF) return fmt::format("Mask(0x{:x})", mask.bits);
    std::string out = "Mask(";
    for (int i = 0; i < 4; ++i) {
        if (!mask.has(i)) continue;
        // An opening bracket at the end means no name has been added yet, so no separator is due.
        if (out.back() != '(') out += " | ";
        out += NAMES[i];
    }
    return out + ")";
}

std::string debug_text(const DestField& f) {
    return fmt::format("DestField {{ register_type: {}, write_mask: {}, reg_num: {} }}", debug_text(f.register_type),
                       debug_text(f.write_mask), f.reg_num);
}

// The filter, mipmap and wrapping values index their tables with no range check. A field from
// parse_bytecode fits, because it refuses filter above 5, wrapping above 3 and mipmap above 2.
std::string debug_text(const SamplerField& f) {
    static const char* const FILTERS[] = {"Nearest",       "Linear",        "Anisotropic2x",
                                          "Anisotropic4x", "Anisotropic8x", "Anisotropic16x"};
    static const char* const WRAPS[] = {"Clamp", "Repeat", "ClampURepeatV", "RepeatUClampV"};
    static const char* const MIPS[] = {"Disable", "Nearest", "Linear"};
    return fmt::format(
        "SamplerField {{ filter: {}, mipmap: {}, wrapping: {}, dimension: {}, special: Special {{ ignore_sampler: {} "
        "}}, "
        "texture_lod_bias: {}, reg_num: {}, reg_type: {} }}",
        FILTERS[unsigned(f.filter)], MIPS[unsigned(f.mipmap)], WRAPS[unsigned(f.wrapping)],
        f.dimension == Dimension::TwoD ? "TwoD" : "Cube", f.special.ignore_sampler, int(f.texture_lod_bias), f.reg_num,
        debug_text(f.reg_type));
}

std::string debug_text(const AgalError& e) {
    using K = AgalError::Kind;
    const char* st = debug_text(e.shader_type);
    auto with_operand = [&](const char* name) {
        return fmt::format("{} {{ operand: {}, token: {}, shader_type: {} }}", name, e.operand, e.token, st);
    };
    auto with_token = [&](const char* name) {
        return fmt::format("{} {{ token: {}, shader_type: {} }}", name, e.token, st);
    };
    // Kinds that carry no position print alone; the others name the token, and the operand too
    // when a source register broke the rule.
    switch (e.kind) {
        case K::EmptyProgram: return "EmptyProgram";
        case K::FragmentRegisterAsSource: return with_operand("FragmentRegisterAsSource");
        case K::IndirectNotAllowed: return with_operand("IndirectNotAllowed");
        case K::IndirectOnlyIntoConstants: return with_operand("IndirectOnlyIntoConstants");
        case K::InvalidHeader: return "InvalidHeader";
        case K::InvalidOpcode:
            return fmt::format("InvalidOpcode {{ value: {}, token: {}, shader_type: {} }}", e.value, e.token, st);
        case K::InvalidShaderType: return "InvalidShaderType";
        case K::InvalidVersion: return "InvalidVersion";
        case K::ReadError: return "ReadError";
        case K::ReadOutputRegister: return with_operand("ReadOutputRegister");
        case K::SamplerConfigMismatch: return with_token("SamplerConfigMismatch");
        case K::SamplerRegisterAsSource: return with_operand("SamplerRegisterAsSource");
        case K::WriteAttributeRegister: return with_token("WriteAttributeRegister");
        case K::WriteConstantRegister: return with_token("WriteConstantRegister");
        case K::WriteFragmentRegister: return with_token("WriteFragmentRegister");
        case K::WriteSamplerRegister: return with_token("WriteSamplerRegister");
        case K::InvalidRegisterType: return with_token("InvalidRegisterType");
        case K::InvalidSamplerField: return with_token("InvalidSamplerField");
    }
    return "Unknown";
}

}  // namespace agal_ir
