// Hostile Pixel Bender kernels: the parser and the translator must refuse
// them with an error value, never crash or read past the bytes.
#include "render/pixel_bender/parse.hpp"
#include "render/pixelbender_ir/shader_builder.hpp"

#include <cstdint>
#include <cstdlib>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto shader = pennon_pixel_bender::parse_shader(std::span(data, size));
    if (!shader) {
        (void)shader.error().text();
        return 0;
    }
    auto built = pennon_pixelbender_ir::ShaderBuilder::build(*shader);
    if (built) {
        if (built->fragment_glsl.rfind("#version 450", 0) != 0) std::abort();
        if (built->float_parameters_buffer_size == 0 || built->float_parameters_buffer_size % 16 != 0) std::abort();
        if (built->int_parameters_buffer_size == 0 || built->int_parameters_buffer_size % 16 != 0) std::abort();
    } else if (built.error().message.empty()) {
        std::abort();
    }
    return 0;
}
