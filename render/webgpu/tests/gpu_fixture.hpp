#pragma once
// A device on Mesa's software Vulkan driver with the validation layer and its
// synchronisation checks on; every test ends with no message from them.
#include "render/webgpu/webgpu.hpp"
#include "testlib/vulkan/software_driver.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

namespace pennon_webgpu::testing {

inline constexpr const char* kLavapipe = pennon_testlib::kSoftwareDriverIcd;

struct Gpu {
    Instance instance;
    Adapter adapter;
    Device device;
    Queue queue;
};

inline Gpu open_gpu(MemoryHints hints = {}) {
    pennon_testlib::use_software_driver();
    Gpu gpu;
    InstanceDescriptor desc;
    desc.backends = api_bit(Api::Vulkan);
    desc.flags.validation = true;
    gpu.instance = Instance::create(desc);
    gpu.adapter = gpu.instance.request_adapter({});
    if (!gpu.adapter) return gpu;
    DeviceDescriptor device;
    device.required_limits = gpu.adapter.limits();
    device.memory_hints = hints;
    auto made = gpu.adapter.request_device(device);
    if (!made) return gpu;
    gpu.device = made->first;
    gpu.queue = made->second;
    return gpu;
}

// Waits for everything submitted (bounded) and runs the callbacks.
inline void settle(const Gpu& gpu) {
    ASSERT_EQ(gpu.device.poll(true, std::nullopt, 2'000'000'000), PollStatus::Complete);
}

}  // namespace pennon_webgpu::testing
