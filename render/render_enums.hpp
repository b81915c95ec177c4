#pragma once
// Render values that scripts name by string: stage quality (any case), pixel
// snapping and the Stage3D enumerations (exact). Texts are taken as code units,
// so 8-bit and 16-bit strings parse alike.
#include <cstdint>
#include <optional>
#include <string_view>

#include "render/backend.hpp"
#include "render/command_list.hpp"

namespace pennon_render {

enum class Context3DBlendFactor : std::uint8_t {
    DestinationAlpha,
    DestinationColor,
    One,
    OneMinusDestinationAlpha,
    OneMinusDestinationColor,
    OneMinusSourceAlpha,
    OneMinusSourceColor,
    SourceAlpha,
    SourceColor,
    Zero
};
enum class Context3DCompareMode : std::uint8_t {
    Never,
    Less,
    Equal,
    LessEqual,
    Greater,
    NotEqual,
    GreaterEqual,
    Always
};
enum class Context3DStencilAction : std::uint8_t {
    DecrementSaturate,
    DecrementWrap,
    IncrementSaturate,
    IncrementWrap,
    Invert,
    Keep,
    Set,
    Zero
};
enum class Context3DTriangleFace : std::uint8_t { None, Back, Front, FrontAndBack };
enum class Context3DTextureFormat : std::uint8_t {
    Bgra,
    BgraPacked,
    BgrPacked,
    Compressed,
    CompressedAlpha,
    RgbaHalfFloat
};
enum class ProgramType : std::uint8_t { Vertex, Fragment };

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
