#pragma once
// GLSL 450 text to validated SPIR-V for Vulkan 1.3. A shader that fails to
// compile or to validate is an error value; nothing reaches the driver.
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace pennon_runtime_glsl {

enum class Stage : std::uint8_t { Vertex, Fragment };

struct CompileError {
    std::string message;
};

std::expected<std::vector<std::uint32_t>, CompileError> compile_glsl(std::string_view text, Stage stage);

}  // namespace pennon_runtime_glsl
