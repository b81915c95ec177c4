#pragma once
// What one run of a kernel is given: the render core's arguments (values for
// its value parameters, images for its texture inputs). A bare texture of
// this device comes as a `GpuRawTexture`.
#include "render/pixel_bender_args.hpp"
#include "render/webgpu/webgpu.hpp"

#include <memory>

namespace pennon_gpu_pixel_bender {

using pennon_render::FloatPixelLayout;
using pennon_render::FloatPixels;
using pennon_render::ImageInput;
using pennon_render::ImageInputTexture;
using pennon_render::PixelBenderShaderArgument;
using pennon_render::ValueInput;

class GpuRawTexture final : public pennon_render::RawTexture {
public:
    explicit GpuRawTexture(pennon_webgpu::Texture t) : texture(std::move(t)) {}
    bool equals(const pennon_render::RawTexture& other) const override {
        const auto* gpu = dynamic_cast<const GpuRawTexture*>(&other);
        return gpu && gpu->texture == texture;
    }
    pennon_webgpu::Texture texture;
};

inline ImageInputTexture raw_texture_input(pennon_webgpu::Texture texture) {
    return std::shared_ptr<const pennon_render::RawTexture>(std::make_shared<GpuRawTexture>(std::move(texture)));
}

// The device texture a raw input holds, or none when it is another renderer's.
inline pennon_webgpu::Texture raw_texture_of(const std::shared_ptr<const pennon_render::RawTexture>& raw) {
    const auto* gpu = dynamic_cast<const GpuRawTexture*>(raw.get());
    return gpu ? gpu->texture : nullptr;
}

}  // namespace pennon_gpu_pixel_bender
