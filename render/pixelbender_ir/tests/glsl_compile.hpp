#pragma once
// Compiles GLSL to validated SPIR-V in this process, with the compiler the
// renderer takes its modules from.
#include <cstdint>
#include <string>
#include <vector>

#include "render/gpu/runtime_glsl/compile.hpp"

namespace pbj_test {

// The SPIR-V words of the stage ("vert" or "frag"), or empty with the
// compiler's complaint and the text in `log`.
inline std::vector<std::uint32_t> compile_glsl(const std::string& glsl, const char* stage, std::string& log) {
    const auto s =
        std::string(stage) == "vert" ? pennon_runtime_glsl::Stage::Vertex : pennon_runtime_glsl::Stage::Fragment;
    auto words = pennon_runtime_glsl::compile_glsl(glsl, s);
    if (!words) {
        log = words.error().message + "\n" + glsl;
        return {};
    }
    return std::move(*words);
}

}  // namespace pbj_test
