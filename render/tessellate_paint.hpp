#pragma once
// The pieces of shape tessellation that don't need the tessellator itself: the
// texture transforms of gradient and bitmap fills, the packed stroke key the
// shape shaders decode, and how far strokes may reach under a transform.
#include <array>
#include <cstdint>

#include "render/shape_distill.hpp"
#include "swf/types/shape.hpp"

namespace pennon_render::tessellate {

// Columns (a, b, 0), (c, d, 0), (tx, ty, k): vertex position to texture coordinates.
struct TextureTransform {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0, k = 1;
    friend bool operator==(const TextureTransform&, const TextureTransform&) = default;
};

// Pixels to the gradient square's 0..1 space; a singular matrix falls back.
TextureTransform gradient_transform(const swf::types::Matrix& gradient_matrix);
// Pixels to 0..1 bitmap space. A zero width or height counts as 1, so that no
// coordinate becomes infinite.
TextureTransform bitmap_transform(const swf::types::Matrix& fill_matrix, std::uint32_t width, std::uint32_t height);

inline constexpr std::uint32_t STROKE_ROUND = 1;
inline constexpr std::uint32_t STROKE_CAP = 2;
inline constexpr std::uint32_t STROKE_SQUARE = 4;
inline constexpr std::uint32_t STROKE_VERTICAL = 8;
inline constexpr std::uint32_t STROKE_HORIZONTAL = 16;

LineScaleMode line_scale_mode(const swf::types::LineStyle& style);
// width + 65536 hinting + 131072 scale mode + 524288 flags, exact in a float.
float stroke_code(const swf::types::LineStyle& style, std::uint32_t vertex_flags);

inline constexpr double STROKE_STRETCH_LIMIT = 8.0;

struct StrokeReach {
    // Per scale mode: (largest width x direction length, largest direction length); (-1, -1) unused.
    std::array<std::array<float, 2>, 4> modes{{{-1, -1}, {-1, -1}, {-1, -1}, {-1, -1}}};
    void note(LineScaleMode mode, float width_pixels, float direction_length);
    // Output pixels the strokes may reach beyond their centre lines.
    float pixels(float a, float b, float c, float d) const;
};

}  // namespace pennon_render::tessellate
