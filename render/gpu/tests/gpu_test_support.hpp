#pragma once
// Test support: fake environments and adapters, and a device set on Mesa's
// software Vulkan driver with the validation layer on.
#include "render/gpu/device/descriptors.hpp"
#include "render/gpu/device/device_request.hpp"
#include "render/gpu/env.hpp"
#include "testlib/vulkan/software_driver.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>

namespace pennon_render_gpu::testing {

inline constexpr const char* kLavapipe = pennon_testlib::kSoftwareDriverIcd;

inline EnvLookup fake_env(std::map<std::string, std::string> values) {
    return [values = std::move(values)](std::string_view name) -> std::optional<std::string> {
        auto it = values.find(std::string(name));
        if (it == values.end()) return std::nullopt;
        return it->second;
    };
}

inline pennon_webgpu::AdapterInfo adapter(pennon_webgpu::Api api, std::uint32_t vendor, std::uint32_t device,
                                          std::string name, std::string driver = "", std::string driver_info = "") {
    pennon_webgpu::AdapterInfo info;
    info.backend = api;
    info.vendor = vendor;
    info.device = device;
    info.name = std::move(name);
    info.driver = std::move(driver);
    info.driver_info = std::move(driver_info);
    return info;
}

inline std::shared_ptr<Descriptors> open_descriptors(Descriptors::Options options = {}) {
    pennon_testlib::use_software_driver();
    pennon_webgpu::InstanceDescriptor desc;
    desc.backends = pennon_webgpu::api_bit(pennon_webgpu::Api::Vulkan);
    desc.flags.validation = true;
    auto instance = pennon_webgpu::Instance::create(desc);
    auto made =
        request_adapter_and_device_on(desc.backends, instance, nullptr, pennon_webgpu::PowerPreference::None, false);
    if (!made) return nullptr;
    auto d = Descriptors::create(instance, made->adapter, made->device, made->queue, options);
    // The software driver can take seconds per submission on a busy machine;
    // past the player's limit the device would count as lost mid-test.
    if (d) d->wait_limit = std::chrono::seconds(120);
    return d;
}

}  // namespace pennon_render_gpu::testing
