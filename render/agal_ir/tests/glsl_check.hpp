#pragma once
// Compiles a translated shader to validated SPIR-V in this process, with the
// compiler the renderer takes its modules from.
#include <cstdint>
#include <string>
#include <vector>

#include "render/agal_ir/build_module.hpp"
#include "render/gpu/runtime_glsl/compile.hpp"

namespace agal_test {

// The SPIR-V words, or empty with the compiler's complaint, the case's name
// and the text added to `log`.
inline std::vector<std::uint32_t> compile_glsl(const agal_ir::AgalModule& module, const std::string& name,
                                               std::string& log) {
    const auto stage = module.stage == agal_ir::ShaderType::Vertex ? pennon_runtime_glsl::Stage::Vertex
                                                                   : pennon_runtime_glsl::Stage::Fragment;
    auto words = pennon_runtime_glsl::compile_glsl(module.glsl, stage);
    if (!words) {
        log = name + ": " + words.error().message + "\n" + module.glsl;
        return {};
    }
    return std::move(*words);
}

}  // namespace agal_test
