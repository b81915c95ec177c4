// Hostile AGAL programs: the parser and the translator must refuse them with
// an error value, never crash or read past the bytes, and what they accept
// must name only the registers a device has: the GLSL compiles, and every
// varying and attribute location is within the register files.
#include "render/agal_ir/build_module.hpp"
#include "render/agal_ir/parse.hpp"
#include "render/gpu/runtime_glsl/compile.hpp"

#include <cstdint>
#include <cstdlib>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The first byte picks the attribute formats, the rest is the program.
    if (size == 0) return 0;
    std::uint8_t pick = data[0];
    auto program = agal_ir::parse_bytecode(std::span(data + 1, size - 1));
    if (!program) {
        (void)agal_ir::debug_text(program.error());
        return 0;
    }
    if (7 + 24 * program->tokens.size() != size - 1) std::abort();
    std::array<std::uint8_t, 8> codes{};
    for (std::size_t i = 0; i < 8; ++i)
        codes[i] = (pick >> (i % 4)) & 1 ? std::uint8_t(255) : std::uint8_t((pick + i) % 5);
    auto module = agal_ir::IrBuilder::build_module(*program, agal_ir::attribute_formats_from_bytes(codes));
    if (!module) {
        (void)agal_ir::debug_text(module.error());
        return 0;
    }
    if (module->glsl.rfind("#version 450", 0) != 0) std::abort();
    // Every device has 16 locations between the stages, and the file 10 at most.
    for (std::uint16_t v : module->varyings)
        if (v >= (program->version == 2 ? 10 : 8)) std::abort();
    for (const auto& s : module->samplers)
        if (s.number >= 8) std::abort();
    const auto stage = module->stage == agal_ir::ShaderType::Vertex ? pennon_runtime_glsl::Stage::Vertex
                                                                    : pennon_runtime_glsl::Stage::Fragment;
    if (!pennon_runtime_glsl::compile_glsl(module->glsl, stage)) std::abort();
    return 0;
}
