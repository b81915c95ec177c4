#pragma once
// Bevel, convolution, displacement map and the gradient filters: the steps
// that run on the calling thread (only their blurs may spread).
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "render/software/filters/support.hpp"

namespace pennon_render_software::filters {

using Rgba = std::array<std::uint8_t, 4>;  // R, G, B, A, not premultiplied

inline constexpr std::uint8_t BEVEL_INNER_SHADOW = 0x80;
inline constexpr std::uint8_t BEVEL_KNOCKOUT = 0x40;
inline constexpr std::uint8_t BEVEL_ON_TOP = 0x10;

struct BevelParams {
    Rgba shadow_color{};
    Rgba highlight_color{};
    std::int32_t blur_x = 0, blur_y = 0, angle = 0, distance = 0;  // 16.16
    std::int16_t strength = 0;                                     // 8.8
    std::uint8_t flags = 0;                                        // passes in the low four bits
};

void bevel_at(const BitmapView& bitmap, const BevelParams& params, Level level);

struct GradientRecord {
    Rgba color{};
    std::uint8_t ratio = 0;
};

struct GradientParams {
    std::vector<GradientRecord> colors;
    std::int32_t blur_x = 0, blur_y = 0, angle = 0, distance = 0;  // 16.16
    std::int16_t strength = 0;                                     // 8.8
    std::uint8_t flags = 0;  // 0x80 inner, 0x40 knockout, 0x10 on top, 0x0f passes
};

// The 256 colours of a gradient (mixed in sRGB, not linear light).
std::array<Rgba, 256> ramp_of(std::span<const GradientRecord> records);

void gradient_effect_at(const BitmapView& bitmap, const GradientParams& params, bool bevel, Level level);

inline constexpr std::uint8_t CONVOLUTION_PRESERVE_ALPHA = 0x01;
inline constexpr std::uint8_t CONVOLUTION_CLAMP = 0x02;

struct ConvolutionParams {
    std::uint8_t num_matrix_cols = 0;
    std::uint8_t num_matrix_rows = 0;
    std::vector<float> matrix;
    float divisor = 0, bias = 0;
    Rgba default_color{};
    std::uint8_t flags = 0;
};

void convolution(const BitmapView& bitmap, const ConvolutionParams& params);

enum class DisplacementMode : std::uint8_t { Clamp, Color, Ignore, Wrap };

// The map's pixels as they stand (premultiplied RGBA8, rows packed).
struct MapPixels {
    std::span<const std::uint8_t> pixels;
    std::uint32_t width = 0, height = 0;
};

struct DisplacementParams {
    std::optional<MapPixels> map_bitmap;
    std::int32_t map_point_x = 0, map_point_y = 0;
    std::uint32_t component_x = 0, component_y = 0;  // 1 red, 2 green, 4 blue, 8 alpha
    float scale_x = 0, scale_y = 0, viewscale_x = 1, viewscale_y = 1;
    Rgba color{};
    DisplacementMode mode = DisplacementMode::Wrap;
};

void displacement_map(const BitmapView& bitmap, const DisplacementParams& params);

}  // namespace pennon_render_software::filters
