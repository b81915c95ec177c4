// Hostile AGAL programs: the parser and the translator must refuse them with
// an error value, never crash or read past the bytes.
#include "render/agal_ir/build_module.hpp"
#include "render/agal_ir/parse.hpp"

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
    if (module) {
        if (module->glsl.rfind("#version 450", 0) != 0) std::abort();
    } else {
        (void)agal_ir::debug_text(module.error());
    }
    return 0;
}
