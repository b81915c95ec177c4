#pragma once
// Render values that scripts name by string: stage quality (any case), pixel
// snapping and the Stage3D enumerations of render/context3d.hpp (exact). Texts are taken as code units,
// so 8-bit and 16-bit strings parse alike.
#include <cstdint>
#include <optional>
#include <string_view>

#include "render/backend.hpp"
#include "render/command_list.hpp"
#include "render/context3d.hpp"

namespace pennon_render {

// What stage.quality reads back ("low", ..., "16x16linear").
std::string_view stage_quality_text(StageQuality q);

std::optional<StageQuality> stage_quality_from(std::u16string_view text);
std::optional<StageQuality> stage_quality_from(std::string_view text);
std::optional<PixelSnapping> pixel_snapping_from(std::u16string_view text);
std::optional<Context3DBlendFactor> blend_factor_from(std::u16string_view text);
std::optional<Context3DCompareMode> compare_mode_from(std::u16string_view text);
std::optional<Context3DStencilAction> stencil_action_from(std::u16string_view text);
std::optional<Context3DTriangleFace> triangle_face_from(std::u16string_view text);
std::optional<Context3DTextureFormat> texture_format_from(std::u16string_view text);
std::optional<ProgramType> program_type_from(std::u16string_view text);

}  // namespace pennon_render
