#pragma once
// A script Shader's kernel and the arguments of one run of it, read from its
// ShaderData: shared by ShaderJob and shader filters.
#include <optional>
#include <vector>

#include "core/avm2/error.hpp"
#include "core/avm2/object.hpp"
#include "core/avm2/value.hpp"
#include "render/pixel_bender/shader.hpp"
#include "render/pixel_bender_args.hpp"

namespace pennon_core::avm2 {
class Context;
}

namespace pennon_avm2_flash {

namespace avm2 = pennon_core::avm2;

struct ShaderArgs {
    pennon_pixel_bender::PixelBenderShaderHandle shader;
    std::vector<pennon_render::PixelBenderShaderArgument> arguments;
    std::optional<std::size_t> output_channels;  // of the kernel's output parameter
};

// ArgumentError #2004 when the Shader has no kernel or a parameter or input is
// missing or of the wrong kind.
avm2::Result<ShaderArgs> get_shader_args(avm2::Context& cx, avm2::Object shader);

avm2::Error sj_invalid_parameter();
avm2::Value sj_slot_at(avm2::Object o, std::uint32_t i);
std::uint32_t sj_slot_u32(avm2::Object o, std::uint32_t i);

}  // namespace pennon_avm2_flash
