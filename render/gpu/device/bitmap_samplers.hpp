#pragma once
// Every sampler a bitmap may be drawn with, made once per device so that
// binding a bitmap never makes one: smoothed or not, repeating or clamped per
// axis, and Stage3D's anisotropic levels by configuration.
#include "render/webgpu/webgpu.hpp"

#include <cstdint>
#include <map>
#include <tuple>

namespace pennon_render_gpu {

struct GpuSamplerConfig {
    std::uint8_t filter_level = 2;  // 2, 4, 8 or 16
    pennon_webgpu::AddressMode u = pennon_webgpu::AddressMode::ClampToEdge;
    pennon_webgpu::AddressMode v = pennon_webgpu::AddressMode::ClampToEdge;
    auto operator<=>(const GpuSamplerConfig&) const = default;
};

struct BitmapSamplers {
    pennon_webgpu::Sampler repeating_linear, repeating_nearest, clamped_linear, clamped_nearest;
    pennon_webgpu::Sampler clamp_u_repeat_v_linear, clamp_u_repeat_v_nearest, repeat_u_clamp_v_linear,
        repeat_u_clamp_v_nearest;
    std::map<GpuSamplerConfig, pennon_webgpu::Sampler> by_config;

    static BitmapSamplers make(const pennon_webgpu::Device& device);
    // The fixed sampler of a bitmap's smoothing and repeats.
    const pennon_webgpu::Sampler& pick(bool smoothed, bool repeat_u, bool repeat_v) const;
};

}  // namespace pennon_render_gpu
