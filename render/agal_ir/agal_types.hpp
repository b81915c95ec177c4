/*
 * Holds one decoded shader as plain data: a list of tokens plus the version and stage that decide
 * which registers the program may use. A token pairs an opcode with a destination and two sources,
 * and the second source is a variant, so a reader picks the alternative from the opcode before
 * taking it out. The structs check nothing themselves. A value out of range stays as it is until
 * the code that reads the field rejects it.
 */
#pragma once
// A parsed AGAL program: the fields of its tokens as the bytecode carries them.

#include <cstddef>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace agal_ir {

enum class ShaderType : std::uint8_t { Vertex = 0, Fragment = 1 };

enum class RegisterType : std::uint8_t {
    Attribute = 0,
    Constant = 1,
    Temporary = 2,
    Output = 3,
    Varying = 4,
    Sampler = 5,
    FragmentRegister = 6,
};

// Bits X 1, Y 2, Z 4, W 8.
struct Mask {
    std::uint8_t bits = 0;
    static constexpr std::uint8_t X = 1, Y = 2, Z = 4, W = 8;
    // Component 0 is x and 3 is w: with bits 0b0101, has(0) and has(2) are true, has(1) and has(3)
    // false.
    bool has(int component) const { return (bits >> component) & 1; }
};

// The numbers have gaps (0x22 to 0x26, 0x2B), so a raw value cast to this type may match no
// enumerator. Ife to Ifl must stay consecutive and in this order: the GLSL builder subtracts Ife
// from the opcode to index its table of tests.
enum class Opcode : std::uint32_t {
    Mov = 0x00,
    Add = 0x01,
    Sub = 0x02,
    Mul = 0x03,
    Div = 0x04,
    Rcp = 0x05,
    Min = 0x06,
    Max = 0x07,
    Frc = 0x08,
    Sqt = 0x09,
    Rsq = 0x0A,
    Pow = 0x0B,
    Log = 0x0C,
    Exp = 0x0D,
    Nrm = 0x0E,
    Sin = 0x0F,
    Cos = 0x10,
    Crs = 0x11,
    Dp3 = 0x12,
    Dp4 = 0x13,
    Abs = 0x14,
    Neg = 0x15,
    Sat = 0x16,
    M33 = 0x17,
    M44 = 0x18,
    M34 = 0x19,
    Ddx = 0x1A,
    Ddy = 0x1B,
    Ife = 0x1C,
    Ine = 0x1D,
    Ifg = 0x1E,
    Ifl = 0x1F,
    Els = 0x20,
    Eif = 0x21,
    Kil = 0x27,
    Tex = 0x28,
    Sge = 0x29,
    Slt = 0x2A,
    Seq = 0x2C,
    Sne = 0x2D,
};

// The default mask is empty, so a destination left as built names no component to write.
struct DestField {
    RegisterType register_type = RegisterType::Temporary;
    Mask write_mask;
    std::uint16_t reg_num = 0;
};

// With indirect set, the meaning of the fields shifts: index_type and reg_num name the register
// that holds the index, index_select picks its component, and register_type is the file being
// indexed. Without it, register_type and reg_num name the operand itself.
struct SourceField {
    std::uint16_t reg_num = 0;
    std::uint8_t index_select = 0;
    // Two bits per component, the lowest pair for x. 0xE4 is 11 10 01 00, which reads x, y, z, w
    // unchanged; 0x55 reads y four times.
    std::uint8_t swizzle = 0xE4;
    std::uint8_t indirect_offset = 0;
    RegisterType index_type = RegisterType::Attribute;
    RegisterType register_type = RegisterType::Attribute;
    bool indirect = false;
};

enum class Filter : std::uint8_t { Nearest, Linear, Anisotropic2x, Anisotropic4x, Anisotropic8x, Anisotropic16x };
enum class Wrapping : std::uint8_t { Clamp, Repeat, ClampURepeatV, RepeatUClampV };
enum class Mipmap : std::uint8_t { Disable, Nearest, Linear };
enum class Dimension : std::uint8_t { TwoD, Cube };

struct Special {
    bool ignore_sampler = false;
};

struct SamplerField {
    Filter filter = Filter::Nearest;
    Mipmap mipmap = Mipmap::Disable;
    Wrapping wrapping = Wrapping::Clamp;
    Dimension dimension = Dimension::TwoD;
    Special special;
    std::int8_t texture_lod_bias = 0;
    std::uint16_t reg_num = 0;
    RegisterType reg_type = RegisterType::Sampler;
};

using Source2 = std::variant<SourceField, SamplerField>;

struct Token {
    Opcode opcode = Opcode::Mov;
    DestField dest;
    SourceField source1;
    Source2 source2;
};

struct AgalProgram {
    std::vector<Token> tokens;
    std::uint32_t version = 1;
    ShaderType shader_type = ShaderType::Vertex;
};

struct AgalError {
    enum class Kind : std::uint8_t {
        EmptyProgram,
        FragmentRegisterAsSource,
        IndirectNotAllowed,
        IndirectOnlyIntoConstants,
        InvalidHeader,
        InvalidOpcode,
        InvalidShaderType,
        InvalidVersion,
        ReadError,
        ReadOutputRegister,
        SamplerConfigMismatch,
        SamplerRegisterAsSource,
        WriteAttributeRegister,
        WriteConstantRegister,
        WriteFragmentRegister,
        WriteSamplerRegister,
        // Field codes that mean nothing (register type 7-15, sampler settings out of range).
        InvalidRegisterType,
        InvalidSamplerField,
    };
    Kind kind = Kind::EmptyProgram;
    std::uint8_t operand = 0;
    std::size_t token = 0;
    ShaderType shader_type = ShaderType::Vertex;
    std::uint32_t value = 0;
    // Compares every field, so two errors of one kind still differ when their token or operand
    // does.
    bool operator==(const AgalError&) const = default;
};

// Display text: "vertex" / "fragment".
const char* display_text(ShaderType type);
// Debug texts, as the errors and messages print them.
const char* debug_text(ShaderType type);
const char* debug_text(RegisterType type);
std::string debug_text(Mask mask);
std::string debug_text(const DestField& field);
std::string debug_text(const SamplerField& field);
std::string debug_text(const AgalError& error);

}  // namespace agal_ir
