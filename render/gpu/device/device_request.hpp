#pragma once
// The GPU instance, adapter and device: which features, limits and memory
// hints the renderer asks for, and the device decisions taken on the way.
#include "render/gpu/device/device_error.hpp"
#include "render/gpu/env.hpp"
#include "render/webgpu/webgpu.hpp"

#include <expected>
#include <string>
#include <vector>

namespace pennon_render_gpu {

struct GpuDevice {
    pennon_webgpu::Adapter adapter;
    pennon_webgpu::Device device;
    pennon_webgpu::Queue queue;
    // The pipeline cache file the device was seeded from (empty: none) and the bytes read from it.
    std::string pipeline_cache_path;
    std::uint64_t pipeline_cache_read = 0;
};

// The instance flags from the implementation's switches, and the GL debug
// functions setting (off unless asked).
pennon_webgpu::InstanceFlags instance_flags(const EnvLookup& env);
pennon_webgpu::GlDebugFns gl_debug_fns(const EnvLookup& env);

pennon_webgpu::Instance create_gpu_instance(pennon_webgpu::ApiSet backends,
                                            pennon_webgpu::BackendOptions backend_options, const void* window);
// The same before the window exists: an instance that window surfaces can be made on later.
pennon_webgpu::Instance create_gpu_instance(pennon_webgpu::ApiSet backends,
                                            pennon_webgpu::BackendOptions backend_options, bool window_surfaces);

std::expected<GpuDevice, DeviceError> request_adapter_and_device_on(
    pennon_webgpu::ApiSet backends, const pennon_webgpu::Instance& instance, const void* surface,
    pennon_webgpu::PowerPreference power_preference, bool force_fallback_adapter,
    const std::string& pipeline_cache_dir = {}, std::vector<std::string>* deferred_lines = nullptr);
std::expected<GpuDevice, DeviceError> request_adapter_and_device(pennon_webgpu::ApiSet backends,
                                                                 const pennon_webgpu::Instance& instance,
                                                                 const void* surface,
                                                                 pennon_webgpu::PowerPreference power_preference);
// The device's decision lines are logged, or kept in `deferred_lines` for a
// caller on another thread to log when it hands the device over.
std::expected<std::pair<pennon_webgpu::Device, pennon_webgpu::Queue>, pennon_webgpu::DeviceRequestError> request_device(
    const pennon_webgpu::Adapter& adapter, bool targets_can_be_input,
    std::vector<std::uint8_t> pipeline_cache_data = {}, std::vector<std::string>* deferred_lines = nullptr);

// The limits asked of an adapter with these limits and compute capability.
pennon_webgpu::Limits requested_limits(const pennon_webgpu::Limits& adapter, bool downlevel_compute);

// The framebuffer-fetch decision for an adapter that offers it, with its line.
struct FetchDecision {
    bool on = false;
    std::string line;
};
struct FetchInputs {
    bool targets_can_be_input = true;
    pennon_webgpu::AdapterInfo info;
};
FetchDecision decide_framebuffer_fetch(const FetchInputs& inputs, const EnvLookup& env);

// Everything one device request decides, without asking the adapter for the device.
struct DeviceRequestPlan {
    pennon_webgpu::DeviceDescriptor descriptor;
    std::vector<std::string> lines;
};
DeviceRequestPlan plan_device_request(const pennon_webgpu::AdapterInfo& info, const pennon_webgpu::Limits& limits,
                                      pennon_webgpu::Features features, pennon_webgpu::DownlevelCapabilities downlevel,
                                      bool targets_can_be_input, const EnvLookup& env);

}  // namespace pennon_render_gpu
