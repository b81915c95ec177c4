/*
 * Holds a kernel as plain values that can be walked without the bytecode. Parameters name the
 * registers that carry values in and out, and operations is a flat list in stream order that reads
 * and writes registers by kind, index and channels. Branches are not nested: If, Else and EndIf
 * are markers in that list, and whoever runs it must match them up. Backends share a finished
 * kernel through a handle to const, which gives access to the parsed form.
 */
#pragma once
// A parsed Pixel Bender kernel: parameters, texture inputs, metadata and the
// body's operations, as the bytecode lays them out.
#include "render/pixel_bender/types.hpp"

#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace pennon_pixel_bender {

enum class PixelBenderParamQualifier : std::uint8_t { Input = 1, Output = 2 };
enum class PixelBenderRegKind : std::uint8_t { Float = 0, Int = 1 };
// R to A match the 2-bit swizzle numbers 0 to 3, which the parser casts directly. A matrix entry
// stands alone in a channel list and means the whole matrix.
enum class PixelBenderRegChannel : std::uint8_t { R = 0, G, B, A, M2x2, M3x3, M4x4 };

// The text form of a type code ("float", "matrix2x2", ...).
const char* type_text(PixelBenderTypeCode code);

// The kind is part of the register's identity: float register 3 and int register 3 are different.
// Channel order matters in a source, where channels may also repeat.
struct PixelBenderReg {
    std::uint32_t index = 0;
    std::vector<PixelBenderRegChannel> channels;
    PixelBenderRegKind kind = PixelBenderRegKind::Float;
    bool operator==(const PixelBenderReg&) const = default;
};

struct PixelBenderMetadata {
    std::string key;
    PixelBenderType value;
    bool is_meta2 = false;
    bool operator==(const PixelBenderMetadata&) const = default;
};

// The metadata comes from the records that follow this parameter in the bytecode, up to the next
// parameter.
struct NormalParam {
    PixelBenderParamQualifier qualifier = PixelBenderParamQualifier::Input;
    PixelBenderTypeCode param_type = PixelBenderTypeCode::TFloat;
    PixelBenderReg reg;
    std::string name;
    std::vector<PixelBenderMetadata> metadata;
    bool operator==(const NormalParam&) const = default;
};

struct TextureParam {
    std::uint8_t index = 0;
    std::uint8_t channels = 0;
    std::string name;
    bool operator==(const TextureParam&) const = default;
};

using PixelBenderParam = std::variant<NormalParam, TextureParam>;

// Values are the bytecode's own numbers, and the parser casts a byte to this type. Unmarked
// entries count up from the one before, so adding or moving one shifts all that follow in its run:
// 0x00 to 0x3e, then 0xa0 to 0xa5.
enum class Opcode : std::uint8_t {
    Nop = 0x00,
    Add,
    Sub,
    Mul,
    Rcp,
    Div,
    Atan2,
    Pow,
    Mod,
    Min,
    Max,
    Step,
    Sin,
    Cos,
    Tan,
    Asin,
    Acos,
    Atan,
    Exp,
    Exp2,
    Log,
    Log2,
    Sqrt,
    RSqrt,
    Abs,
    Sign,
    Floor,
    Ceil,
    Fract,
    Mov,
    FloatToInt,
    IntToFloat,
    MatMatMul,
    VecMatMul,
    MatVecMul,
    Normalize,
    Length,
    Distance,
    DotProduct,
    CrossProduct,
    Equal,
    NotEqual,
    LessThan,
    LessThanEqual,
    LogicalNot,
    LogicalAnd,
    LogicalOr,
    LogicalXor,
    SampleNearest,
    SampleLinear,
    LoadIntOrFloat,
    Select,
    If,
    Else,
    EndIf,
    FloatToBool,
    BoolToFloat,
    IntToBool,
    BoolToInt,
    VectorEqual,
    VectorNotEqual,
    BoolAny,
    BoolAll,
    PBJMeta1 = 0xa0,
    PBJParam,
    PBJMeta2,
    PBJParamTexture,
    Name,
    Version,
};

namespace op {
struct Nop {
    bool operator==(const Nop&) const = default;
};
struct Normal {
    Opcode opcode = Opcode::Nop;
    PixelBenderReg dst, src;
    bool operator==(const Normal&) const = default;
};
struct LoadInt {
    PixelBenderReg dst;
    std::int32_t val = 0;
    bool operator==(const LoadInt&) const = default;
};
// Equality compares val as a float, so a load of NaN is not equal even to its own copy.
struct LoadFloat {
    PixelBenderReg dst;
    float val = 0;
    bool operator==(const LoadFloat&) const = default;
};
// Carries just the condition, a single channel of an int register, with no link to its Else or
// EndIf.
struct If {
    PixelBenderReg src;
    bool operator==(const If&) const = default;
};
struct SampleNearest {
    PixelBenderReg dst, src;
    std::uint8_t tf = 0;
    bool operator==(const SampleNearest&) const = default;
};
struct SampleLinear {
    PixelBenderReg dst, src;
    std::uint8_t tf = 0;
    bool operator==(const SampleLinear&) const = default;
};
struct Else {
    bool operator==(const Else&) const = default;
};
struct EndIf {
    bool operator==(const EndIf&) const = default;
};
struct Select {
    PixelBenderReg src1, src2, condition, dst;
    bool operator==(const Select&) const = default;
};
}  // namespace op

using Operation = std::variant<op::Nop, op::Normal, op::LoadInt, op::LoadFloat, op::If, op::SampleNearest,
                               op::SampleLinear, op::Else, op::EndIf, op::Select>;

struct PixelBenderShader {
    std::string name;
    std::int32_t version = 0;
    std::vector<PixelBenderParam> params;
    // Metadata records found before the first parameter.
    std::vector<PixelBenderMetadata> metadata;
    std::vector<Operation> operations;
};

// Any backend's shader gives back the kernel it was made from.
class PixelBenderShaderImpl {
public:
    virtual ~PixelBenderShaderImpl() = default;
    // The reference is to be used only while the shader object lives, so keep the handle for as
    // long.
    virtual const PixelBenderShader& parsed_shader() const = 0;
};

// A kernel no backend has compiled.
class ParsedShader final : public PixelBenderShaderImpl {
public:
    // Out of line: with no key function every unit would instantiate the
    // kernel's variants for the vtable.
    explicit ParsedShader(PixelBenderShader shader);
    ~ParsedShader() override;
    const PixelBenderShader& parsed_shader() const override;

private:
    PixelBenderShader shader_;
};

using PixelBenderShaderHandle = std::shared_ptr<const PixelBenderShaderImpl>;

}  // namespace pennon_pixel_bender
