#pragma once
// Translates one parsed AGAL program into a GLSL 450 shader for the Vulkan
// layer. Bindings of set 0: 0 vertex constants, 1 fragment constants, 2-9
// samplers 0-7, 10-17 textures 0-7. One-shot: nothing is cached.

#include "render/agal_ir/agal_types.hpp"

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

namespace agal_ir {

enum class VertexAttributeFormat : std::uint8_t { Float1 = 0, Float2 = 1, Float3 = 2, Float4 = 3, Bytes4 = 4 };

// One entry per attribute register; the byte 255 marks an absent entry.
using AttributeFormats = std::array<std::optional<VertexAttributeFormat>, 8>;
AttributeFormats attribute_formats_from_bytes(const std::array<std::uint8_t, 8>& codes);

struct Error {
    enum class Kind : std::uint8_t { Agal, MissingVertexAttributeData, Unimplemented };
    Kind kind = Kind::Unimplemented;
    AgalError agal;
    std::string message;
};
std::string debug_text(const Error& error);

struct SamplerUse {
    std::uint16_t number = 0;
    Dimension dimension = Dimension::TwoD;
};

struct AgalModule {
    ShaderType stage = ShaderType::Vertex;
    std::string glsl;
    std::vector<SamplerUse> samplers;     // first-use order
    std::uint8_t attributes_read = 0;     // bit n: attribute register n
    std::vector<std::uint16_t> varyings;  // first-use order
};

constexpr std::size_t VERTEX_CONSTANTS = 128;
constexpr std::size_t FRAGMENT_CONSTANTS = 28;

struct IrBuilder {
    static std::expected<AgalModule, Error> build_module(const AgalProgram& program, const AttributeFormats& formats);
};

}  // namespace agal_ir
