/*
 * Creates the bitmap samplers together on first use and hands them out by reference afterwards.
 * Eight fixed ones are chosen from the smoothing and repeat flags; the rest sit in a map keyed by
 * filter level and address modes.
 */
#include "render/gpu/device/bitmap_samplers.hpp"

#include "render/gpu/device/descriptors.hpp"

namespace pennon_render_gpu {

using pennon_webgpu::AddressMode;
using pennon_webgpu::FilterMode;

namespace {
pennon_webgpu::Sampler make_one(const pennon_webgpu::Device& device, bool linear, AddressMode u, AddressMode v) {
    pennon_webgpu::SamplerDescriptor d;
    d.address = u;
    d.address_v = v;
    d.address_w = AddressMode::Repeat;
    d.filter = d.mipmap = linear ? FilterMode::Linear : FilterMode::Nearest;
    d.lod_max = 100.0f;
    return device.create_sampler(d);
}
}  // namespace

BitmapSamplers BitmapSamplers::make(const pennon_webgpu::Device& device) {
    constexpr auto R = AddressMode::Repeat, C = AddressMode::ClampToEdge;
    BitmapSamplers s;
    s.repeating_linear = make_one(device, true, R, R);
    s.repeating_nearest = make_one(device, false, R, R);
    s.clamped_linear = make_one(device, true, C, C);
    s.clamped_nearest = make_one(device, false, C, C);
    s.clamp_u_repeat_v_linear = make_one(device, true, C, R);
    s.clamp_u_repeat_v_nearest = make_one(device, false, C, R);
    s.repeat_u_clamp_v_linear = make_one(device, true, R, C);
    s.repeat_u_clamp_v_nearest = make_one(device, false, R, C);
    // Four levels times two modes per axis fill 16 entries; a key with another level or address
    // mode has none.
    for (std::uint8_t level : {2, 4, 8, 16})
        for (AddressMode u : {C, R})
            for (AddressMode v : {C, R})
                s.by_config.emplace(GpuSamplerConfig{level, u, v}, make_one(device, true, u, v));
    return s;
}

const pennon_webgpu::Sampler& BitmapSamplers::pick(bool smoothed, bool repeat_u, bool repeat_v) const {
    if (repeat_u && repeat_v) return smoothed ? repeating_linear : repeating_nearest;
    if (!repeat_u && !repeat_v) return smoothed ? clamped_linear : clamped_nearest;
    // Exactly one axis repeats from here on, so repeat_v alone decides: pick(true, false, true)
    // gives clamp_u_repeat_v_linear.
    if (repeat_v) return smoothed ? clamp_u_repeat_v_linear : clamp_u_repeat_v_nearest;
    return smoothed ? repeat_u_clamp_v_linear : repeat_u_clamp_v_nearest;
}

const BitmapSamplers& Descriptors::bitmap_samplers() {
    // Concurrent first callers wait here until the set is made, so the dereference below finds it.
    // The set belongs to this object, and returned references must not outlive it.
    std::call_once(samplers_once_, [&] { samplers_ = std::make_unique<BitmapSamplers>(BitmapSamplers::make(device)); });
    return *samplers_;
}

}  // namespace pennon_render_gpu
