#pragma once
// The filter model: the filters a display object carries, the area their output
// covers, how their pixel sizes follow a drawing scale, and when they do nothing.
#include <cstdint>
#include <memory>
#include <variant>
#include <vector>

#include "render/bitmap_handle.hpp"
#include "render/pixel_bender/shader.hpp"
#include "render/pixel_bender_args.hpp"
#include "swf/types/filter.hpp"
#include "swf/value_types.hpp"

namespace pennon_render {

enum class DisplacementMapFilterMode : std::uint8_t { Clamp, Color, Ignore, Wrap };

struct DisplacementMapFilter {
    swf::Color color;
    std::uint32_t component_x = 0;
    std::uint32_t component_y = 0;
    BitmapHandle map_bitmap;
    std::int32_t map_point_x = 0;
    std::int32_t map_point_y = 0;
    DisplacementMapFilterMode mode = DisplacementMapFilterMode::Wrap;
    float scale_x = 0, scale_y = 0, viewscale_x = 1, viewscale_y = 1;
    friend bool operator==(const DisplacementMapFilter&, const DisplacementMapFilter&) = default;
};

struct GradientBevel {
    swf::types::GradientFilter f;
    friend bool operator==(const GradientBevel&, const GradientBevel&) = default;
};
struct GradientGlow {
    swf::types::GradientFilter f;
    friend bool operator==(const GradientGlow&, const GradientGlow&) = default;
};

// The script's object a shader filter came from; the script side keeps it alive
// while render values hold it.
class ShaderObject {
public:
    virtual ~ShaderObject() = default;
    // The same kind of object wrapping the same script object.
    virtual bool equals(const ShaderObject& other) const = 0;
};

// A Pixel Bender kernel run over the filtered picture. Copies share the script
// object's holder.
struct ShaderFilter {
    std::int32_t bottom_extension = 0, left_extension = 0, right_extension = 0, top_extension = 0;
    std::shared_ptr<const ShaderObject> shader_object;
    pennon_pixel_bender::PixelBenderShaderHandle shader;
    std::vector<PixelBenderShaderArgument> shader_args;
    // Equal extensions, equal script objects, the same shader handle and
    // pairwise equal arguments.
    friend bool operator==(const ShaderFilter& a, const ShaderFilter& b);
};

// Variant order: bevel, blur, colour matrix, convolution, displacement map, drop
// shadow, glow, gradient bevel, gradient glow, shader.
struct Filter {
    using Variant = std::variant<swf::types::BevelFilter, swf::types::BlurFilter, swf::types::ColorMatrixFilter,
                                 swf::types::ConvolutionFilter, DisplacementMapFilter, swf::types::DropShadowFilter,
                                 swf::types::GlowFilter, GradientBevel, GradientGlow, ShaderFilter>;
    Variant value;
    friend bool operator==(const Filter&, const Filter&) = default;

    static Filter from_swf(const swf::types::Filter& f);
    // The area the output covers, from the source rectangle in twips.
    swf::Rectangle<swf::Twips> calculate_dest_rect(swf::Rectangle<swf::Twips> source) const;
    // Pixel-sized parameters for drawing at this scale.
    void scale(float x, float y);
    // True when the filter changes nothing.
    bool impotent() const;
};

}  // namespace pennon_render
