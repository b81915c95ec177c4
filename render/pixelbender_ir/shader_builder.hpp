#pragma once
// Translates a parsed Pixel Bender kernel into a GLSL 450 fragment shader
// beside the fixed filter vertex shader. Bindings of set 0: 0-2 samplers
// (nearest, linear, unused), 3 float parameters, 4 int parameters,
// 5 "zeroed_out_of_range_mode", 6 + index for each texture input.
// One-shot: nothing is cached.
#include "render/pixel_bender/shader.hpp"

#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>

namespace pennon_pixelbender_ir {

struct ShaderBuildResult {
    std::string vertex_glsl;
    std::string fragment_glsl;
    std::size_t float_parameters_buffer_size = 16;
    std::size_t int_parameters_buffer_size = 16;
};

// A kernel with no translation; the message names the first fault.
struct TranslateError {
    std::string message;
};

// The fixed vertex stage: texture-space positions (0,0 top-left to 1,1) and
// uvs passed through.
const std::string& vertex_shader();

// Where each value parameter's data goes: its slot in the float or int array
// (16 bytes per slot), in the parameter order the translator lays out.
struct ParameterSlot {
    std::size_t param_index = 0;  // in PixelBenderShader::params
    bool is_float = true;
    std::size_t slot = 0;
    std::size_t slots = 1;
};
std::vector<ParameterSlot> parameter_slots(const pennon_pixel_bender::PixelBenderShader& shader);

struct ShaderBuilder {
    static std::expected<ShaderBuildResult, TranslateError> build(const pennon_pixel_bender::PixelBenderShader& shader);
};

}  // namespace pennon_pixelbender_ir
