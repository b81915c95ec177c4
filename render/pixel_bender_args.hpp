#pragma once
// What one Pixel Bender run is given and where it writes: values for the
// kernel's value parameters, images for its texture inputs, and a target that
// is either a bitmap of the renderer or an output size read back as floats.
// Indices are the ones ShaderData publishes: a value's index counts the value
// parameters, an image's the texture inputs, both in kernel order.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "render/bitmap_handle.hpp"
#include "render/pixel_bender/types.hpp"

namespace pennon_render {

class SyncHandle;

// Floats per pixel: 1, 2, 3 or 4.
enum class FloatPixelLayout : std::uint8_t { R = 1, Rg = 2, Rgb = 3, Rgba = 4 };

struct FloatPixels {
    std::uint32_t width = 0, height = 0;
    FloatPixelLayout layout = FloatPixelLayout::Rgba;
    std::vector<float> data;  // width x height x floats per pixel
};

// A texture of a renderer that is not one of its bitmaps; only its own
// renderer reads it.
class RawTexture {
public:
    virtual ~RawTexture() = default;
    virtual bool equals(const RawTexture& other) const = 0;
};

using ImageInputTexture = std::variant<BitmapHandle, std::shared_ptr<const RawTexture>, FloatPixels>;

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

// Same kind and index; values equal component by component (NaN unequal to
// itself); images of equal channels and name, both without a texture, both of
// the same bitmap, or both raw textures their renderer calls equal. Float
// pixel inputs are never equal.
bool same_argument(const PixelBenderShaderArgument& a, const PixelBenderShaderArgument& b);

// A run's target: a bitmap's texture, or an output of width x height pixels
// answered as floats.
struct PixelBenderOutputSize {
    std::uint32_t width = 0, height = 0;
};
using PixelBenderOutput = std::variant<BitmapHandle, PixelBenderOutputSize>;

// For a bitmap target, the sync handle of its whole area (the copy already
// recorded); for a size, the output's channels as 32-bit floats, row after
// row with nothing between.
using PixelBenderRunResult = std::variant<std::unique_ptr<SyncHandle>, std::vector<std::uint8_t>>;

}  // namespace pennon_render
