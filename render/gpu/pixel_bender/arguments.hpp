#pragma once
// What one run of a kernel is given: values for its value parameters and
// images for its texture inputs. Indices are the ones ShaderData publishes:
// a value's index counts the value parameters (not "_OutCoord" nor the
// output), an image's index counts the texture inputs, both in kernel order.
#include "render/bitmap_handle.hpp"
#include "render/pixel_bender/types.hpp"
#include "render/webgpu/webgpu.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace pennon_gpu_pixel_bender {

// Floats per pixel: 1, 2, 3 or 4.
enum class FloatPixelLayout : std::uint8_t { R = 1, Rg = 2, Rgb = 3, Rgba = 4 };

struct FloatPixels {
    std::uint32_t width = 0, height = 0;
    FloatPixelLayout layout = FloatPixelLayout::Rgba;
    std::vector<float> data;  // width x height x floats per pixel
};

// A registered bitmap of this renderer, a bare texture of this device, or floats.
using ImageInputTexture = std::variant<pennon_render::BitmapHandle, pennon_webgpu::Texture, FloatPixels>;

struct ImageInput {
    std::uint8_t index = 0;
    std::uint8_t channels = 4;
    std::string name;
    std::optional<ImageInputTexture> texture;
};

struct ValueInput {
    std::uint8_t index = 0;
    pennon_pixel_bender::PixelBenderType value;
};

using PixelBenderShaderArgument = std::variant<ValueInput, ImageInput>;

}  // namespace pennon_gpu_pixel_bender
