#pragma once
// The filter model: the filters a display object carries, the area their output
// covers, how their pixel sizes follow a drawing scale, and when they do nothing.
#include <cstdint>
#include <variant>

#include "render/bitmap_handle.hpp"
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

// Variant order: bevel, blur, colour matrix, convolution, displacement map, drop
// shadow, glow, gradient bevel, gradient glow. Shader filters are not carried yet.
struct Filter {
    using Variant = std::variant<swf::types::BevelFilter, swf::types::BlurFilter, swf::types::ColorMatrixFilter,
                                 swf::types::ConvolutionFilter, DisplacementMapFilter, swf::types::DropShadowFilter,
                                 swf::types::GlowFilter, GradientBevel, GradientGlow>;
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
