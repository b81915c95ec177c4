/*
 * Supplies the vertex stage as GLSL text and assigns input parameters to slots in two separately
 * counted buffers, one for floats and one for everything else.
 */
#include "render/pixelbender_ir/shader_builder.hpp"

namespace pennon_pixelbender_ir {

// Maps positions from 0..1 to clip space with y flipped: (0, 0) becomes (-1, 1) and (1, 1) becomes
// (1, -1).
const std::string& vertex_shader() {
    static const std::string TEXT = R"(#version 450
layout(location = 0) in vec2 position;
layout(location = 1) in vec2 uv;
layout(location = 0) out vec2 out_uv;

void main() {
    gl_Position = vec4(position.x * 2.0 - 1.0, 1.0 - position.y * 2.0, 0.0, 1.0);
    out_uv = uv;
}
)";
    return TEXT;
}

std::vector<ParameterSlot> parameter_slots(const pennon_pixel_bender::PixelBenderShader& shader) {
    using namespace pennon_pixel_bender;
    std::vector<ParameterSlot> out;
    std::size_t floats = 0, ints = 0;
    // Slots keep the index into shader.params, so skipped parameters leave gaps. Inputs Float2x2,
    // Float3x3, Int give {0, true, 0, 1}, {1, true, 1, 3}, {2, false, 0, 1}.
    for (std::size_t i = 0; i < shader.params.size(); ++i) {
        const auto* p = std::get_if<NormalParam>(&shader.params[i]);
        if (!p || p->qualifier != PixelBenderParamQualifier::Input || p->name == "_OutCoord") continue;
        using T = PixelBenderTypeCode;
        switch (p->param_type) {
            case T::TString: break;
            case T::TFloat:
            case T::TFloat2:
            case T::TFloat3:
            case T::TFloat4:
            case T::TFloat2x2: out.push_back({i, true, floats++, 1}); break;
            case T::TFloat3x3:
                out.push_back({i, true, floats, 3});
                floats += 3;
                break;
            case T::TFloat4x4:
                out.push_back({i, true, floats, 4});
                floats += 4;
                break;
            default: out.push_back({i, false, ints++, 1}); break;
        }
    }
    return out;
}

}  // namespace pennon_pixelbender_ir
